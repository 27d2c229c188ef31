/*
 * A list box whose rows each carry a check box state, drawn by the control itself. The rows_
 * vector holds every row's text and state and is what drawing, hit testing and the accessors read.
 * The system list box only mirrors the strings: PushValues fills it when the window is created,
 * and AddItem and Clear keep it in step while the window exists. A click in the check column, a
 * space key or ClickCheck toggles a row's state and fires OnClickCheck. A selection change
 * reported by the list box updates itemIndex_ and fires OnClick.
 */
#include "platform/Controls.h"

#include <windowsx.h>
#include <algorithm>

TCheckListBox::TCheckListBox(TWinControl* parent, const std::string& name)
    : TWinControl(parent, name) {
    // Set before any window exists, so CreateChild gives the list box WS_TABSTOP.
    tabStop_ = true;
}

// The row is stored even without a window. The list box is created without LBS_SORT, so its order
// matches rows_, and the returned index is the new last row (the third item added returns 2).
int TCheckListBox::AddItem(const std::string& text, bool checked) {
    rows_.push_back(Row{text, checked ? cbChecked : cbUnchecked});
    if (hwnd_) SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return Count() - 1;
}

void TCheckListBox::Clear() {
    rows_.clear();
    // No row is left to select, so the selection returns to -1.
    itemIndex_ = -1;
    if (hwnd_) SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
}

// An index out of range gets a reference to a static empty string, so callers can hold the result
// as a reference.
const std::string& TCheckListBox::ItemText(int index) const {
    static const std::string empty;
    return index >= 0 && index < Count() ? rows_[static_cast<size_t>(index)].text : empty;
}

TStringList TCheckListBox::Items() const {
    TStringList list;
    for (const Row& r : rows_) list.Add(r.text);
    return list;
}

bool TCheckListBox::Checked(int index) const { return State(index) == cbChecked; }

