/*
 * Provides top-level form windows. TForm turns its border, icon, position and constraint
 * properties into the styles and bounds of a window of its own class. That window's messages pass
 * from FormWindowProc through Application.Guard to WndProc and ControlWndProc. With
 * controlsOnDemand_, child controls and OnCreate wait until CreateControls, which every way of
 * showing calls first. ShowModal disables the thread's other windows and pumps messages until
 * modalResult_ is set and the close is allowed. Close only sets that result for a modal form;
 * otherwise it hides or minimizes the form, or ends the program.
 */
#include "platform/Forms.h"

#include <windowsx.h>
#include "platform/Application.h"
#include "platform/Menus.h"
#include "platform/Monitors.h"
#include "platform/Seams.h"
#include "platform/Timer.h"

namespace {

const char kFormClass[] = "OrvaneForm";

// The class is registered once per process. Later calls return at once, whatever proc they pass.
void RegisterFormClass(WNDPROC proc) {
    static bool done = false;
    if (done) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kFormClass;
    RegisterClassExA(&wc);
    done = true;
}

}  // namespace

// A form has no parent, starts hidden at 320 by 240 in button-face colour, and keeps its own font
// rather than a parent's.
TForm::TForm(const std::string& name) : TWinControl(nullptr, name) {
    visible_ = false;
    parentFont_ = false;
    color_ = clBtnFace;
    width_ = 320;
    height_ = 240;
}

TForm::~TForm() { DestroyHandle(); }

TForm* TForm::FromFormHandle(HWND hwnd) {
    return dynamic_cast<TForm*>(TWinControl::FromHandle(hwnd));
}

void TForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (hwnd_) SetWindowTextA(hwnd_, caption_.c_str());
}

