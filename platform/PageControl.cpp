/*
 * Tab sheets add themselves to their page control when they are built, and the control keeps them
 * in pages_ in insertion order along with one activePage_. The native tab control holds items only
 * for pages whose tab is visible, so every conversion between a tab index and a page counts only
 * those pages. RebuildTabs recreates all tab items after any caption or visibility change.
 * LayoutPages gives every page the same display rectangle, and ShowActivePage shows the active
 * page and hides the rest. A selection made by the user arrives through NotifyNotify, while code
 * uses SetActivePage, SelectNextPage or SetActivePageByName.
 */
#include "platform/Controls.h"

#include <commctrl.h>
#include <algorithm>

namespace {

const char kPageClass[] = "OrvanePage";

// Component names match without regard to ASCII case.
bool SameName(const std::string& a, const std::string& b) {
    // Only 'a'..'z' are folded, by subtracting 32, so "Page1" matches "PAGE1" while other bytes
    // must be equal.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
               return fold(x) == fold(y);
           });
}

void RegisterPageClass() {
    // The class is registered once per process, and later calls return at once.
    static bool done = false;
    if (done) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    // Page windows have no behaviour of their own; they are containers painted with the
    // button-face colour (system colour index + 1 is the brush convention).
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kPageClass;
    RegisterClassExA(&wc);
    done = true;
}

}  // namespace

// ---- TTabSheet

TTabSheet::TTabSheet(TPageControl* pageControl, const std::string& name)
    : TWinControl(pageControl, name), pageControl_(pageControl) {
    // The page is listed, laid out and given a tab at once; the first page added becomes the
    // active one.
    if (pageControl_) pageControl_->AddPage(this);
}

TTabSheet::~TTabSheet() {
    // RemovePage runs only while both the parent link and the page control are still set.
    if (parent_ && pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (pageControl_) pageControl_->RebuildTabs();
}

void TTabSheet::SetTabVisible(bool visible) {
    tabVisible_ = visible;
    if (!pageControl_) return;
    // tabVisible_ is already false here, so the loop skips this page and picks the first other
    // page with a visible tab. If there is none, activePage_ stays this page and RebuildTabs then
    // selects no tab.
    if (!visible && pageControl_->ActivePage() == this) {
        // Another page with a visible tab takes its place.
        for (int i = 0; i < pageControl_->PageCount(); ++i)
            if (pageControl_->Page(i)->TabVisible()) {
                pageControl_->SetActivePage(pageControl_->Page(i));
                break;
            }
    }
    pageControl_->RebuildTabs();
}

HWND TTabSheet::CreateWindowHandle(HWND parentWindow) {
    RegisterPageClass();
    return CreateChild(parentWindow, kPageClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, "");
}

// ---- TPageControl

TPageControl::TPageControl(TWinControl* parent, const std::string& name)
    : TWinControl(parent, name) {
    tabStop_ = true;
}

void TPageControl::AddPage(TTabSheet* page) {
    pages_.push_back(page);
    if (!activePage_) activePage_ = page;
    // Only the active page is marked visible; pages added later start hidden.
    page->visible_ = page == activePage_;
    LayoutPages();
    RebuildTabs();
}

void TPageControl::RemovePage(TTabSheet* page) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    // No other page is chosen; the control has no active page until one is set.
    if (activePage_ == page) activePage_ = nullptr;
    RebuildTabs();
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // Pages that are not listed or whose tab is hidden are ignored. nullptr is accepted and clears
    // the selection (-1 to TCM_SETCURSEL).
    if (page && (std::find(pages_.begin(), pages_.end(), page) == pages_.end() || !page->TabVisible()))
        return;
    activePage_ = page;
    if (hwnd_) {
        // The tab index counts only earlier pages with visible tabs. For example, with pages A
        // (hidden), B and C, page C is tab 1.
        int tab = 0;
        for (TTabSheet* p : pages_) {
            if (!p->TabVisible()) continue;
            if (p == page) break;
            ++tab;
        }
        SendMessageA(hwnd_, TCM_SETCURSEL, page ? static_cast<WPARAM>(tab) : static_cast<WPARAM>(-1), 0);
    }
    ShowActivePage();
}

