// Buttons, check boxes, labels, edits, group boxes, hotkey editors and combo boxes.
#include "platform/Controls.h"

#include <commctrl.h>
#include <windowsx.h>
#include <algorithm>
#include <cstdint>
#include "platform/Forms.h"
#include "platform/HotKeyManager.h"

namespace {

// Reads the control's text as ANSI. The buffer has one extra byte for the terminator
// GetWindowTextA writes. It is then cut to the count the call actually copied, which can be less
// than the length first reported. A negative count leaves an empty string.
std::string WindowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(hwnd, &s[0], n + 1);
    s.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return s;
}

// A negative height is a character height and a positive one a cell height; either way its size is
// taken as pixels. For example, -12 gives 12. A height of 0, the font's default size, falls back
// to 13.
int FontPixelHeight(const TFont& f) {
    int h = f.Height();
    return h < 0 ? -h : (h > 0 ? h : 13);
}

}  // namespace

// ---- TButton

TButton::TButton(TWinControl* parent, const std::string& name) : TWinControl(parent, name) {
    // Push buttons are Tab stops, as are check boxes, edits, memos, number edits, hotkey editors
    // and combo boxes below; labels and group boxes set no flag.
    tabStop_ = true;
}

// The caption is kept in the field so a window made later gets it through CreateWindowHandle. When
// a window already exists it is updated at once; the other SetCaption methods work the same way.
void TButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (hwnd_) SetWindowTextA(hwnd_, caption_.c_str());
}

// BS_ICON is switched on the live window and the picture is sent again through PushValues. A null
// icon only removes the style, since PushValues sends nothing without an icon.
void TButton::SetIcon(HICON icon) {
    icon_ = icon;
    if (hwnd_) {
        LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
        SetWindowLongA(hwnd_, GWL_STYLE, icon ? (style | BS_ICON) : (style & ~BS_ICON));
        PushValues();
    }
}

// The default flag picks BS_DEFPUSHBUTTON. BS_ICON is added only when an icon was set before the
// window was made.
HWND TButton::CreateWindowHandle(HWND parentWindow) {
    DWORD kind = default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    return CreateChild(parentWindow, "BUTTON", kind | (icon_ ? BS_ICON : 0), 0, caption_);
}

// Only the icon is sent here: the caption went in at creation, and SetCaption keeps it current.
void TButton::PushValues() {
    if (icon_) SendMessageA(hwnd_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon_));
}

// OnClick runs before the form is told its modal result, so a handler sees the click first. A zero
// modal result, or a button with no parent form, only fires the event.
void TButton::Click() {
    if (OnClick) OnClick(this);
    if (modalResult_) {
        if (TForm* form = ParentForm()) form->SetModalResult(modalResult_);
    }
}

// Only BN_CLICKED counts; other button notifications are ignored.
void TButton::CommandNotify(WORD code) {
    if (code == BN_CLICKED) Click();
}

// ---- TCheckBox

TCheckBox::TCheckBox(TWinControl* parent, const std::string& name) : TWinControl(parent, name) {
    tabStop_ = true;
}

void TCheckBox::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (hwnd_) SetWindowTextA(hwnd_, caption_.c_str());
}

