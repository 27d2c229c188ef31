/*
 * Window-backed controls. Each TWinControl keeps its bounds, visibility, font, colour, hint and
 * anchors in fields, and creates its system window only when HandleNeeded is called. HandleNeeded
 * creates the parent first, calls the virtual CreateWindowHandle, and links the object to the
 * window through a property and a subclass. It then pushes the font, values and hint, and creates
 * the child windows. Messages reach ControlWndProc through SubclassProc under Application.Guard.
 * CommonMessage routes notifications a parent receives (command, notify, owner draw, colour) back
 * to the child control they concern, and turns mouse and key messages into events. DestroyHandle
 * pulls values back before the window goes.
 */
#include "platform/Controls.h"

#include <commctrl.h>
#include <windowsx.h>
#include <algorithm>
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

namespace {

// The window property under which each control's window stores its TWinControl pointer; FromHandle
// reads it back.
const char kControlProp[] = "OrvaneControl";
// Child window IDs count up from 1000, one per created window, and are never reused.
// WM_MEASUREITEM finds its control by this ID.
int g_nextId = 1000;
// The control whose window is being created: WM_MEASUREITEM arrives before it is attached.
TWinControl* g_creating = nullptr;

// Registers the common controls' window classes (loading their library) once, before the
// first control's window: a program that never shows a control never loads it.
void NeedCommonControls() {
    // A function-local static runs its initialiser only once, so the library is set up on the
    // first call. A failure is not retried.
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES |
                                                  ICC_HOTKEY_CLASS | ICC_TAB_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}

const UINT_PTR kKeepSubclassId = 0x4B454550;  // "KEEP"

// Swallows WM_CLOSE, so a close sent from outside cannot destroy the window. The subclass removes
// itself at WM_NCDESTROY, the window's last message.
LRESULT CALLBACK IgnoreCloseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
    if (msg == WM_CLOSE) return 0;
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, IgnoreCloseProc, kKeepSubclassId);
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Used for each form's tooltip window, which would otherwise close on an outside WM_CLOSE.
void KeepThroughOutsideClose(HWND hwnd) {
    if (hwnd) SetWindowSubclass(hwnd, IgnoreCloseProc, kKeepSubclassId, 0);
}

// The mouse flags carry no Alt bit, so Alt is read from the keyboard state. A negative GetKeyState
// means the key is down.
TShiftState ShiftStateFromMouseFlags(WPARAM wParam) {
    TShiftState s = 0;
    if (wParam & MK_SHIFT) s |= ssShift;
    if (wParam & MK_CONTROL) s |= ssCtrl;
    if (wParam & MK_LBUTTON) s |= ssLeft;
    if (wParam & MK_RBUTTON) s |= ssRight;
    if (wParam & MK_MBUTTON) s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

TShiftState CurrentKeyShiftState() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0) s |= ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0) s |= ssRight;
    if (GetKeyState(VK_MBUTTON) < 0) s |= ssMiddle;
    return s;
}

// A control's owning component is the form at the root of its parent chain. A control without a
// parent has no owner.
static TComponent* FormOf(TWinControl* parent) {
    return parent ? static_cast<TComponent*>(parent->ParentForm()) : nullptr;
}

TWinControl::TWinControl(TWinControl* parent, const std::string& name)
    : TComponent(FormOf(parent), name), parent_(parent) {
    if (parent_) parent_->children_.push_back(this);
}

// The window goes first. Then the control unlinks itself from its parent, and its children's
// parent_ is cleared so that none of them reaches back to this object.
TWinControl::~TWinControl() {
    DestroyHandle();
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    for (TWinControl* c : children_) c->parent_ = nullptr;
    if (brush_) DeleteObject(brush_);
}

// Walks up to the root of the parent chain and returns it only when it is a TForm; otherwise
// nullptr.
TForm* TWinControl::ParentForm() const {
    const TWinControl* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<TForm*>(const_cast<TWinControl*>(c));
}

int TWinControl::ClientWidth() const { return width_; }
int TWinControl::ClientHeight() const { return height_; }

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes clamp to 0. Anchor distances are recorded on every outside move but not
    // during a realign, so a realign keeps the distances it is applying. Children realign only
    // when the size changed.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (!inRealign_) RecordAnchorDistances();
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, left, top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    if (resized) RealignChildren();
}

