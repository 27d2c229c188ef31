// The keyboard of a dialog for every form: Tab order, arrows in radio groups, the default
// and cancel buttons, and access keys. Run from the message loop before translation, the
// way the system's dialog manager runs for its own dialogs.
#include "platform/Controls.h"

#include <algorithm>
#include <cctype>
#include "platform/Forms.h"

namespace {

// The window whose key-down events already ran in DialogMessage: it gets the key without
// running them again.
HWND g_keyDownDone = nullptr;

// The object of the window, or of the nearest parent window that has one (a radio
// button's group, the check box of a check group box).
TWinControl* OwningControl(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h))
        if (TWinControl* c = TWinControl::FromHandle(h)) return c;
    return nullptr;
}

// The control's answer for this very key, as the system's dialog manager asks it: a
// control may want one key and leave another to the dialog.
LRESULT DialogCode(const MSG& msg) {
    return SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam,
                        reinterpret_cast<LPARAM>(const_cast<MSG*>(&msg)));
}

// The page control whose pages Ctrl+Tab turns: the one the focus is in, else the form's
// first one on screen.
TPageControl* PageControlFor(TWinControl* focus, TWinControl* top) {
    for (TWinControl* c = focus; c; c = c->Parent())
        if (auto* pages = dynamic_cast<TPageControl*>(c)) return pages;
    if (!top->Reachable()) return nullptr;
    if (auto* pages = dynamic_cast<TPageControl*>(top)) return pages;
    for (TWinControl* c : top->Controls())
        if (TPageControl* pages = PageControlFor(nullptr, c)) return pages;
    return nullptr;
}

// "&x" marks x; "&&" is a plain ampersand.
bool CaptionMarks(const std::string& caption, char ch) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::toupper(static_cast<unsigned char>(caption[i + 1])) ==
               std::toupper(static_cast<unsigned char>(ch));
    }
    return false;
}

// Children in reading order: rows top to bottom (a control whose top is above the lowest
// bottom of the row so far joins it), left to right in a row.
std::vector<TWinControl*> ReadingOrder(std::vector<TWinControl*> controls) {
    std::stable_sort(controls.begin(), controls.end(),
                     [](TWinControl* a, TWinControl* b) { return a->Top() < b->Top(); });
    std::vector<TWinControl*> out;
    size_t rowStart = 0;
    int rowBottom = 0;
    auto flushRow = [&](size_t end) {
        std::stable_sort(controls.begin() + static_cast<std::ptrdiff_t>(rowStart),
                         controls.begin() + static_cast<std::ptrdiff_t>(end),
                         [](TWinControl* a, TWinControl* b) { return a->Left() < b->Left(); });
        out.insert(out.end(), controls.begin() + static_cast<std::ptrdiff_t>(rowStart),
                   controls.begin() + static_cast<std::ptrdiff_t>(end));
        rowStart = end;
    };
    for (size_t i = 0; i < controls.size(); ++i) {
        TWinControl* c = controls[i];
        if (i > rowStart && c->Top() >= rowBottom) flushRow(i);
        if (i == rowStart) rowBottom = c->Top() + c->Height();
        else rowBottom = (std::max)(rowBottom, c->Top() + c->Height());
    }
    flushRow(controls.size());
    return out;
}

template <class Pred>
TButton* FindButton(TWinControl* control, Pred pred) {
    if (!control->Reachable()) return nullptr;
    if (auto* b = dynamic_cast<TButton*>(control))
        if (pred(*b)) return b;
    for (TWinControl* c : control->Controls())
        if (TButton* b = FindButton(c, pred)) return b;
    return nullptr;
}

}  // namespace

bool TWinControl::Reachable() const {
    return hwnd_ && IsWindowVisible(hwnd_) && IsWindowEnabled(hwnd_);
}

bool TWinControl::DialogMessage(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSCHAR) return false;
    if (!TForm::FromFormHandle(GetAncestor(msg.hwnd, GA_ROOT))) return false;
    TWinControl* control = OwningControl(msg.hwnd);
    if (!control) return false;
    if (msg.message == WM_SYSCHAR) {
        if (DialogCode(msg) & DLGC_WANTMESSAGE) return false;
        TForm* form = control->ParentForm();
        return form && static_cast<TWinControl*>(form)->DialogChar(static_cast<char>(msg.wParam));
    }
    WORD key = static_cast<WORD>(msg.wParam);
    switch (key) {
    case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        break;
    default:
        return false;
    }
    if (control->DoKeyDown(key)) return true;
    if (control->DialogKey(msg)) return true;
    g_keyDownDone = msg.hwnd;
    return false;
}

void TWinControl::DialogMessageDispatched() { g_keyDownDone = nullptr; }

bool TWinControl::KeyDownMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN && hwnd_ && hwnd_ == g_keyDownDone) {
        g_keyDownDone = nullptr;
        return false;
    }
    WORD key = static_cast<WORD>(wParam);
    if (DoKeyDown(key)) return true;
    // A key that reached the window without passing the loop (sent, or from another
    // loop): the same dialog action.
    MSG keyMsg{};
    keyMsg.hwnd = hwnd_;
    keyMsg.message = msg;
    keyMsg.wParam = key;
    keyMsg.lParam = lParam;
    return msg == WM_KEYDOWN && DialogKey(keyMsg);
}