// The state is stored even without a window; PushValues sends it again once one exists.
void TCheckBox::SetChecked(bool checked) {
    checked_ = checked;
    if (hwnd_) SendMessageA(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A click made from code flips the stored state and the box itself, then fires OnClick, just as a
// user's click does.
void TCheckBox::Click() {
    SetChecked(!checked_);
    if (OnClick) OnClick(this);
}

HWND TCheckBox::CreateWindowHandle(HWND parentWindow) {
    // BS_AUTOCHECKBOX lets the system toggle the box on a user's click, so CommandNotify reads the
    // state back.
    return CreateChild(parentWindow, "BUTTON", BS_AUTOCHECKBOX, 0, caption_);
}

void TCheckBox::PushValues() { SetChecked(checked_); }

void TCheckBox::CommandNotify(WORD code) {
    if (code != BN_CLICKED) return;
    // The box has already toggled itself, so checked_ is read from it rather than flipped here;
    // flipping would count the click twice.
    checked_ = SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (OnClick) OnClick(this);
}

// ---- TLabel

TLabel::TLabel(TWinControl* parent, const std::string& name) : TWinControl(parent, name) {}

void TLabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (hwnd_) SetWindowTextA(hwnd_, caption_.c_str());
}

// Alignment 1 is centred, 2 is right, and any other value is left.
void TLabel::SetAlignment(int alignment) {
    alignment_ = alignment;
    if (hwnd_) {
        // Both alignment bits are cleared before the new one is set; SS_LEFT is zero, so left
        // needs nothing more. InvalidateRect is needed because changing the style bits alone does
        // not repaint the label.
        LONG style = GetWindowLongA(hwnd_, GWL_STYLE) & ~(SS_CENTER | SS_RIGHT);
        style |= alignment == 1 ? SS_CENTER : alignment == 2 ? SS_RIGHT : SS_LEFT;
        SetWindowLongA(hwnd_, GWL_STYLE, style);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

HWND TLabel::CreateWindowHandle(HWND parentWindow) {
    DWORD align = alignment_ == 1 ? SS_CENTER : alignment_ == 2 ? SS_RIGHT : SS_LEFT;
    // SS_NOTIFY makes the static send STN_CLICKED, which CommandNotify turns into OnClick.
    // SS_NOPREFIX shows '&' as typed instead of as an access-key underline.
    return CreateChild(parentWindow, "STATIC", SS_NOTIFY | SS_NOPREFIX | align, 0, caption_);
}

void TLabel::CommandNotify(WORD code) {
    if (code == STN_CLICKED && OnClick) OnClick(this);
}

LRESULT TLabel::ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return TWinControl::ControlWndProc(msg, wParam, lParam);
}

// ---- TEdit

TEdit::TEdit(TWinControl* parent, const std::string& name) : TWinControl(parent, name) {
    tabStop_ = true;
}

// settingText_ brackets the call because setting the text can raise EN_CHANGE while the call is
// still running. CommandNotify sees the flag and returns, so a change made from code neither reads
// the text back nor fires OnChange.
void TEdit::SetText(const std::string& text) {
    text_ = text;
    if (hwnd_) {
        settingText_ = true;
        SetWindowTextA(hwnd_, text_.c_str());
        settingText_ = false;
    }
}

// EM_SETREADONLY changes a live window; EditStyle carries the flag into a window made later.
void TEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (hwnd_) SendMessageA(hwnd_, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

DWORD TEdit::EditStyle() const { return ES_AUTOHSCROLL | (readOnly_ ? ES_READONLY : 0); }

HWND TEdit::CreateWindowHandle(HWND parentWindow) {
    return CreateChild(parentWindow, "EDIT", EditStyle(), WS_EX_CLIENTEDGE, "");
}

void TEdit::PushValues() { SetText(text_); }

// Only the user's edits get past the guard. text_ is refreshed before OnChange, so the handler
// reads the new text.
void TEdit::CommandNotify(WORD code) {
    if (code != EN_CHANGE || settingText_) return;
    text_ = WindowText(hwnd_);
    if (OnChange) OnChange(this);
}

// ---- TMemo

TMemo::TMemo(TWinControl* parent, const std::string& name) : TWinControl(parent, name) {
    tabStop_ = true;
}

// The list is joined into one string through Text() and set under the same guard as
// TEdit::SetText.
void TMemo::SetLines(const TStringList& lines) {
    lines_ = lines;
    if (hwnd_) {
        settingText_ = true;
        SetWindowTextA(hwnd_, lines_.Text().c_str());
        settingText_ = false;
    }
}

// The text is split into lines through a TStringList, then passed to SetLines so the guard and the
// window update are shared.
void TMemo::SetText(const std::string& text) {
    TStringList l;
    l.SetText(text);
    SetLines(l);
}

HWND TMemo::CreateWindowHandle(HWND parentWindow) {
    // ES_WANTRETURN makes Enter insert a line break in the memo. When wordWrap_ is off, horizontal
    // scrolling is added; leaving ES_AUTOHSCROLL out is what makes the edit wrap lines at its
    // width.
    DWORD style = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;
    if (!wordWrap_) style |= ES_AUTOHSCROLL | WS_HSCROLL;
    return CreateChild(parentWindow, "EDIT", style, WS_EX_CLIENTEDGE, "");
}

void TMemo::PushValues() { SetLines(lines_); }

void TMemo::CommandNotify(WORD code) {
    if (code != EN_CHANGE || settingText_) return;
    // The window's whole text is split into lines_ again on every change.
    lines_.SetText(WindowText(hwnd_));
    if (OnChange) OnChange(this);
}

// ---- TacNumberEdit

TacNumberEdit::TacNumberEdit(TWinControl* parent, const std::string& name)
    : TWinControl(parent, name) {
    tabStop_ = true;
}

// A maxValue_ of 0 means no limit; otherwise larger values are clamped. For example, with a limit
// of 100, SetValue(250) stores 100. The number is shown as decimal text under the settingText_
// guard.
void TacNumberEdit::SetValue(std::uint32_t value) {
    if (maxValue_ && value > maxValue_) value = maxValue_;
    value_ = value;
    if (hwnd_) {
        settingText_ = true;
        SetWindowTextA(hwnd_, std::to_string(value_).c_str());
        settingText_ = false;
    }
}

// The current value is applied again so a lower limit clamps it at once: a value of 500 under a
// new limit of 255 becomes 255.
void TacNumberEdit::SetMaxValue(std::uint32_t maxValue) {
    maxValue_ = maxValue;
    SetValue(value_);
}

// Only decimal digits pass. They are summed in 64 bits so a value past 0xFFFFFFFF is caught digit
// by digit: "4294967296" fails on its last digit. An empty string passes as 0. value is written
// only on success.
bool TacNumberEdit::AcceptsText(const std::string& text, std::uint32_t* value) const {
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 0xFFFFFFFFull) return false;
    }
    if (maxValue_ && v > maxValue_) return false;
    if (value) *value = static_cast<std::uint32_t>(v);
    return true;
}

// ES_NUMBER makes the system edit refuse typed non-digits, but pasted text can still get in;
// CommandNotify catches that case.
HWND TacNumberEdit::CreateWindowHandle(HWND parentWindow) {
    return CreateChild(parentWindow, "EDIT", ES_AUTOHSCROLL | ES_NUMBER, WS_EX_CLIENTEDGE, "");
}

void TacNumberEdit::PushValues() { SetValue(value_); }

void TacNumberEdit::CommandNotify(WORD code) {
    if (code != EN_CHANGE || settingText_) return;
    const std::string text = WindowText(hwnd_);
    if (text.empty()) {
        // Emptied while being edited: the value it had when the user came in, shown again
        // when the user leaves. Emptied otherwise: the value it holds, at once.
        const bool editing = GetFocus() == hwnd_;
        const std::uint32_t v = editing ? entryValue_ : value_;
        // Outside the field the text is rewritten at once. With the focus it stays empty so the
        // user can keep typing, and WM_KILLFOCUS fills it again.
        if (!editing) SetValue(v);
        // OnChange fires only on a real change. For example, the user enters the field holding 5,
        // types 7 so value_ is 7, then clears it: value_ goes back to 5 and OnChange fires.
        if (v != value_) {
            value_ = v;
            if (OnChange) OnChange(this);
        }
        return;
    }
    std::uint32_t v = 0;
    // With a limit of 100, "12" is taken. Pasting "1a" or "500" is refused with a beep, and the
    // held value is written back.
    if (AcceptsText(text, &v)) {
        value_ = v;
        if (OnChange) OnChange(this);
    } else {
        // Pasted or otherwise refused text: back to the value held.
        MessageBeep(MB_OK);
        SetValue(value_);
    }
}

LRESULT TacNumberEdit::ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The value held when the field gains focus is recorded for the emptied-field case. On losing
    // focus, an empty field is filled with value_.
    if (msg == WM_SETFOCUS) entryValue_ = value_;
    if (msg == WM_KILLFOCUS && hwnd_ && GetWindowTextLengthA(hwnd_) == 0) SetValue(value_);
    // Printable non-digits (codes 32 and up) are refused with a beep, but DoKeyPress still
    // receives the character first. Control characters below 32, such as Backspace, pass through
    // to the edit.
    if (msg == WM_CHAR && wParam >= 32 && (wParam < '0' || wParam > '9')) {
        char key = static_cast<char>(wParam);
        DoKeyPress(key);
        MessageBeep(MB_OK);
        return 0;
    }
    // The digit is checked against the text it would produce by replacing the current selection.
    // With a limit of 100 and the text "10", typing '5' at the end gives "105", which is refused.
    if (msg == WM_CHAR && wParam >= '0' && wParam <= '9') {
        // Refuse a digit that would make the number too large.
        std::string text = WindowText(hwnd_);
        DWORD start = 0, end = 0;
        SendMessageA(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        if (start <= text.size() && end <= text.size() && start <= end)
            text = text.substr(0, start) + static_cast<char>(wParam) + text.substr(end);
        if (!AcceptsText(text)) {
            MessageBeep(MB_OK);
            return 0;
        }
    }
    return TWinControl::ControlWndProc(msg, wParam, lParam);
}

// ---- TGroupBox

TGroupBox::TGroupBox(TWinControl* parent, const std::string& name) : TWinControl(parent, name) {}

void TGroupBox::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (hwnd_) SetWindowTextA(hwnd_, caption_.c_str());
}