void TForm::SetIcon(HICON icon) {
    icon_ = icon;
    if (hwnd_) {
        SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

// Example: bsSizeable with biSystemMenu and biMinimize gives WS_CLIPCHILDREN, WS_CAPTION,
// WS_THICKFRAME, WS_SYSMENU and WS_MINIMIZEBOX. bsNone never gets a system menu, and bsDialog and
// bsToolWindow never get minimize or maximize boxes.
DWORD TForm::WindowStyle() const {
    DWORD style = WS_CLIPCHILDREN;
    switch (borderStyle_) {
    case bsNone: style |= WS_POPUP; break;
    case bsSingle: style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: style |= WS_CAPTION | DS_MODALFRAME; break;
    case bsToolWindow: style |= WS_CAPTION; break;
    }
    if (borderStyle_ != bsNone && (borderIcons_ & biSystemMenu)) {
        style |= WS_SYSMENU;
        if (borderStyle_ != bsDialog && borderStyle_ != bsToolWindow) {
            if (borderIcons_ & biMinimize) style |= WS_MINIMIZEBOX;
            if (borderIcons_ & biMaximize) style |= WS_MAXIMIZEBOX;
        }
    }
    return style;
}

DWORD TForm::WindowExStyle() const {
    DWORD ex = WS_EX_CONTROLPARENT;
    if (borderStyle_ == bsDialog) ex |= WS_EX_DLGMODALFRAME;
    if (borderStyle_ == bsToolWindow) ex |= WS_EX_TOOLWINDOW;
    if (stayOnTop_) ex |= WS_EX_TOPMOST;
    // The main form on the taskbar gets WS_EX_APPWINDOW, which matches CreateWindowHandle creating
    // it without an owner.
    if (Application.MainForm() == this && Application.MainFormOnTaskBar()) ex |= WS_EX_APPWINDOW;
    return ex;
}

SIZE TForm::OuterSizeForClient(int clientWidth, int clientHeight) const {
    RECT r{0, 0, clientWidth, clientHeight};
    // No menu bar is counted. With a 0 by 0 client, the result is the frame size alone, which
    // ClientWidth and ClientHeight subtract when there is no window.
    AdjustWindowRectEx(&r, WindowStyle(), FALSE, WindowExStyle());
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The client area of the window on screen; false without a window, or while it is
// minimized (its client area is then empty): the stored size tells then.
static bool ShownClientRect(HWND hwnd, RECT& r) {
    return hwnd && !IsIconic(hwnd) && GetClientRect(hwnd, &r);
}

int TForm::ClientWidth() const {
    RECT r;
    if (ShownClientRect(hwnd_, r)) return r.right;
    return width_ - OuterSizeForClient(0, 0).cx;
}

int TForm::ClientHeight() const {
    RECT r;
    if (ShownClientRect(hwnd_, r)) return r.bottom;
    return height_ - OuterSizeForClient(0, 0).cy;
}

void TForm::SetClientSize(int width, int height) {
    // The frame comes from the current outer and client sizes. Example: width_ 320 with client
    // width 304 gives a 16-pixel frame, so SetClientSize(400, h) asks for an outer width of 416.
    int frameW = width_ - ClientWidth(), frameH = height_ - ClientHeight();
    SetBounds(left_, top_, width + frameW, height + frameH);
}

void TForm::SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
void TForm::SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }

void TForm::SetConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight) {
    minWidth_ = minWidth;
    minHeight_ = minHeight;
    maxWidth_ = maxWidth;
    maxHeight_ = maxHeight;
    // Reapplying the current bounds lets ClampSize enforce the new limits at once.
    SetBounds(left_, top_, width_, height_);
}

void TForm::ClampSize(int& width, int& height) const {
    // A limit of zero or less means no limit. The minimum is applied last, so it wins a conflict.
    // Example: max 200 and min 300 give a width of 300.
    if (maxWidth_ > 0 && width > maxWidth_) width = maxWidth_;
    if (maxHeight_ > 0 && height > maxHeight_) height = maxHeight_;
    if (minWidth_ > 0 && width < minWidth_) width = minWidth_;
    if (minHeight_ > 0 && height < minHeight_) height = minHeight_;
}

void TForm::SetBounds(int left, int top, int width, int height) {
    ClampSize(width, height);
    TWinControl::SetBounds(left, top, width, height);
    // The stored bounds are then taken from the window as it ended up.
    if (hwnd_) UpdateBoundsFromWindow();
}

// Only stored here; an existing window is not restyled. WindowStyle reads the value at window
// creation and when frame sizes are computed.
void TForm::SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
void TForm::SetBorderIcons(TBorderIcons icons) { borderIcons_ = icons; }

void TForm::SetStayOnTop(bool stayOnTop) {
    stayOnTop_ = stayOnTop;
    if (hwnd_)
        SetWindowPos(hwnd_, stayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool TForm::Centred() const { return position_ == poScreenCenter || position_ == poDesktopCenter; }

POINT TForm::CentredOrigin() const {
    ScreenRect area = PrimaryWorkArea();
    // Example: a work area at (0,0) sized 1920 by 1040 and a 320 by 240 form give an origin of
    // (800,400).
    return POINT{area.Left + (area.Width() - width_) / 2, area.Top + (area.Height() - height_) / 2};
}

// A centred form is centred on the primary work area each time it comes on screen.
void TForm::PlaceByPosition() {
    if (!Centred()) return;
    POINT origin = CentredOrigin();
    left_ = origin.x;
    top_ = origin.y;
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, left_, top_, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

HWND TForm::CreateWindowHandle(HWND) {
    RegisterFormClass(FormWindowProc);
    // The position is set before creation, so the window is created already centred.
    PlaceByPosition();
    HWND owner = (Application.MainForm() == this && Application.MainFormOnTaskBar())
                     ? nullptr
                     : Application.Handle();
    // this travels as the create parameter and is picked up at WM_NCCREATE in FormWindowProc.
    return CreateWindowExA(WindowExStyle(), kFormClass, caption_.c_str(), WindowStyle(), left_,
                           top_, width_, height_, owner, nullptr, GetModuleHandleA(nullptr), this);
}

void TForm::PushValues() {
    if (icon_) SetIcon(icon_);
    UpdateBoundsFromWindow();
}

void TForm::HandleCreated() {
    TTimer::WindowCreated(this);
    // OnCreate waits for CreateControls when controls are on demand; otherwise it runs now.
    if (controlsOnDemand_) {
        controlsPending_ = true;
        return;
    }
    if (OnCreate) OnCreate(this);
}

void TForm::CreateControls() {
    if (!hwnd_ || !controlsPending_) return;
    // The flag is cleared first, so a nested call made while children are created or OnCreate runs
    // does nothing. The loop walks a copy of children_, so the list may change meanwhile.
    controlsPending_ = false;
    for (TWinControl* c : std::vector<TWinControl*>(children_)) c->HandleNeeded();
    if (OnCreate) OnCreate(this);
}

void TForm::SetVisible(bool visible) {
    if (visible) {
        HandleNeeded();
        CreateControls();
        // Recentred only on going from hidden to shown, so a form already on screen is not moved.
        if (hwnd_ && !IsWindowVisible(hwnd_)) PlaceByPosition();
        if (hwnd_) ShowWindow(hwnd_, SW_SHOW);
        // Stays false if no window could be made.
        visible_ = hwnd_ != nullptr;
    } else {
        if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
        visible_ = false;
    }
}

void TForm::ShowNoActivate() {
    HandleNeeded();
    CreateControls();
    if (!hwnd_) return;
    if (!IsWindowVisible(hwnd_)) PlaceByPosition();
    // Same steps as SetVisible(true), but the active window stays active.
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    visible_ = true;
}

void TForm::BringToFront() {
    if (!hwnd_) return;
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Seams().SetForeground(hwnd_);
}

namespace {
// Records only the windows ShowModal itself disabled, so only those are enabled again. except is
// the modal form.
struct DisabledWindows {
    HWND except;
    std::vector<HWND> list;
};
BOOL CALLBACK DisableWindow(HWND hwnd, LPARAM data) {
    auto* d = reinterpret_cast<DisabledWindows*>(data);
    // Hidden windows and windows that are already disabled are skipped, so they keep their state
    // after the dialog.
    if (hwnd != d->except && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
        EnableWindow(hwnd, FALSE);
        d->list.push_back(hwnd);
    }
    return TRUE;
}
}  // namespace

int TForm::ShowModal() {
    // Once the program is ending no new window comes up.
    if (modal_ || Application.Ending()) return mrNone;
    HandleNeeded();
    CreateControls();
    if (!hwnd_) return mrNone;
    modal_ = true;
    // Cleared so that a result left from an earlier showing does not end this loop at once.
    modalResult_ = 0;
    // Undone however the loop ends, an escaping exception included. The window that
    // was active before gets the activation back before the dialog goes: hidden first,
    // the dialog would hand it to whatever window comes next, another program's too.
    struct ModalScope {
        TForm& form;
        DisabledWindows disabled;
        HWND previous;
        ~ModalScope() {
            // A window disabled here may have been destroyed during the loop, hence IsWindow.
            for (HWND h : disabled.list)
                if (IsWindow(h)) EnableWindow(h, TRUE);
            if (previous && previous != form.hwnd_ && IsWindow(previous) && IsWindowVisible(previous))
                SetActiveWindow(previous);
            form.Hide();
            form.modal_ = false;
        }
    } scope{*this, DisabledWindows{hwnd_, {}}, GetActiveWindow()};
    EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&scope.disabled));
    Show();
    Seams().SetForeground(hwnd_);
    for (;;) {
        // A result may already be set (by OnShow, say) before any message arrives.
        if (modalResult_ != 0) {
            // A veto from CloseQuery, or caNone from OnClose, clears the result so the loop waits
            // for the next one. Any other action ends the loop, and the scope then hides the form.
            TCloseAction action = caHide;
            if (!CloseQuery()) action = caNone;
            else if (OnClose) OnClose(this, action);
            if (action == caNone) modalResult_ = 0;
            else break;
        }
        if (!Application.HandleMessage()) {
            // The program is ending: the loop this one runs in must end as well.
            Application.HandBackQuit();
            break;
        }
    }
    return modalResult_;
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close() {
    if (modal_) {
        // A modal form keeps a result that is already set; ShowModal's loop runs CloseQuery and
        // OnClose.
        if (!modalResult_) modalResult_ = mrCancel;
        return;
    }
    // closing_ stops a nested Close, for example one called from OnClose. Reset clears the flag on
    // every return path.
    if (closing_) return;
    closing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{closing_};
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    // Closing the main form ends the program for any action other than caNone. caMinimize
    // minimizes, and any other action hides.
    if (Application.MainForm() == this) Application.Terminate();
    else if (action == caMinimize && hwnd_) ShowWindow(hwnd_, SW_MINIMIZE);
    else Hide();
}

WINDOWPLACEMENT TForm::GetPlacement() const {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    // With a window, the system's own placement is returned.
    if (hwnd_ && GetWindowPlacement(hwnd_, &wp)) return wp;
    // Normal position is in work-area coordinates, as Windows reports it. A centred form
    // that never had a window reports where it would open, not its unused bounds.
    ScreenRect area = PrimaryWorkArea();
    POINT origin = Centred() ? CentredOrigin() : POINT{left_, top_};
    wp.showCmd = SW_SHOWNORMAL;
    wp.ptMinPosition = POINT{-1, -1};
    wp.ptMaxPosition = POINT{-1, -1};
    // Example: a work area at left 0 and top 40, an origin of (800,400) and a size of 320 by 240
    // give a rect of (800,360)-(1120,600).
    wp.rcNormalPosition = RECT{origin.x - area.Left, origin.y - area.Top,
                               origin.x - area.Left + width_, origin.y - area.Top + height_};
    return wp;
}

void TForm::SetPlacement(const WINDOWPLACEMENT& placement) {
    WINDOWPLACEMENT wp = placement;
    // The copy lets length be set whatever the caller passed.
    wp.length = sizeof(wp);
    if (hwnd_) {
        SetWindowPlacement(hwnd_, &wp);
        visible_ = IsWindowVisible(hwnd_) != FALSE;
        UpdateBoundsFromWindow();
        return;
    }
    ScreenRect area = PrimaryWorkArea();
    const RECT& r = wp.rcNormalPosition;
    // Reverses GetPlacement by adding the work-area origin back; SetBounds then clamps the size.
    SetBounds(r.left + area.Left, r.top + area.Top, r.right - r.left, r.bottom - r.top);
}

LRESULT CALLBACK TForm::FormWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TForm* self = nullptr;
    // WM_NCCREATE carries the lpCreateParams given to CreateWindowExA. Messages before it find no
    // pointer in GWLP_USERDATA and go to DefWindowProcA.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        self = static_cast<TForm*>(static_cast<TWinControl*>(cs->lpCreateParams));
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        SetPropA(hwnd, "OrvaneControl", static_cast<TWinControl*>(self));
        self->SetHandle(hwnd);
    } else {
        self = reinterpret_cast<TForm*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
    // The last message for the window: the object drops its handle and flags, so it no longer
    // refers to the destroyed window.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        RemovePropA(hwnd, "OrvaneControl");
        self->SetHandle(nullptr);
        self->visible_ = false;
        self->controlsPending_ = false;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    LRESULT result = 0;
    bool done = false;
    Application.Guard([&] {
        result = self->WndProc(msg, wParam, lParam);
        done = true;
    });
    // done is set only when WndProc returned inside the guarded call; otherwise the message gets
    // default handling.
    if (!done) result = DefWindowProcA(hwnd, msg, wParam, lParam);
    return result;
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ControlWndProc(msg, wParam, lParam);
}

LRESULT TForm::DefaultWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

LRESULT TForm::ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT menuResult = 0;
    // Popup menu messages are offered first and, when taken, return their own result.
    if (TPopupMenu::MenuMessage(msg, wParam, lParam, menuResult)) return menuResult;
    switch (msg) {
    case WM_GETMINMAXINFO: {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
        // The constraints become the tracking limits for user resizing. A zero limit leaves the
        // system's value.
        if (minWidth_ > 0) mmi->ptMinTrackSize.x = minWidth_;
        if (minHeight_ > 0) mmi->ptMinTrackSize.y = minHeight_;
        if (maxWidth_ > 0) mmi->ptMaxTrackSize.x = maxWidth_;
        if (maxHeight_ > 0) mmi->ptMaxTrackSize.y = maxHeight_;
        return 0;
    }
    case WM_SHOWWINDOW:
        // However the form comes on screen (ShowWindow from outside the layer too), its
        // controls are there. (Showing through the form makes them before this message,
        // so hooks that look at it see them.)
        if (wParam) {
            CreateControls();
            lastFocus_ = nullptr;  // each showing starts at the first control
        }
        break;
    case WM_ACTIVATE:
        // With dialogFocus_, deactivation remembers the focused child, and activation restores it
        // after the default processing. If that child is gone, hidden or disabled, the first tab
        // stop takes the focus instead.
        if (dialogFocus_) {
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
                break;
            }
            LRESULT r = DefaultWndProc(msg, wParam, lParam);
            // A nonzero high word means the form is minimized, so the focus is left alone.
            if (HIWORD(wParam)) return r;  // minimized
            HWND focus = lastFocus_;
            if (!focus || !IsChild(hwnd_, focus) || !IsWindowVisible(focus) || !IsWindowEnabled(focus))
                focus = FirstTabStop();
            if (focus) FocusTabStop(focus);
            return r;
        }
        break;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_TIMER:
        if (TTimer::DispatchTimer(hwnd_, wParam)) return 0;
        break;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd_, &r);
        HBRUSH brush = BackgroundBrush();
        // Fills the whole client area with the form's brush, or with the button-face system brush
        // when there is none. Returning 1 reports the background as erased.
        FillRect(reinterpret_cast<HDC>(wParam), &r,
                 brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // Default processing runs first, then the stored bounds are refreshed. Only a change in
        // visible_ fires OnShow or OnHide, so each fires once per transition.
        LRESULT r = DefaultWndProc(msg, wParam, lParam);
        UpdateBoundsFromWindow();
        if ((pos->flags & SWP_SHOWWINDOW) && !visible_) {
            CreateControls();  // shown without WM_SHOWWINDOW (SetWindowPos)
            visible_ = true;
            // A form of the program on screen: the program is no longer minimized.
            Application.Restore();
            if (OnShow) OnShow(this);
        } else if ((pos->flags & SWP_HIDEWINDOW) && visible_) {
            visible_ = false;
            if (OnHide) OnHide(this);
        }
        return r;
    }
    default:
        break;
    }
    return TWinControl::ControlWndProc(msg, wParam, lParam);
}