void TPageControl::SelectNextPage(bool forward) {
    std::vector<TTabSheet*> tabs;
    for (TTabSheet* p : pages_)
        if (p->TabVisible()) tabs.push_back(p);
    if (tabs.empty()) return;
    const size_t n = tabs.size();
    size_t at = static_cast<size_t>(std::find(tabs.begin(), tabs.end(), activePage_) - tabs.begin());
    // If the active page has no visible tab (at == n), the first tab is used. Otherwise the index
    // wraps: with n = 3, forward from 2 gives 0, and backward from 0 gives (0 + 2) % 3 = 2.
    size_t next = at >= n ? 0 : (at + (forward ? 1 : n - 1)) % n;
    const HWND focus = GetFocus();
    const bool onPage = hwnd_ && focus && IsChild(hwnd_, focus);
    SetActivePage(tabs[next]);
    // Focus was inside the control and now sits on a page that was just hidden, so it moves to the
    // first tab stop or, failing that, to the control itself.
    if (onPage && !IsWindowVisible(focus)) {
        HWND first = FirstTabStop();
        FocusTabStop(first ? first : hwnd_);
    }
    // OnChange fires even when only one tab exists and the page did not change.
    if (OnChange) OnChange(this);
}

std::string TPageControl::ActivePageName() const {
    return activePage_ ? activePage_->Name() : std::string();
}

bool TPageControl::SetActivePageByName(const std::string& name) {
    for (TTabSheet* p : pages_)
        if (SameName(p->Name(), name) && p->TabVisible()) {
            SetActivePage(p);
            return true;
        }
    return false;
}

void TPageControl::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    // The pages are resized after the control so they fill its new display area.
    LayoutPages();
}

HWND TPageControl::CreateWindowHandle(HWND parentWindow) {
    return CreateChild(parentWindow, WC_TABCONTROLA, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, "");
}

void TPageControl::PushValues() { RebuildTabs(); }

void TPageControl::HandleCreated() {
    LayoutPages();
    ShowActivePage();
}

void TPageControl::RebuildTabs() {
    if (!hwnd_) return;
    SendMessageA(hwnd_, TCM_DELETEALLITEMS, 0, 0);
    int tab = 0, selected = -1;
    for (TTabSheet* p : pages_) {
        if (!p->TabVisible()) continue;
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(p->Caption().c_str());
        SendMessageA(hwnd_, TCM_INSERTITEMA, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
        if (p == activePage_) selected = tab;
        ++tab;
    }
    // selected stays -1 when there is no active page or its tab is hidden, leaving no tab
    // selected.
    SendMessageA(hwnd_, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
    LayoutPages();
}

RECT TPageControl::PageRect() const {
    // Before a window exists, a 4-pixel border and a 24-pixel tab strip are assumed. With a
    // window, TCM_ADJUSTRECT (FALSE) shrinks the client rectangle to the display area.
    RECT r{0, 0, width_, height_};
    if (hwnd_) {
        GetClientRect(hwnd_, &r);
        SendMessageA(hwnd_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    } else {
        r = RECT{4, 24, width_ - 4, height_ - 4};
    }
    // The clamp keeps width and height from going negative when the control is smaller than its
    // borders.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

void TPageControl::LayoutPages() {
    RECT r = PageRect();
    for (TTabSheet* p : pages_) {
        p->inRealign_ = true;
        p->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        p->inRealign_ = false;
    }
}

void TPageControl::ShowActivePage() {
    for (TTabSheet* p : pages_) {
        bool show = p == activePage_;
        // visible_ is updated even for pages that have no window yet.
        p->visible_ = show;
        if (p->Handle()) ShowWindow(p->Handle(), show ? SW_SHOW : SW_HIDE);
    }
}

LRESULT TPageControl::NotifyNotify(NMHDR* hdr) {
    if (hdr->code == TCN_SELCHANGE) {
        // TCM_GETCURSEL gives an index among visible tabs, and the countdown walks only those
        // pages. With -1 nothing matches and activePage_ is left as it was.
        int tab = static_cast<int>(SendMessageA(hwnd_, TCM_GETCURSEL, 0, 0));
        for (TTabSheet* p : pages_) {
            if (!p->TabVisible()) continue;
            if (tab-- == 0) {
                activePage_ = p;
                break;
            }
        }
        ShowActivePage();
        if (OnChange) OnChange(this);
    }
    return 0;
}