HWND TGroupBox::CreateWindowHandle(HWND parentWindow) {
    return CreateChild(parentWindow, "BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                       caption_);
}

// The group box paints its own background and answers its children's colour messages with the
// first colour set on itself or an ancestor, falling back to clBtnFace. Labels, check boxes and
// radio buttons inside then match the box.
LRESULT TGroupBox::ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND || msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
        // A control with colours of its own is served as anywhere else.
        LRESULT result = 0;
        if (msg != WM_ERASEBKGND && CommonMessage(msg, wParam, lParam, result)) return result;
        TColor color = clBtnFace;
        // The walk starts at the box itself and stops at the first control whose colour is neither
        // clDefault nor clNone.
        for (TWinControl* c = this; c; c = c->Parent()) {
            if (c->Color() != clDefault && c->Color() != clNone) {
                color = c->Color();
                break;
            }
        }
        // For WM_ERASEBKGND, wParam is the DC being erased; for WM_CTLCOLOR* it is the child's DC.
        // The stock DC_BRUSH paints in the DC's brush colour, so no brush is created or freed.
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetDCBrushColor(dc, ColorToRGB(color));
        HBRUSH brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
        if (msg == WM_ERASEBKGND) {
            RECT r;
            GetClientRect(hwnd_, &r);
            FillRect(dc, &r, brush);
            // A nonzero result tells the system the background has been erased.
            return 1;
        }
        // The text background is set to the same colour, and the returned brush paints the rest of
        // the child.
        SetBkColor(dc, ColorToRGB(color));
        return reinterpret_cast<LRESULT>(brush);
    }
    return TWinControl::ControlWndProc(msg, wParam, lParam);
}