void TWinControl::SetAnchors(TAnchors anchors) {
    anchors_ = anchors;
    RecordAnchorDistances();
}

// The gaps to the parent's right and bottom edges. For example, a parent 400 wide with left 300
// and width 80 gives anchorRight_ = 20.
void TWinControl::RecordAnchorDistances() {
    if (!parent_) return;
    anchorRight_ = parent_->ClientWidth() - (left_ + width_);
    anchorBottom_ = parent_->ClientHeight() - (top_ + height_);
    anchorsRecorded_ = true;
}

// Only children whose distances were recorded and that are anchored right or bottom move. Anchored
// both left and right, a child stretches: if the parent grows to 500, a child at left 10 with a
// gap of 20 gets width 470. Anchored right only, the child slides. Sizes below 0 become 0.
void TWinControl::RealignChildren() {
    int pw = ClientWidth(), ph = ClientHeight();
    for (TWinControl* c : children_) {
        if (!c->anchorsRecorded_) continue;
        TAnchors a = c->anchors_;
        if (!(a & (akRight | akBottom))) continue;
        int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
        if (a & akRight) {
            if (a & akLeft) w = pw - c->anchorRight_ - l;
            else l = pw - c->anchorRight_ - w;
        }
        if (a & akBottom) {
            if (a & akTop) h = ph - c->anchorBottom_ - t;
            else t = ph - c->anchorBottom_ - h;
        }
        // inRealign_ keeps the child's SetBounds from recording new distances, so a parent shrunk
        // to nothing and grown again restores the child.
        c->inRealign_ = true;
        c->SetBounds(l, t, (std::max)(w, 0), (std::max)(h, 0));
        c->inRealign_ = false;
    }
}