// As the system's dialog manager: a control that wants the message gets it; Tab, the
// arrows, Enter and Esc are the dialog's unless the control asks for them.
bool TWinControl::DialogKey(const MSG& msg) {
    TForm* form = ParentForm();
    if (!form) return false;
    TWinControl* top = form;
    const HWND focus = msg.hwnd;
    const WORD key = static_cast<WORD>(msg.wParam);
    const LRESULT code = DialogCode(msg);
    if (code & DLGC_WANTMESSAGE) return false;
    const TShiftState shift = CurrentKeyShiftState();
    const bool ctrlOnly = (shift & ssCtrl) && !(shift & ssAlt);
    switch (key) {
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
        // Ctrl+Tab and Ctrl+PgDn turn to the next page, with Shift or PgUp the previous.
        if (ctrlOnly) {
            TPageControl* pages = PageControlFor(OwningControl(focus), top);
            if (!pages) return false;
            const bool forward = key == VK_TAB ? !(shift & ssShift) : key == VK_NEXT;
            pages->SelectNextPage(forward);
            return true;
        }
        if (key != VK_TAB || (shift & (ssCtrl | ssAlt)) || (code & DLGC_WANTTAB)) return false;
        top->SelectNextTabStop(focus, !(shift & ssShift));
        return true;
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        return !(shift & (ssCtrl | ssAlt)) && !(code & DLGC_WANTARROWS) && ArrowKey(focus, key);
    case VK_RETURN:
    case VK_ESCAPE: {
        TButton* button = nullptr;
        if (key == VK_RETURN) {
            // A focused push button is the default one.
            button = dynamic_cast<TButton*>(FromHandle(focus));
            if (!button) button = FindButton(top, [](TButton& b) { return b.Default(); });
        } else {
            button = FindButton(top, [](TButton& b) { return b.Cancel(); });
        }
        if (!button || !button->Reachable()) return false;
        button->Click();
        return true;
    }
    default:
        return false;
    }
}

void TWinControl::AddOwnTabStops(std::vector<HWND>& out) {
    if (GetWindowLongA(hwnd_, GWL_STYLE) & WS_TABSTOP) out.push_back(hwnd_);
}

void TWinControl::CollectTabStops(std::vector<HWND>& out) {
    if (!Reachable()) return;
    AddOwnTabStops(out);
    for (TWinControl* c : ReadingOrder(children_)) c->CollectTabStops(out);
}

void TWinControl::SelectNextTabStop(HWND from, bool forward) {
    std::vector<HWND> stops;
    CollectTabStops(stops);
    if (stops.empty()) return;
    const int n = static_cast<int>(stops.size());
    auto stop = [&](int i) { return stops[static_cast<size_t>(i)]; };
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
        if (stop(i) == from) at = i;
    // A window inside a tab stop (the innermost such stop), or another item of a radio
    // group than the one that is its tab stop.
    for (int i = n - 1; i >= 0 && at < 0; --i)
        if (from && IsChild(stop(i), from)) at = i;
    for (int i = 0; i < n && at < 0; ++i)
        if (from && GetParent(from) == GetParent(stop(i)) &&
            dynamic_cast<TRadioGroup*>(FromHandle(GetParent(from))))
            at = i;
    int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    FocusTabStop(stop(next));
}

void TWinControl::FocusTabStop(HWND target) {
    ::SetFocus(target);
    // As in a dialog: an edit reached from the keyboard has its text selected.
    if (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(target, EM_SETSEL, 0, -1);
}

HWND TWinControl::FirstTabStop() {
    std::vector<HWND> stops;
    CollectTabStops(stops);
    for (size_t i = 0; i < stops.size(); ++i) {
        // A page control's tabs give way to the first control on the shown page.
        bool tabs = dynamic_cast<TPageControl*>(FromHandle(stops[i])) != nullptr;
        if (tabs && i + 1 < stops.size() && IsChild(stops[i], stops[i + 1])) continue;
        return stops[i];
    }
    return nullptr;
}

bool TWinControl::DialogChar(char ch) {
    if (!Reachable()) return false;
    for (TWinControl* c : children_)
        if (c->DialogChar(ch)) return true;
    return false;
}

bool TButton::DialogChar(char ch) {
    if (!Reachable() || !CaptionMarks(caption_, ch)) return false;
    Click();
    return true;
}

bool TCheckBox::DialogChar(char ch) {
    if (!Reachable() || !CaptionMarks(caption_, ch)) return false;
    SetFocus();
    Click();
    return true;
}

void TacCheckGroupBox::AddOwnTabStops(std::vector<HWND>& out) {
    if (check_ && IsWindowEnabled(check_)) out.push_back(check_);
}

void TRadioGroup::AddOwnTabStops(std::vector<HWND>& out) {
    HWND stop = nullptr;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!IsWindowEnabled(buttons_[i])) continue;
        if (!stop || static_cast<int>(i) == itemIndex_) stop = buttons_[i];
    }
    if (stop) out.push_back(stop);
}

bool TRadioGroup::ArrowKey(HWND focus, WORD key) {
    auto it = std::find(buttons_.begin(), buttons_.end(), focus);
    if (it == buttons_.end()) return false;
    const int n = static_cast<int>(buttons_.size());
    const int at = static_cast<int>(it - buttons_.begin());
    const bool back = key == VK_LEFT || key == VK_UP;
    for (int step = 1; step < n; ++step) {
        HWND next = buttons_[static_cast<size_t>((at + (back ? n - step : step)) % n)];
        if (!IsWindowEnabled(next)) continue;
        ::SetFocus(next);
        // As a click on it: the item is selected and OnClick runs.
        SendMessageA(next, BM_CLICK, 0, 0);
        break;
    }
    return true;
}