// ---- TacCheckGroupBox

TacCheckGroupBox::TacCheckGroupBox(TWinControl* parent, const std::string& name)
    : TGroupBox(parent, name) {}

// The caption lives on the embedded check box; the group frame is created with no title.
void TacCheckGroupBox::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (check_) SetWindowTextA(check_, caption_.c_str());
}

// A change made from code does not fire OnClick; Click and the user's clicks pass user=true and
// do.
void TacCheckGroupBox::SetChecked(bool checked) { SetCheckedInternal(checked, false); }

void TacCheckGroupBox::Click() { SetCheckedInternal(!checked_, true); }

void TacCheckGroupBox::SetCheckedInternal(bool checked, bool user) {
    checked_ = checked;
    if (check_) SendMessageA(check_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    ApplyCheckToChildren();
    if (user && OnClick) OnClick(this);
}

// Every child control is enabled or disabled to match the check.
void TacCheckGroupBox::ApplyCheckToChildren() {
    for (TWinControl* c : children_) c->SetEnabled(checked_);
}

// The frame gets no title; a check box over its top edge at x=8 stands in its place. The check box
// is font height + 4 tall. Its width is the caption width + the check mark width + 8, capped at
// width_ - 12 and at least 16. For example, a 60-pixel caption with a 13-pixel mark gives 81 in a
// 200-wide box.
HWND TacCheckGroupBox::CreateWindowHandle(HWND parentWindow) {
    HWND box = CreateChild(parentWindow, "BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN,
                           WS_EX_CONTROLPARENT, "");
    if (!box) return nullptr;
    int h = FontPixelHeight(Font()) + 4;
    SIZE text{0, 0};
    // The caption is measured with the control's font selected into the box's DC, and the old
    // object is put back before the DC is released.
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    GetTextExtentPoint32A(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    int w = (std::min)(width_ - 12, static_cast<int>(text.cx) + GetSystemMetrics(SM_CXMENUCHECK) + 8);
    // The check box is a plain child window of the frame, not a control object, so its BN_CLICKED
    // reaches this class's ControlWndProc as WM_COMMAND.
    check_ = CreateWindowExA(WS_EX_NOPARENTNOTIFY, "BUTTON", caption_.c_str(),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 0,
                             (std::max)(w, 16), h, box, nullptr, GetModuleHandleA(nullptr), nullptr);
    return box;
}

// The check box was not made through CreateChild, so its font and state are sent here.
void TacCheckGroupBox::PushValues() {
    if (check_) {
        SendMessageA(check_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
        SendMessageA(check_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ApplyCheckToChildren();
}

LRESULT TacCheckGroupBox::ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Commands from the embedded check box stop here. BM_GETCHECK is read because BS_AUTOCHECKBOX
    // has already toggled the box.
    if (msg == WM_COMMAND && check_ && reinterpret_cast<HWND>(lParam) == check_) {
        if (HIWORD(wParam) == BN_CLICKED)
            SetCheckedInternal(SendMessageA(check_, BM_GETCHECK, 0, 0) == BST_CHECKED, true);
        return 0;
    }
    // Any font sent to the box is passed to the check box so both stay alike.
    if (msg == WM_SETFONT && check_) SendMessageA(check_, WM_SETFONT, wParam, lParam);
    // WM_NCDESTROY is the window's last message; the handle is cleared so nothing later sends to a
    // destroyed window.
    if (msg == WM_NCDESTROY) check_ = nullptr;
    return TGroupBox::ControlWndProc(msg, wParam, lParam);
}

// ---- TRadioGroup

TRadioGroup::TRadioGroup(TWinControl* parent, const std::string& name) : TGroupBox(parent, name) {}

// Buttons are rebuilt only when a window exists; otherwise PushValues builds them once one is
// made.
void TRadioGroup::SetItems(const TStringList& items) {
    items_ = items;
    if (hwnd_) RebuildButtons();
}

// The index is not range-checked; one outside the items, such as -1, leaves every button
// unchecked.
void TRadioGroup::SetItemIndex(int index) {
    itemIndex_ = index;
    for (size_t i = 0; i < buttons_.size(); ++i)
        SendMessageA(buttons_[i], BM_SETCHECK,
                     static_cast<int>(i) == itemIndex_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

HWND TRadioGroup::CreateWindowHandle(HWND parentWindow) {
    return TGroupBox::CreateWindowHandle(parentWindow);
}

// All radio buttons are destroyed and made again as plain children of the box. Only the first gets
// WS_GROUP and WS_TABSTOP, so the set is one Tab stop and arrow keys move within it. Each button
// takes the box's enabled state and font, and starts at size 0 until LayoutButtons places it. The
// stored index is then applied again.
void TRadioGroup::RebuildButtons() {
    for (HWND b : buttons_) DestroyWindow(b);
    buttons_.clear();
    for (int i = 0; i < items_.Count(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        if (!enabled_) style |= WS_DISABLED;
        HWND b = CreateWindowExA(WS_EX_NOPARENTNOTIFY, "BUTTON", items_[i].c_str(), style, 0, 0, 0,
                                 0, hwnd_, nullptr, GetModuleHandleA(nullptr), nullptr);
        SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), FALSE);
        buttons_.push_back(b);
    }
    LayoutButtons();
    SetItemIndex(itemIndex_);
}

// Each row shares the height below the caption, with 4 pixels kept at the bottom; the empty check
// above prevents a division by zero. For example, height 100, font 13 and three items: topMargin
// 15, rowHeight (100-15-4)/3 = 27, button height min(27, 19) = 19, and the first button at y 15 +
// 4 = 19.
void TRadioGroup::LayoutButtons() {
    if (buttons_.empty()) return;
    int fh = FontPixelHeight(Font());
    int topMargin = fh + 2;
    int rows = static_cast<int>(buttons_.size());
    int rowHeight = (height_ - topMargin - 4) / rows;
    int bh = (std::min)(rowHeight, fh + 6);
    for (int i = 0; i < rows; ++i)
        // From 8 pixels in to just inside the right frame, so long items keep their text.
        MoveWindow(buttons_[static_cast<size_t>(i)], 8, topMargin + i * rowHeight + (rowHeight - bh) / 2,
                   (std::max)(width_ - 10, 0), (std::max)(bh, 0), TRUE);
}

// A new window has no buttons yet, so all of them are made here.
void TRadioGroup::PushValues() { RebuildButtons(); }

LRESULT TRadioGroup::ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only clicks from the box's own buttons are taken. itemIndex_ changes and OnClick fires only
    // when the clicked button ends up checked and differs from the current item, so clicking the
    // selected item again does nothing.
    if (msg == WM_COMMAND && lParam && HIWORD(wParam) == BN_CLICKED) {
        HWND from = reinterpret_cast<HWND>(lParam);
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i] == from) {
                if (SendMessageA(from, BM_GETCHECK, 0, 0) == BST_CHECKED &&
                    itemIndex_ != static_cast<int>(i)) {
                    itemIndex_ = static_cast<int>(i);
                    if (OnClick) OnClick(this);
                }
                return 0;
            }
    }
    // Font and enable changes are passed to the plain button windows, which nothing else updates.
    if (msg == WM_SETFONT)
        for (HWND b : buttons_) SendMessageA(b, WM_SETFONT, wParam, lParam);
    if (msg == WM_ENABLE)
        for (HWND b : buttons_) EnableWindow(b, static_cast<BOOL>(wParam));
    if (msg == WM_NCDESTROY) buttons_.clear();
    LRESULT r = TGroupBox::ControlWndProc(msg, wParam, lParam);
    // The buttons are laid out again after the base handler on every resize.
    if (msg == WM_SIZE) LayoutButtons();
    return r;
}

// ---- THotKey

namespace {

// Keys whose name is the extended one: the navigation block, not the keypad's.
bool IsExtendedKey(UINT vk) {
    switch (vk) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP:
    case VK_RIGHT: case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK:
    case VK_SNAPSHOT: case VK_APPS: case VK_CANCEL:
        return true;
    default:
        return false;
    }
}

// Keys that are held with another, not typed: the editor shows them as a shortcut in
// the making. The Windows keys have no place in a shortcut word.
bool IsModifierKey(WPARAM vk) {
    switch (vk) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LSHIFT: case VK_RSHIFT:
    case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU: case VK_LWIN: case VK_RWIN:
        return true;
    default:
        return false;
    }
}

// The modifiers held, as a shortcut word's bits.
TShortCut HeldModifiers() {
    // Only Shift, Ctrl and Alt are mapped; the Windows keys give no bit.
    const TShiftState shift = CurrentKeyShiftState();
    return static_cast<TShortCut>(((shift & ssShift) ? scShift : 0) | ((shift & ssCtrl) ? scCtrl : 0) |
                                  ((shift & ssAlt) ? scAlt : 0));
}

}  // namespace