void TWinControl::UpdateBoundsFromWindow() {
    // A minimized window's rectangle is not its real bounds, so it is skipped. A child's screen
    // rectangle is mapped into its parent's client coordinates; a top-level window keeps screen
    // coordinates.
    if (!hwnd_ || IsIconic(hwnd_)) return;
    RECT r;
    GetWindowRect(hwnd_, &r);
    HWND parentWindow = GetParent(hwnd_);
    if (parentWindow && (GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, parentWindow, reinterpret_cast<POINT*>(&r), 2);
    int w = r.right - r.left, h = r.bottom - r.top;
    bool resized = w != width_ || h != height_;
    left_ = r.left;
    top_ = r.top;
    width_ = w;
    height_ = h;
    if (resized) RealignChildren();
}

void TWinControl::SetVisible(bool visible) {
    visible_ = visible;
    // SW_SHOWNA shows the window without activating it.
    if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (hwnd_) EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

void TWinControl::SetTabStop(bool tabStop) {
    tabStop_ = tabStop;
    if (hwnd_) {
        // The style bit is edited on the live window, so a change made after creation takes effect
        // too.
        LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
        SetWindowLongA(hwnd_, GWL_STYLE, tabStop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
    }
}

const TFont& TWinControl::Font() const {
    // A control that follows its parent's font resolves it up the chain to the first control with
    // a font of its own.
    if (parentFont_ && parent_) return parent_->Font();
    return font_;
}

// Setting a font stops following the parent. Children that still follow this control get the new
// font through ApplyFontTree.
void TWinControl::SetFont(const TFont& font) {
    font_ = font;
    parentFont_ = false;
    ApplyFontTree();
}

void TWinControl::ApplyFontToWindow() {
    if (hwnd_) SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
}

void TWinControl::ApplyFontTree() {
    ApplyFontToWindow();
    // The recursion skips any child with a font of its own, and with it that child's whole
    // subtree.
    for (TWinControl* child : children_)
        if (child->parentFont_) child->ApplyFontTree();
}

void TWinControl::SetColor(TColor color) {
    color_ = color;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

namespace {

// One tooltip window per form, kept as a property of the form's window (owned by it, so it
// goes with it).
HWND FormTooltip(TWinControl* control) {
    TForm* form = control->ParentForm();
    // The tooltip is kept as the form window's "OrvaneTips" property and created once. Because the
    // form owns it, it goes when the form's window goes. A maximum width of 400 makes long hints
    // wrap.
    if (!form || !form->Handle()) return nullptr;
    HWND tip = static_cast<HWND>(GetPropA(form->Handle(), "OrvaneTips"));
    if (!tip) {
        NeedCommonControls();
        tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form->Handle(), nullptr,
                              GetModuleHandleA(nullptr), nullptr);
        if (!tip) return nullptr;
        KeepThroughOutsideClose(tip);
        SetPropA(form->Handle(), "OrvaneTips", tip);
        SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    return tip;
}

void RegisterHint(TWinControl* control, const std::string& hint) {
    HWND hwnd = control->Handle();
    TForm* form = control->ParentForm();
    // The form itself gets no hint. A tool is identified by the control's window, and TTF_SUBCLASS
    // lets the tooltip watch that window's mouse messages.
    if (!hwnd || !form || form == control) return;
    HWND tip = FormTooltip(control);
    if (!tip) return;
    TOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = form->Handle();
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    // The old tool is deleted first, so a new hint replaces it and an empty hint only removes it.
    SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    if (hint.empty()) return;
    ti.lpszText = const_cast<char*>(hint.c_str());
    SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

}  // namespace

void TWinControl::SetHint(const std::string& hint) {
    hint_ = hint;
    // Without a window the hint is only stored; HandleNeeded registers it once the window exists.
    if (hwnd_) RegisterHint(this, hint_);
}

HBRUSH TWinControl::BackgroundBrush() {
    // nullptr means the default or no colour, so system colours apply. The brush is cached,
    // recreated only when the colour changes, and deleted in the destructor.
    if (color_ == clDefault || color_ == clNone) return nullptr;
    if (!brush_ || brushColor_ != color_) {
        if (brush_) DeleteObject(brush_);
        brush_ = CreateSolidBrush(ColorToRGB(color_));
        brushColor_ = color_;
    }
    return brush_;
}

TWinControl* TWinControl::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    // Gives nullptr for any window that carries no control property.
    return static_cast<TWinControl*>(GetPropA(hwnd, kControlProp));
}

void TWinControl::HandleNeeded() {
    // The parent's window comes first. A form with controls still pending creates all of them in
    // order instead of this one alone.
    if (hwnd_) return;
    HWND parentWindow = nullptr;
    if (parent_) {
        parent_->HandleNeeded();
        if (hwnd_) return;  // the parent's creation created this one too
        // A form that makes its controls on demand makes them all now, in their order.
        TForm* form = ParentForm();
        if (form && form->ControlsPending()) {
            form->CreateControls();
            return;
        }
        parentWindow = parent_->Handle();
        if (!parentWindow) return;
    }
    // The previous value is restored afterwards, so a creation nested inside another leaves the
    // outer control still marked for WM_MEASUREITEM.
    TWinControl* previous = g_creating;
    g_creating = this;
    HWND h = CreateWindowHandle(parentWindow);
    g_creating = previous;
    if (!h) return;
    // A CreateWindowHandle override may have set hwnd_ already, so it is kept. Only a control with
    // a parent is attached and subclassed here.
    if (!hwnd_) hwnd_ = h;
    if (parent_) AttachToWindow(hwnd_);
    ApplyFontToWindow();
    PushValues();
    if (!hint_.empty()) RegisterHint(this, hint_);
    // Children are created only after this window is fully set up. A copy of the list is iterated,
    // so a creation that changes children_ does not disturb the loop.
    if (MakesChildWindows())
        for (TWinControl* c : std::vector<TWinControl*>(children_)) c->HandleNeeded();
    HandleCreated();
}

void TWinControl::DestroyHandle() {
    if (!hwnd_) return;
    // Children go first. PullValues reads state back while the window still exists, and detaching
    // before DestroyWindow keeps the destruction messages away from this object.
    for (TWinControl* c : children_) c->DestroyHandle();
    PullValues();
    HWND h = hwnd_;
    DetachFromWindow();
    DestroyWindow(h);
    hwnd_ = nullptr;
}

LRESULT TWinControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    return hwnd_ ? SendMessageA(hwnd_, msg, wParam, lParam) : 0;
}

void TWinControl::SetFocus() {
    if (hwnd_) ::SetFocus(hwnd_);
}

bool TWinControl::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

HWND TWinControl::CreateWindowHandle(HWND parentWindow) {
    return CreateChild(parentWindow, "STATIC", 0, 0, "");
}

// Visibility, enablement and tab stop come from the fields, so a window created late matches
// settings made earlier. WS_EX_NOPARENTNOTIFY spares the parent WM_PARENTNOTIFY.
HWND TWinControl::CreateChild(HWND parentWindow, const char* className, DWORD style,
                              DWORD exStyle, const std::string& text) {
    NeedCommonControls();
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (visible_) style |= WS_VISIBLE;
    if (!enabled_) style |= WS_DISABLED;
    if (tabStop_) style |= WS_TABSTOP;
    int id = g_nextId++;
    return CreateWindowExA(exStyle | WS_EX_NOPARENTNOTIFY, className, text.c_str(), style, left_,
                           top_, width_, height_, parentWindow,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

void TWinControl::AttachToWindow(HWND hwnd) {
    SetPropA(hwnd, kControlProp, this);
    // A control without a parent gets only the property, not the subclass.
    if (parent_) {
        SetWindowSubclass(hwnd, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
        subclassed_ = true;
    }
}

void TWinControl::DetachFromWindow() {
    if (!hwnd_) return;
    if (subclassed_) {
        RemoveWindowSubclass(hwnd_, SubclassProc, 1);
        subclassed_ = false;
    }
    RemovePropA(hwnd_, kControlProp);
}

LRESULT CALLBACK TWinControl::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR ref) {
    auto* self = reinterpret_cast<TWinControl*>(ref);
    // WM_NCDESTROY is the window's last message. Clearing hwnd_ tells the object its window is
    // gone, for instance when a parent's destruction takes its children with it.
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, SubclassProc, 1);
        RemovePropA(hwnd, kControlProp);
        self->subclassed_ = false;
        self->hwnd_ = nullptr;
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }
    LRESULT result = 0;
    bool done = false;
    Application.Guard([&] {
        result = self->ControlWndProc(msg, wParam, lParam);
        done = true;
    });
    // A handler that threw has been reported by Guard, and the message is answered with 0.
    if (!done) result = 0;
    return result;
}

LRESULT TWinControl::DefaultWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(hwnd_, msg, wParam, lParam);
}

// Shared handling first; what it leaves goes to the next procedure in the subclass chain.
LRESULT TWinControl::ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (CommonMessage(msg, wParam, lParam, result)) return result;
    return DefaultWndProc(msg, wParam, lParam);
}

bool TWinControl::DoKeyDown(WORD& key) {
    TShiftState shift = CurrentKeyShiftState();
    TForm* form = ParentForm();
    // With KeyPreview on, the form's OnKeyDown sees the key first. Setting the key to 0 consumes
    // it, and the control's own handler is then skipped.
    if (form && form != this && form->KeyPreview() && form->OnKeyDown) {
        form->OnKeyDown(form, key, shift);
        if (!key) return true;
    }
    if (OnKeyDown) {
        OnKeyDown(this, key, shift);
        if (!key) return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(char& key) {
    TForm* form = ParentForm();
    // Tab moved the focus on key down; as a dialog key it is no typed character.
    if (key == '\t' && form && form != this) return true;
    if (form && form != this && form->KeyPreview() && form->OnKeyPress) {
        form->OnKeyPress(form, key);
        if (!key) return true;
    }
    if (OnKeyPress) {
        OnKeyPress(this, key);
        if (!key) return true;
    }
    return false;
}

bool TWinControl::CommonMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    // A notification from a child carries the child's window in lParam and is handed to that
    // child's CommandNotify. Menu and accelerator commands have no lParam and fall through.
    case WM_COMMAND:
        if (lParam) {
            if (TWinControl* c = FromHandle(reinterpret_cast<HWND>(lParam))) {
                if (c != this) {
                    c->CommandNotify(HIWORD(wParam));
                    result = 0;
                    return true;
                }
            }
        }
        return false;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        TWinControl* c = hdr ? FromHandle(hdr->hwndFrom) : nullptr;
        if (c && c != this) {
            result = c->NotifyNotify(hdr);
            return true;
        }
        return false;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // Menu items are drawn elsewhere, so they are left alone.
        TWinControl* c = dis && dis->CtlType != ODT_MENU ? FromHandle(dis->hwndItem) : nullptr;
        if (c && c->DrawItem(dis)) {
            result = TRUE;
            return true;
        }
        return false;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!mis || mis->CtlType == ODT_MENU) return false;
        TWinControl* c = FromHandle(GetDlgItem(hwnd_, static_cast<int>(mis->CtlID)));
        // A list box sends WM_MEASUREITEM inside its own creation, before its property is set, so
        // the control being created is used instead.
        if (!c) c = g_creating;
        if (c && c != this && c->MeasureItem(mis)) {
            result = TRUE;
            return true;
        }
        return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        TWinControl* c = FromHandle(reinterpret_cast<HWND>(lParam));
        if (!c) return false;
        HDC dc = reinterpret_cast<HDC>(wParam);
        TColor text = c->Font().Color();
        HBRUSH brush = c->BackgroundBrush();
        TColor back = c->color_;
        // Only static-class controls fall back to the parent's brush.
        if (!brush && c->parent_ && msg == WM_CTLCOLORSTATIC) {
            // Static text and check boxes show their parent's colour when they have none.
            brush = c->parent_->BackgroundBrush();
            back = c->parent_->color_;
        }
        // Default text colour and no brush: the system colours apply unchanged.
        if (text == clWindowText && !brush) return false;
        result = DefaultWndProc(msg, wParam, lParam);
        SetTextColor(dc, ColorToRGB(text));
        if (brush) {
            SetBkColor(dc, ColorToRGB(back));
            result = reinterpret_cast<LRESULT>(brush);
        }
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        // Mouse events only observe: false is returned, so the default handling (focus, selection)
        // still runs. A double click adds ssDouble.
        if (OnMouseDown) {
            TMouseButton b = (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK) ? mbRight
                             : msg == WM_MBUTTONDOWN ? mbMiddle : mbLeft;
            TShiftState s = ShiftStateFromMouseFlags(wParam);
            if (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK) s |= ssDouble;
            OnMouseDown(this, b, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        }
        return false;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (OnMouseUp) {
            TMouseButton b = msg == WM_RBUTTONUP ? mbRight : msg == WM_MBUTTONUP ? mbMiddle : mbLeft;
            OnMouseUp(this, b, ShiftStateFromMouseFlags(wParam), GET_X_LPARAM(lParam),
                      GET_Y_LPARAM(lParam));
        }
        return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        if (KeyDownMessage(msg, wParam, lParam)) {
            result = 0;
            return true;
        }
        return false;
    }
    case WM_CHAR: {
        char key = static_cast<char>(wParam);
        if (DoKeyPress(key)) {
            result = 0;
            return true;
        }
        // A handler that changed the key without consuming it passes the new character to the
        // default handling instead of the original one.
        if (static_cast<WPARAM>(static_cast<unsigned char>(key)) != wParam) {
            result = DefaultWndProc(msg, static_cast<unsigned char>(key), lParam);
            return true;
        }
        return false;
    }
    case WM_SETFOCUS:
        // The default runs first, so the focus is in place before OnEnter.
        result = DefaultWndProc(msg, wParam, lParam);
        if (OnEnter) OnEnter(this);
        return true;
    case WM_CONTEXTMENU:
        // Only when the message concerns this window itself, not one passed up from a child. A
        // menu opened from the keyboard reports -1,-1, so the menu is placed 4 pixels inside the
        // window's top-left corner.
        if (popupMenu_ && reinterpret_cast<HWND>(wParam) == hwnd_) {
            int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            if (x == -1 && y == -1) {
                RECT r;
                GetWindowRect(hwnd_, &r);
                x = r.left + 4;
                y = r.top + 4;
            }
            popupMenu_->SetPopupComponent(this);
            TForm* form = ParentForm();
            popupMenu_->Popup(x, y, form ? form->Handle() : nullptr);
            result = 0;
            return true;
        }
        return false;
    case WM_SETCURSOR:
        // Only over this window's client area; any cursor other than the hand or the I-beam shows
        // the arrow.
        if (cursor_ != crDefault && reinterpret_cast<HWND>(wParam) == hwnd_ &&
            LOWORD(lParam) == HTCLIENT) {
            const char* id = cursor_ == crHandPoint ? IDC_HAND : cursor_ == crIBeam ? IDC_IBEAM
                                                                                   : IDC_ARROW;
            ::SetCursor(LoadCursor(nullptr, id));
            result = TRUE;
            return true;
        }
        return false;
    case WM_WINDOWPOSCHANGED:
        // After the system moved or resized the window, the fields are updated to match it and the
        // children are realigned.
        result = DefaultWndProc(msg, wParam, lParam);
        UpdateBoundsFromWindow();
        return true;
    default:
        return false;
    }
}
