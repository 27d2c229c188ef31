/*
 * Parses skin text (sections Skin, Colors and Font) into a TSkin, and applies the active TSkinData
 * to the program's own windows on the GUI thread. SetActive(true) builds the brushes and the font,
 * installs a thread WH_CALLWNDPROC hook and attaches the thread's visible program windows. The
 * hook attaches later windows as they are shown. Attach subclasses windows that have children, so
 * SkinEngine::Proc can answer the erase, WM_CTLCOLOR* and push-button custom-draw messages. It
 * also recolours rich edits and swaps the most common control font, recording what it changed in
 * static lists that DetachAll undoes. Only one TSkinData is active at a time.
 */
#include "platform/SkinData.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "kvutils/Kvutils_encoding.h"
#include "kvutils/Kvutils_mini.h"

namespace {

const UINT_PTR kSubclassId = 0x534B4E;  // "SKN"
// The HasFont flag marks that an original font is stored, since the stored HFONT itself may be
// null.
const char kPropFont[] = "Orvane.Skin.Font";
const char kPropHasFont[] = "Orvane.Skin.HasFont";

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}

// ASCII only: other bytes pass through unchanged, whatever the locale.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// A number 0..255 made only of digits.
bool ParseByte(const std::string& text, int& value) {
  std::string t = Trim(text);
  // At most three digits, so atoi cannot overflow; "256" passes this step and fails the range
  // check below.
  if (t.empty() || t.size() > 3) return false;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
  }
  value = std::atoi(t.c_str());
  return value <= 255;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Names longer than 63 characters are cut; lowering them makes every class comparison
// case-insensitive.
std::string ClassNameOf(HWND hwnd) {
  char name[64] = {0};
  GetClassNameA(hwnd, name, sizeof(name));
  return Lower(name);
}

bool IsRichEdit(HWND hwnd) { return ClassNameOf(hwnd).compare(0, 8, "richedit") == 0; }

bool IsPushButton(HWND hwnd) {
  if (ClassNameOf(hwnd) != "button") return false;
  // BS_TYPEMASK isolates the button type, so check boxes, radio buttons and group boxes are not
  // treated as push buttons.
  LONG type = GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Windows of the program's own classes and dialogs paint a background of their
// own; standard controls paint theirs through WM_CTLCOLOR* to the parent.
bool PaintsOwnBackground(HWND hwnd) {
  if (ClassNameOf(hwnd) == "#32770") return true;
  return reinterpret_cast<HMODULE>(GetClassLongPtrA(hwnd, GCLP_HMODULE)) == GetModuleHandleA(nullptr);
}

COLORREF Darker(COLORREF c, int percent) {
  // Integer arithmetic truncates, e.g. Darker(RGB(200,100,50), 20) gives RGB(160,80,40).
  auto f = [percent](int v) { return v * (100 - percent) / 100; };
  return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}

}  // namespace