// The low byte is the virtual key and the high byte the HOTKEYF_* flags. No key gives 0 even with
// modifiers. For example, Ctrl+Left is key 0x25 with HOTKEYF_CONTROL | HOTKEYF_EXT, which gives
// 0x0A25.
WORD ShortCutToHotKeyValue(TShortCut sc) {
    if (!(sc & 0xFF)) return 0;
    WORD mods = 0;
    if (sc & scShift) mods |= HOTKEYF_SHIFT;
    if (sc & scCtrl) mods |= HOTKEYF_CONTROL;
    if (sc & scAlt) mods |= HOTKEYF_ALT;
    // The control names the key by its scan code: the flag picks Left over the keypad's 4.
    if (IsExtendedKey(sc & 0xFF)) mods |= HOTKEYF_EXT;
    return static_cast<WORD>((sc & 0xFF) | (mods << 8));
}

// HOTKEYF_EXT is dropped: the shortcut word has no bit for it, and ShortCutToHotKeyValue works it
// out from the key again.
TShortCut HotKeyValueToShortCut(WORD value) {
    WORD mods = static_cast<WORD>(value >> 8);
    TShortCut sc = static_cast<TShortCut>(value & 0xFF);
    if (!sc) return 0;
    if (mods & HOTKEYF_SHIFT) sc |= scShift;
    if (mods & HOTKEYF_CONTROL) sc |= scCtrl;
    if (mods & HOTKEYF_ALT) sc |= scAlt;
    return sc;
}