void TCheckListBox::SetChecked(int index, bool checked) {
    SetState(index, checked ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckListBox::State(int index) const {
    // An index out of range reads as cbUnchecked, so Checked() is false for it.
    return index >= 0 && index < Count() ? rows_[static_cast<size_t>(index)].state : cbUnchecked;
}

// Only the row's own rectangle is repainted. Without a window the state is just stored, and
// DrawItem reads it once the rows are drawn.
void TCheckListBox::SetState(int index, TCheckBoxState state) {
    if (index < 0 || index >= Count()) return;
    rows_[static_cast<size_t>(index)].state = state;
    if (hwnd_) {
        RECT r;
        if (SendMessageA(hwnd_, LB_GETITEMRECT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&r)) != LB_ERR)
            InvalidateRect(hwnd_, &r, TRUE);
    }
}

void TCheckListBox::SetItemIndex(int index) {
    // Any index out of range, such as -2 or Count(), becomes -1. LB_SETCURSEL with -1 clears the
    // list box's selection.
    if (index < -1 || index >= Count()) index = -1;
    itemIndex_ = index;
    if (hwnd_) SendMessageA(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TCheckListBox::ClickCheck(int index) {
    if (index < 0 || index >= Count()) return;
    // A checked row becomes unchecked; an unchecked or grayed row becomes checked. OnClickCheck
    // runs after the new state is stored.
    SetState(index, State(index) == cbChecked ? cbUnchecked : cbChecked);
    if (OnClickCheck) OnClickCheck(this);
}

// The width of the check column, shared by DrawItem and RowAt so that drawing and hit testing
// agree. The font height is taken as an absolute value: a height of -12 gives max(16, 16) = 16,
// and -15 gives 19.
int TCheckListBox::CheckWidth() const {
    int h = Font().Height();
    h = h < 0 ? -h : h;
    return std::max(16, h + 4);
}

int TCheckListBox::RowAt(int x, int y, bool* onBox) const {
    if (onBox) *onBox = false;
    if (!hwnd_) return -1;
    // LB_ITEMFROMPOINT puts the nearest row in the low word and sets the high word when the point
    // lies outside every row. Only a real hit sets *onBox.
    LRESULT r = SendMessageA(hwnd_, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
    if (HIWORD(r) != 0) return -1;  // outside every row
    int row = static_cast<int>(LOWORD(r));
    if (row < 0 || row >= Count()) return -1;
    if (onBox) *onBox = x >= 0 && x < CheckWidth();
    return row;
}

HWND TCheckListBox::CreateWindowHandle(HWND parentWindow) {
    // The owner-draw style makes the parent receive WM_MEASUREITEM and WM_DRAWITEM, which
    // CommonMessage routes back here. LBS_NOTIFY makes the list box report LBN_SELCHANGE to
    // CommandNotify.
    return CreateChild(parentWindow, "LISTBOX",
                       LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                           WS_VSCROLL,
                       WS_EX_CLIENTEDGE, "");
}

// Runs after the window is created and refills it from rows_, restoring the selection kept in
// itemIndex_.
void TCheckListBox::PushValues() {
    SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
    for (const Row& r : rows_)
        SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.text.c_str()));
    SendMessageA(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TCheckListBox::CommandNotify(WORD code) {
    if (code != LBN_SELCHANGE) return;
    // The list box owns the selection while the user acts, so the index is read back from it.
    itemIndex_ = static_cast<int>(SendMessageA(hwnd_, LB_GETCURSEL, 0, 0));
    if (OnClick) OnClick(this);
}

bool TCheckListBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
    // A screen DC is used because this can run while the window is still being created, before the
    // list box can be drawn into.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // A fixed owner-draw list measures once, so every row is the text height plus 2 pixels, and
    // never less than 16.
    mis->itemHeight = static_cast<UINT>(std::max<LONG>(16, tm.tmHeight + 2));
    return true;
}

bool TCheckListBox::DrawItem(DRAWITEMSTRUCT* dis) {
    // An itemID of -1 means there is no row to draw, which happens in an empty list.
    if (dis->itemID == static_cast<UINT>(-1)) return true;
    int row = static_cast<int>(dis->itemID);
    HDC dc = dis->hDC;
    RECT r = dis->rcItem;
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    // The box is at most 13 pixels and shrinks in short rows. It is centred vertically: in an
    // 18-pixel row, top + (18 - 13) / 2 = top + 2.
    int box = std::min(13, static_cast<int>(r.bottom - r.top) - 2);
    RECT check{r.left + 2, r.top + (r.bottom - r.top - box) / 2, 0, 0};
    check.right = check.left + box;
    check.bottom = check.top + box;
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    TCheckBoxState s = State(row);
    if (s == cbChecked) state |= DFCS_CHECKED;
    // A grayed row is drawn checked but inactive.
    if (s == cbGrayed) state |= DFCS_CHECKED | DFCS_INACTIVE;
    if (!enabled_) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &check, DFC_BUTTON, state);
    RECT text = r;
    // The highlight starts after the check column, so a selected row never covers its box.
    text.left += CheckWidth();
    FillRect(dc, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(!enabled_ ? COLOR_GRAYTEXT
                                 : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    text.left += 2;
    const std::string& t = ItemText(row);
    DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    if (dis->itemState & ODS_FOCUS) {
        // The focus rectangle takes back the 2-pixel text margin so that it frames the whole text
        // area.
        text.left -= 2;
        DrawFocusRect(dc, &text);
    }
    return true;
}

LRESULT TCheckListBox::ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        bool onBox = false;
        // The row is found before default handling, and the toggle comes after it, so the
        // selection moves first. A double click on the box toggles the row again.
        int row = RowAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), &onBox);
        LRESULT r = TWinControl::ControlWndProc(msg, wParam, lParam);
        if (row >= 0 && onBox && enabled_) ClickCheck(row);
        return r;
    }
    case WM_RBUTTONDOWN: {
        // The row under the mouse becomes the one the context menu acts on.
        int row = RowAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), nullptr);
        if (row >= 0 && row != itemIndex_) {
            SetItemIndex(row);
            // OnClick fires only when the selection actually changed.
            if (OnClick) OnClick(this);
        }
        return TWinControl::ControlWndProc(msg, wParam, lParam);
    }
    case WM_CHAR:
        if (wParam == ' ') {
            char key = ' ';
            // A key-press handler can consume the space. Otherwise the selected row toggles, and
            // returning 0 keeps the list box from seeing the space.
            if (DoKeyPress(key)) return 0;
            if (itemIndex_ >= 0) ClickCheck(itemIndex_);
            return 0;
        }
        break;
    default:
        break;
    }
    return TWinControl::ControlWndProc(msg, wParam, lParam);
}