// Accepts "#RRGGBB" (exactly seven characters) or "r,g,b" with exactly two commas, each part
// trimmed, e.g. "#FF8000" or " 255, 128 ,0" give RGB(255,128,0). color is written only on success.
bool ParseSkinColor(const std::string& text, COLORREF& color) {
  std::string t = Trim(text);
  if (t.size() == 7 && t[0] == '#') {
    int d[6];
    for (int i = 0; i < 6; ++i) {
      d[i] = HexDigit(t[i + 1]);
      if (d[i] < 0) return false;
    }
    color = RGB(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
    return true;
  }
  size_t c1 = t.find(','), c2 = c1 == std::string::npos ? c1 : t.find(',', c1 + 1);
  // A missing second comma or a third comma rejects the text.
  if (c2 == std::string::npos || t.find(',', c2 + 1) != std::string::npos) return false;
  int r, g, b;
  if (!ParseByte(t.substr(0, c1), r) || !ParseByte(t.substr(c1 + 1, c2 - c1 - 1), g) ||
      !ParseByte(t.substr(c2 + 1), b)) {
    return false;
  }
  color = RGB(r, g, b);
  return true;
}

// Results go into a local TSkin that is copied to skin only when a name, colour or font face was
// taken. A font size or bold setting alone counts for nothing. Section and key names are
// case-insensitive, unknown ones are skipped, and a later duplicate key overrides an earlier one.
bool ParseSkinText(const std::string& text, TSkin& skin) {
  TSkin result;
  bool any = false;
  std::string section;
  // Lines end as the settings file's do: at CR LF, LF or a lone CR.
  for (size_t pos = 0, next = 0; pos <= text.size(); pos = next) {
    const size_t end = KV_LineEnd(text, pos, next);
    std::string line = Trim(text.substr(pos, end - pos));
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // "[Colors]   ; a comment": a comment may follow the header.
    const size_t close = line.front() == '[' ? line.find(']') : std::string::npos;
    if (close != std::string::npos) {
      const std::string rest = Trim(line.substr(close + 1));
      if (!rest.empty() && (rest[0] == ';' || rest[0] == '#')) line.erase(close + 1);
    }
    // "[Colors] junk" is no header; having no '=', it is then skipped.
    if (line.front() == '[' && line.back() == ']') {
      section = Lower(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Lower(Trim(line.substr(0, eq)));
    std::string value = Trim(line.substr(eq + 1));
    // A comment may follow the value, after its closing quote when it is quoted;
    // a value in double quotes is taken without them, as Windows' reader takes it.
    const size_t quoteEnd = value.size() > 1 && value[0] == '"' ? value.find('"', 1) : std::string::npos;
    // For "\"a;b\" ; x", the search starts at the closing quote (4), finds ';' at 6 and keeps
    // "\"a;b\"". A '#' after a value is not a comment.
    size_t comment = value.find(';', quoteEnd == std::string::npos ? 0 : quoteEnd);
    if (comment != std::string::npos) value = value.substr(0, comment);
    value = Trim(value);
    KV_StripQuotes(value);
    if (section == "skin" && key == "name") {
      result.Name = value;
      any = true;
    } else if (section == "colors") {
      struct Slot { const char* key; COLORREF* color; bool* has; };
      // A colour that fails to parse leaves its flag and any earlier value as they were.
      const Slot slots[] = {
          {"window", &result.Window, &result.HasWindow},
          {"windowtext", &result.WindowText, &result.HasWindowText},
          {"edit", &result.Edit, &result.HasEdit},
          {"edittext", &result.EditText, &result.HasEditText},
          {"button", &result.Button, &result.HasButton},
          {"buttontext", &result.ButtonText, &result.HasButtonText},
      };
      for (const Slot& slot : slots) {
        if (key == slot.key && ParseSkinColor(value, *slot.color)) {
          *slot.has = true;
          any = true;
        }
      }
    } else if (section == "font") {
      if (key == "name" && !value.empty()) {
        // The cut leaves room for the terminator in LOGFONTA's lfFaceName.
        result.FontName = value.substr(0, LF_FACESIZE - 1);
        any = true;
      } else if (key == "size") {
        int size = std::atoi(value.c_str());
        // Non-numeric text (atoi gives 0) and sizes outside 1..72 leave the earlier size.
        if (size > 0 && size <= 72) result.FontSize = size;
      } else if (key == "bold") {
        // Anything other than "1" or "true" in any case, such as "yes", means not bold.
        result.FontBold = value == "1" || Lower(value) == "true";
      }
    }
  }
  if (any) skin = result;
  return any;
}

// The window procedures and the hook shared by every window of the active skin.
struct SkinEngine {
  static TSkinData* active;
  static HHOOK hook;
  static std::vector<HWND> subclassed;
  static std::vector<HWND> fontChanged;
  static std::vector<HWND> richEdits;

  static void Forget(std::vector<HWND>& list, HWND hwnd) {
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
  }

  static void Subclass(HWND hwnd) {
    // Attach runs again on every show, so a window must not be subclassed twice.
    if (std::find(subclassed.begin(), subclassed.end(), hwnd) != subclassed.end()) return;
    // The handle is only recorded when subclassing succeeded, so DetachAll removes only real
    // subclasses.
    if (SetWindowSubclass(hwnd, &SkinEngine::Proc, kSubclassId, 0)) subclassed.push_back(hwnd);
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
    // active is read on every message, so after deactivation a still-subclassed window passes
    // everything through.
    TSkinData* skin = active;
    // Handled before the active check, so a destroyed window always loses its subclass and leaves
    // the list.
    if (msg == WM_NCDESTROY) {
      RemoveWindowSubclass(hwnd, &SkinEngine::Proc, kSubclassId);
      Forget(subclassed, hwnd);
      return DefSubclassProc(hwnd, msg, wParam, lParam);
    }
    if (!skin) return DefSubclassProc(hwnd, msg, wParam, lParam);
    switch (msg) {
      case WM_ERASEBKGND:
        // Other windows keep the default erase and get their colours through WM_CTLCOLOR* at their
        // parent.
        if (PaintsOwnBackground(hwnd)) {
          RECT rc;
          GetClientRect(hwnd, &rc);
          FillRect(reinterpret_cast<HDC>(wParam), &rc, skin->windowBrush_);
          return 1;
        }
        break;
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
        // These reach the parent of the control being drawn, which is why Attach subclasses the
        // windows that have children.
        return CtlColor(*skin, hwnd, msg, wParam, lParam);
      case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Push buttons send their custom-draw notifications to the parent through WM_NOTIFY.
        if (hdr && hdr->code == NM_CUSTOMDRAW && IsPushButton(hdr->hwndFrom)) {
          return DrawButton(*skin, reinterpret_cast<NMCUSTOMDRAW*>(lParam));
        }
        break;
      }
      default:
        break;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }

  static LRESULT CtlColor(TSkinData& skin, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Let the window choose first, so a colour of its own (a link's blue, grey
    // disabled text) survives; only the standard text colour is replaced.
    LRESULT own = DefSubclassProc(hwnd, msg, wParam, lParam);
    (void)own;
    HDC dc = reinterpret_cast<HDC>(wParam);
    // A read-only or disabled edit asks as a label does (WM_CTLCOLORSTATIC) and, as in
    // the standard look, sits on the window's colour: a text shown for reading, such
    // as a caption line, is no white box on the skin.
    bool editLike = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    COLORREF text = GetTextColor(dc);
    // Only the system's default text colours are replaced, so a colour the window set itself is
    // kept.
    if (text == GetSysColor(COLOR_WINDOWTEXT) || text == GetSysColor(COLOR_BTNTEXT)) {
      SetTextColor(dc, editLike ? skin.EditTextColor() : skin.WindowTextColor());
    }
    SetBkColor(dc, editLike ? skin.EditColor() : skin.WindowColor());
    // The brush belongs to the TSkinData and lives until FreeResources, so the system must not
    // delete it.
    return reinterpret_cast<LRESULT>(editLike ? skin.editBrush_ : skin.windowBrush_);
  }

  static LRESULT DrawButton(TSkinData& skin, NMCUSTOMDRAW* cd) {
    // Everything is painted at the prepaint stage; other stages keep the default.
    if (cd->dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
    HDC dc = cd->hdc;
    RECT rc = cd->rc;
    bool pressed = (cd->uItemState & CDIS_SELECTED) != 0;
    bool hot = (cd->uItemState & CDIS_HOT) != 0;
    bool disabled = (cd->uItemState & CDIS_DISABLED) != 0;
    COLORREF face = skin.ButtonColor();
    // For a face of RGB(240,240,240), pressed gives 192, hot gives 220 and the frame (45%) gives
    // 132 per channel.
    if (pressed) face = Darker(face, 20);
    else if (hot) face = Darker(face, 8);
    // Brushes are made per paint and deleted at once, so none outlive the call.
    HBRUSH fill = CreateSolidBrush(face);
    FillRect(dc, &rc, fill);
    DeleteObject(fill);
    HBRUSH frame = CreateSolidBrush(Darker(skin.ButtonColor(), 45));
    FrameRect(dc, &rc, frame);
    DeleteObject(frame);
    // The picture or caption moves one pixel down and right while pressed; the focus rectangle
    // below uses the unshifted rectangle.
    if (pressed) OffsetRect(&rc, 1, 1);
    if (!DrawPicture(cd->hdr.hwndFrom, dc, rc, disabled)) {
      char caption[256] = {0};
      GetWindowTextA(cd->hdr.hwndFrom, caption, sizeof(caption));
      HFONT font = reinterpret_cast<HFONT>(SendMessageA(cd->hdr.hwndFrom, WM_GETFONT, 0, 0));
      // The caption is drawn in the button's own font, and the DC's font is put back afterwards.
      HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : skin.ButtonTextColor());
      DrawTextA(dc, caption, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      if (oldFont) SelectObject(dc, oldFont);
    }
    if (cd->uItemState & CDIS_FOCUS) {
      RECT focus = cd->rc;
      InflateRect(&focus, -3, -3);
      DrawFocusRect(dc, &focus);
    }
    return CDRF_SKIPDEFAULT;
  }

  // A picture button (BS_ICON or BS_BITMAP) draws its picture centred, greyed the
  // system's way when disabled. False when the button shows a caption.
  static bool DrawPicture(HWND button, HDC dc, const RECT& rc, bool disabled) {
    const LONG style = GetWindowLongA(button, GWL_STYLE);
    const bool isIcon = (style & BS_ICON) != 0;
    if (!isIcon && !(style & BS_BITMAP)) return false;
    HANDLE image = reinterpret_cast<HANDLE>(
        SendMessageA(button, BM_GETIMAGE, isIcon ? IMAGE_ICON : IMAGE_BITMAP, 0));
    if (!image) return false;
    SIZE size{};
    if (isIcon) {
      ICONINFO info{};
      // GetIconInfo returns bitmaps the caller must delete, as done below.
      if (!GetIconInfo(static_cast<HICON>(image), &info)) return false;
      BITMAP bm{};
      GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
      // A monochrome icon has only a mask holding two stacked halves, so a 32x64 mask is a 32x32
      // icon.
      size = {bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    } else {
      BITMAP bm{};
      GetObjectA(image, sizeof bm, &bm);
      size = {bm.bmWidth, bm.bmHeight};
    }
    // Centred: in a rectangle 0..80 wide with a 32-pixel picture, x is 24.
    const int x = rc.left + (rc.right - rc.left - size.cx) / 2;
    const int y = rc.top + (rc.bottom - rc.top - size.cy) / 2;
    // DrawStateA handles bitmaps and every disabled picture; DSS_DISABLED greys it.
    if (isIcon && !disabled) {
      DrawIconEx(dc, x, y, static_cast<HICON>(image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
    } else {
      DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(image), 0, x, y, size.cx, size.cy,
                 (isIcon ? DST_ICON : DST_BITMAP) | (disabled ? DSS_DISABLED : DSS_NORMAL));
    }
    return true;
  }

  // Only the program's own windows take the skin: the system's dialogs (file and font
  // dialogs, message boxes) keep the standard look whole.
  static bool IsProgramWindow(HWND root) {
    // Compares the instance the window was created with against the executable's module.
    return reinterpret_cast<HMODULE>(GetWindowLongPtrA(root, GWLP_HINSTANCE)) == GetModuleHandleA(nullptr);
  }

  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && active) {
      auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
      if (cwp->message == WM_SHOWWINDOW && cwp->wParam) {
        // A window being built is skinned when it is shown, once all its controls exist
        // and hold their own window procedures, so the skin's comes first in each.
        HWND root = GetAncestor(cwp->hwnd, GA_ROOT);
        // A root is skinned when it is shown itself, or when a child of an already visible root is
        // shown.
        if (root && (root == cwp->hwnd || IsWindowVisible(root)) && IsProgramWindow(root)) {
          AttachGuarded(root);
        }
      }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
  }

  // Called back by the system: a window left in the standard look is better than an
  // exception thrown through the system's code.
  static void AttachGuarded(HWND root) {
    // Attach allocates (vectors, a map), so bad_alloc is the likely exception here.
    try {
      active->Attach(root);
    } catch (...) {
    }
  }

  static BOOL CALLBACK AttachThreadWindow(HWND hwnd, LPARAM) {
    // Used at activation; hidden windows are left for the hook to catch when shown.
    if (active && IsWindowVisible(hwnd) && IsProgramWindow(hwnd)) AttachGuarded(hwnd);
    return TRUE;
  }

  static BOOL CALLBACK CollectChild(HWND hwnd, LPARAM list) {
    try {
      // Returning FALSE stops the enumeration when push_back throws.
      reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    } catch (...) {
      return FALSE;  // the children found so far take the skin
    }
    return TRUE;
  }

  static BOOL CALLBACK RedrawThreadWindow(HWND hwnd, LPARAM) {
    // Used at deactivation, so every window repaints in the standard look.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
  }
};

TSkinData* SkinEngine::active = nullptr;
HHOOK SkinEngine::hook = nullptr;
std::vector<HWND> SkinEngine::subclassed;
std::vector<HWND> SkinEngine::fontChanged;
std::vector<HWND> SkinEngine::richEdits;

TSkinData::~TSkinData() {
  // Deactivating first unhooks and unsubclasses before the brushes are freed, so no window
  // procedure uses them afterwards.
  SetActive(false);
  FreeResources();
}

COLORREF TSkinData::WindowColor() const {
  // Each colour falls back to the system colour when the skin does not set it.
  return skin_.HasWindow ? skin_.Window : GetSysColor(COLOR_BTNFACE);
}
COLORREF TSkinData::WindowTextColor() const {
  return skin_.HasWindowText ? skin_.WindowText : GetSysColor(COLOR_BTNTEXT);
}
COLORREF TSkinData::EditColor() const {
  return skin_.HasEdit ? skin_.Edit : GetSysColor(COLOR_WINDOW);
}
COLORREF TSkinData::EditTextColor() const {
  return skin_.HasEditText ? skin_.EditText : GetSysColor(COLOR_WINDOWTEXT);
}
COLORREF TSkinData::ButtonColor() const {
  return skin_.HasButton ? skin_.Button : GetSysColor(COLOR_BTNFACE);
}
COLORREF TSkinData::ButtonTextColor() const {
  return skin_.HasButtonText ? skin_.ButtonText : GetSysColor(COLOR_BTNTEXT);
}

// On a read, decode or parse failure, nothing changes and false is returned. An active skin is
// deactivated before the swap and activated again after it, so the brushes are rebuilt and the
// windows re-attached with the new colours.
bool TSkinData::SetSkinFile(const std::string& path) {
  std::string text;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Saved by an editor in any encoding: the text it declares.
    text = KV_DecodeText(text);
  } catch (...) {
    return false;
  }
  TSkin skin;
  if (!ParseSkinText(text, skin)) return false;
  bool wasActive = active_;
  if (wasActive) SetActive(false);
  skin_ = skin;
  skinFile_ = path;
  loaded_ = true;
  if (wasActive) SetActive(true);
  return true;
}

void TSkinData::MakeResources() {
  // Freeing first keeps repeated calls from leaking the earlier brushes and font.
  FreeResources();
  windowBrush_ = CreateSolidBrush(WindowColor());
  editBrush_ = CreateSolidBrush(EditColor());
  buttonBrush_ = CreateSolidBrush(ButtonColor());
  if (!skin_.FontName.empty()) {
    LOGFONTA lf = {};
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // A negative height asks for character height in pixels: 9 points at 96 dpi gives
    // MulDiv(9,96,72) = 12, so -12. A size of 0 means 9.
    lf.lfHeight = -MulDiv(skin_.FontSize > 0 ? skin_.FontSize : 9, dpi, 72);
    lf.lfWeight = skin_.FontBold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynA(lf.lfFaceName, skin_.FontName.c_str(), LF_FACESIZE);
    font_ = CreateFontIndirectA(&lf);
  }
}

void TSkinData::FreeResources() {
  // Handles are nulled, so a second call, as the destructor makes after SetActive(false), does
  // nothing.
  for (HBRUSH* brush : {&windowBrush_, &editBrush_, &buttonBrush_}) {
    if (*brush) DeleteObject(*brush);
    *brush = nullptr;
  }
  if (font_) DeleteObject(font_);
  font_ = nullptr;
}

void TSkinData::SetActive(bool active) {
  // Activating a skin that was never loaded leaves it inactive.
  if (active && !loaded_) active = false;  // nothing to show
  if (active == active_) return;
  if (active) {
    // Deactivates any other skin first, so only one skin is active.
    if (SkinEngine::active) SkinEngine::active->SetActive(false);
    // Resources and active are set before the hook and the enumeration, which attach windows and
    // draw with them.
    MakeResources();
    active_ = true;
    SkinEngine::active = this;
    SkinEngine::hook =
        SetWindowsHookExA(WH_CALLWNDPROC, &SkinEngine::HookProc, nullptr, GetCurrentThreadId());
    EnumThreadWindows(GetCurrentThreadId(), &SkinEngine::AttachThreadWindow, 0);
  } else {
    // Order matters: unhook so no new attaches start, undo every change while the brushes still
    // exist, clear active so subclass procedures pass through, repaint, and only then free the
    // brushes.
    active_ = false;
    if (SkinEngine::hook) UnhookWindowsHookEx(SkinEngine::hook);
    SkinEngine::hook = nullptr;
    DetachAll();
    SkinEngine::active = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &SkinEngine::RedrawThreadWindow, 0);
    FreeResources();
  }
}

void TSkinData::Attach(HWND window) {
  // Windows that no longer exist are pruned from the lists first, so a reused handle is not
  // mistaken for one already changed.
  if (!active_ || !window || !IsWindow(window)) return;
  auto gone = [](HWND hwnd) { return !IsWindow(hwnd); };
  for (auto* list : {&SkinEngine::fontChanged, &SkinEngine::richEdits}) {
    list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
  }
  std::vector<HWND> children;
  // EnumChildWindows yields all descendants, not just direct children.
  EnumChildWindows(window, &SkinEngine::CollectChild, reinterpret_cast<LPARAM>(&children));

  SkinEngine::Subclass(window);
  // The window's common font: the one most of its controls use (their own
  // font before the skin changed it).
  std::map<HFONT, int> uses;
  for (HWND child : children) {
    // Only windows with children are subclassed, since they are the ones that receive WM_CTLCOLOR*
    // and WM_NOTIFY.
    if (GetWindow(child, GW_CHILD)) SkinEngine::Subclass(child);
    if (IsRichEdit(child)) {
      // Rich edits do not ask through WM_CTLCOLOR*, so their background is set directly; wParam 0
      // means use lParam's colour.
      SendMessageA(child, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(EditColor()));
      if (std::find(SkinEngine::richEdits.begin(), SkinEngine::richEdits.end(), child) ==
          SkinEngine::richEdits.end()) {
        SkinEngine::richEdits.push_back(child);
      }
      continue;
    }
    // A control already switched is counted by its stored original, so repeated Attach calls
    // choose the same common font.
    HFONT original = GetPropA(child, kPropHasFont)
                         ? reinterpret_cast<HFONT>(GetPropA(child, kPropFont))
                         : reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0));
    ++uses[original];
  }
  if (font_ && !uses.empty()) {
    // With five controls on font A and two on B, A is replaced and B's controls keep theirs. On a
    // tie, the lowest HFONT in map order wins.
    auto common = std::max_element(uses.begin(), uses.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    for (HWND child : children) {
      if (IsRichEdit(child) || GetPropA(child, kPropHasFont)) continue;
      HFONT current = reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0));
      // Controls on another font, such as a bold heading, keep it.
      if (current != common->first) continue;
      SetPropA(child, kPropFont, reinterpret_cast<HANDLE>(current));
      SetPropA(child, kPropHasFont, reinterpret_cast<HANDLE>(1));
      // FALSE skips an immediate repaint; the RedrawWindow below repaints everything once.
      SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
      SkinEngine::fontChanged.push_back(child);
    }
  }
  RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TSkinData::DetachAll() {
  for (HWND hwnd : SkinEngine::fontChanged) {
    // Only windows that still exist and still carry the flag get their font back.
    if (!IsWindow(hwnd) || !GetPropA(hwnd, kPropHasFont)) continue;
    HFONT original = reinterpret_cast<HFONT>(GetPropA(hwnd, kPropFont));
    RemovePropA(hwnd, kPropFont);
    RemovePropA(hwnd, kPropHasFont);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(original), FALSE);
  }
  SkinEngine::fontChanged.clear();
  for (HWND hwnd : SkinEngine::richEdits) {
    // wParam 1 returns the rich edit to the system background colour.
    if (IsWindow(hwnd)) SendMessageA(hwnd, EM_SETBKGNDCOLOR, 1, 0);
  }
  SkinEngine::richEdits.clear();
  for (HWND hwnd : SkinEngine::subclassed) {
    if (IsWindow(hwnd)) RemoveWindowSubclass(hwnd, &SkinEngine::Proc, kSubclassId);
  }
  SkinEngine::subclassed.clear();
}