THotKey::THotKey(TWinControl* parent, const std::string& name) : TWinControl(parent, name) {
    tabStop_ = true;
}

// A key with neither Ctrl nor Alt gets Alt added: F5 becomes Alt+F5, and Shift+A becomes
// Shift+Alt+A. A word with no key, or with Ctrl or Alt already set, comes back unchanged.
TShortCut HotKeyWithCommandKey(TShortCut shortCut) {
    if (!(shortCut & 0xFF) || (shortCut & (scCtrl | scAlt))) return shortCut;
    return static_cast<TShortCut>((shortCut & 0xFF) | scAlt);
}

// Returns the shortcut to hold after a key is typed, where held is the current one. Backspace,
// Delete and Space without Ctrl or Alt clear it. With Ctrl or Alt they are judged like any other
// key: Alt is added when needed, and the result is taken only when HotKeyFault calls it usable.
TShortCut HotKeyAfterTyping(TShortCut held, TShortCut typed) {
    const UINT key = typed & 0xFF;
    const bool command = (typed & (scCtrl | scAlt)) != 0;
    const THotKeyFault typedFault = HotKeyFault(typed);
    // Ctrl+C, Shift+Delete and the window commands are the user's reflexes, not a choice.
    if (typedFault == hkWindowCommand || typedFault == hkClipboardKey) return held;
    switch (key) {
    case VK_BACK: case VK_DELETE: case VK_SPACE:
        if (!command) return 0;  // "None"
        break;
    case VK_RETURN: case VK_ESCAPE: case VK_TAB:  // the dialog's keys, never a hotkey's
    case VK_PACKET: case VK_PROCESSKEY:           // typed text, not a key
        return held;
    default:
        break;
    }
    const TShortCut ruled = HotKeyWithCommandKey(typed);
    return HotKeyFault(ruled) == hkUsable ? ruled : held;
}

// Prefixes come in the fixed order Ctrl, Shift, Alt. Digits and letters name themselves. Other
// keys take the system's name from the scan code, with bit 24 marking an extended key. A key with
// no name falls back to "key " and its decimal code, for example "key 255".
std::string ShortCutToText(TShortCut shortCut) {
    const UINT vk = shortCut & 0xFF;
    if (!vk) return std::string();
    std::string text;
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scAlt) text += "Alt+";
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return text + static_cast<char>(vk);
    LONG scan = static_cast<LONG>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC)) << 16;
    if (IsExtendedKey(vk)) scan |= 1L << 24;
    char name[64] = "";
    if (scan && GetKeyNameTextA(scan, name, sizeof name) > 0) return text + name;
    return text + "key " + std::to_string(vk);
}

// For example, scCtrl alone has no key and becomes 0.
void THotKey::SetHotKey(TShortCut hotKey) {
    // Only the key and Shift, Ctrl and Alt are a shortcut; modifiers alone are none.
    hotKey &= static_cast<TShortCut>(0xFF | scShift | scCtrl | scAlt);
    hotKey_ = (hotKey & 0xFF) ? hotKey : 0;
    Show();
}

// hotKey_ is what the editor holds; the system control only shows it through HKM_SETHOTKEY.
void THotKey::Show() {
    if (hwnd_) SendMessageA(hwnd_, HKM_SETHOTKEY, ShortCutToHotKeyValue(hotKey_), 0);
}

HWND THotKey::CreateWindowHandle(HWND parentWindow) {
    return CreateChild(parentWindow, HOTKEY_CLASSA, 0, WS_EX_CLIENTEDGE, "");
}

void THotKey::PushValues() { Show(); }

LRESULT THotKey::ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A modifier pressed alone goes to the system control, so it can show the shortcut being
    // built.
    const bool keyDown = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    if (keyDown && !IsModifierKey(wParam) && hwnd_) {
        // The form's key events and the dialog's keys first (a key sent past the loop).
        if (KeyDownMessage(msg, wParam, lParam)) return 0;
        // The editor decides what a key makes of its shortcut, not the system's control:
        // what it shows then is what it holds.
        const TShortCut typed = static_cast<TShortCut>(HeldModifiers() | (wParam & 0xFF));
        // A window command does what it does everywhere (Alt+F4 closes the dialog).
        // Its keys may never come back here (a menu's loop takes them): the editor shows
        // what it holds at once.
        passOn_ = HotKeyFault(typed) == hkWindowCommand;
        if (passOn_) {
            Show();
            return ::DefWindowProcA(hwnd_, msg, wParam, lParam);
        }
        // Show runs even when nothing changed, to replace whatever the system control drew for the
        // key; OnChange fires only on a real change.
        const TShortCut taken = HotKeyAfterTyping(hotKey_, typed);
        const bool changed = taken != hotKey_;
        hotKey_ = taken;
        Show();
        if (changed && OnChange) OnChange(this);
        return 0;
    }
    // Nor does the system's control see the key's release: it would take the key from it.
    // The character of a key the editor took is no access key nor menu key; Alt+Space's
    // opens the window menu.
    const bool keyUp = msg == WM_KEYUP || msg == WM_SYSKEYUP;
    if ((keyUp && !IsModifierKey(wParam)) || msg == WM_SYSCHAR) {
        if (passOn_) return ::DefWindowProcA(hwnd_, msg, wParam, lParam);
        // Once every modifier is up, the shortcut held is shown again.
        if (keyUp && hwnd_ && !HeldModifiers()) Show();
        return 0;
    }
    LRESULT r = TWinControl::ControlWndProc(msg, wParam, lParam);
    // Tab is never part of a shortcut: Ctrl+Tab stays the dialog's, to turn the page.
    if (msg == WM_GETDLGCODE && wParam != VK_TAB &&
        (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0))
        r |= DLGC_WANTALLKEYS;
    // Once the keys are let go, the system's control shows what the editor holds again: it
    // drops its shortcut as a modifier goes down, and shows "None" when it comes up.
    if (keyUp && hwnd_ && !HeldModifiers() &&
        SendMessageA(hwnd_, HKM_GETHOTKEY, 0, 0) != ShortCutToHotKeyValue(hotKey_))
        Show();
    if (msg == WM_KILLFOCUS && hwnd_) {
        // The release of a modifier that left with the focus (Shift+Tab, Ctrl+Tab) goes to
        // the next control: the system's control would count it as held, and add it to
        // the next key typed here.
        const LPARAM release = static_cast<LPARAM>(0xC0000001u);  // transition and previous state: up
        for (WPARAM vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) DefaultWndProc(WM_KEYUP, vk, release);
        // Left with only a modifier shown: it shows the shortcut it holds again.
        if (SendMessageA(hwnd_, HKM_GETHOTKEY, 0, 0) != ShortCutToHotKeyValue(hotKey_)) Show();
    }
    return r;
}

// ---- TComboBox

namespace {
// The drop-down list's height, added to the visible height of every combo box window.
const int kDropDownHeight = 200;
}

TComboBox::TComboBox(TWinControl* parent, const std::string& name) : TWinControl(parent, name) {
    tabStop_ = true;
}

// Replacing the items also clears the selection.
void TComboBox::SetItems(const TStringList& items) {
    items_ = items;
    itemIndex_ = -1;
    PushValues();
}

// Appends one item without touching the selection.
void TComboBox::AddItem(const std::string& text) {
    items_.Add(text);
    if (hwnd_) SendMessageA(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TComboBox::Clear() { SetItems(TStringList()); }

// An index below -1 or past the last item becomes -1, meaning no selection; CB_SETCURSEL with -1
// clears the selection in the window.
void TComboBox::SetItemIndex(int index) {
    if (index < -1 || index >= items_.Count()) index = -1;
    itemIndex_ = index;
    if (hwnd_) SendMessageA(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The selected item's string, or empty when nothing is selected.
std::string TComboBox::Text() const {
    return itemIndex_ >= 0 && itemIndex_ < items_.Count() ? items_[itemIndex_] : std::string();
}

// The framework keeps the visible height, but the window is given kDropDownHeight more, because a
// drop-down combo's window height sets how far its list opens.
void TComboBox::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, left, top, width, height + kDropDownHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TComboBox::CreateWindowHandle(HWND parentWindow) {
    // height_ is raised only for the duration of the call, so CreateChild makes the window with
    // room for the list while the framework keeps the visible height.
    int saved = height_;
    height_ += kDropDownHeight;
    HWND h = CreateChild(parentWindow, "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 0, "");
    height_ = saved;
    // The list that drops down is a window of the desktop, closed with the others.
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (h && GetComboBoxInfo(h, &info)) KeepThroughOutsideClose(info.hwndList);
    return h;
}

// The items are loaded again in order, and the stored index is selected.
void TComboBox::PushValues() {
    if (!hwnd_) return;
    SendMessageA(hwnd_, CB_RESETCONTENT, 0, 0);
    for (const std::string& s : items_.Lines())
        SendMessageA(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    SendMessageA(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TComboBox::CommandNotify(WORD code) {
    if (code != CBN_SELCHANGE) return;
    // CB_GETCURSEL gives -1 (CB_ERR) when nothing is selected, which matches the -1 used for no
    // selection.
    itemIndex_ = static_cast<int>(SendMessageA(hwnd_, CB_GETCURSEL, 0, 0));
    if (OnChange) OnChange(this);
}
