#include "platform/Menus.h"

#include <commctrl.h>
#include <algorithm>
#include "platform/Application.h"
#include "platform/Graphics.h"
#include "platform/Seams.h"

TMenuItem::TMenuItem(TPopupMenu* menu, const std::string& name)
    : TComponent(menu ? menu->Owner() : nullptr, name), menu_(menu), parentItem_(nullptr) {
    if (menu_) menu_->items_.push_back(this);
}

TMenuItem::TMenuItem(TMenuItem* parentItem, const std::string& name)
    : TComponent(parentItem ? parentItem->Owner() : nullptr, name),
      menu_(parentItem ? parentItem->menu_ : nullptr), parentItem_(parentItem) {
    if (parentItem_) parentItem_->items_.push_back(this);
}

TMenuItem::~TMenuItem() {
    std::vector<TMenuItem*>* list = parentItem_ ? &parentItem_->items_
                                    : menu_     ? &menu_->items_
                                                : nullptr;
    if (list) list->erase(std::remove(list->begin(), list->end(), this), list->end());
    for (TMenuItem* child : items_) {
        child->parentItem_ = nullptr;
        child->menu_ = nullptr;
    }
    if (menu_) {
        auto& c = menu_->commands_;
        std::replace(c.begin(), c.end(), this, static_cast<TMenuItem*>(nullptr));
    }
}

void TMenuItem::Click() {
    if (autoCheck_) checked_ = !checked_;
    if (OnClick) OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* owner, const std::string& name) : TComponent(owner, name) {}

TPopupMenu::~TPopupMenu() {
    FreeBitmaps();
    for (TMenuItem* item : items_) item->menu_ = nullptr;
}

void TPopupMenu::FreeBitmaps() {
    for (HBITMAP b : bitmaps_) DeleteObject(b);
    bitmaps_.clear();
}

void TPopupMenu::AddItems(HMENU menu, const std::vector<TMenuItem*>& items) {
    // A separator shows only between two shown items: none at either end, and one where
    // hidden items left two or more side by side.
    bool separatorDue = false;
    for (TMenuItem* item : items) {
        if (!item->Visible()) continue;
        if (item->IsSeparator()) {
            separatorDue = GetMenuItemCount(menu) > 0;
            continue;
        }
        if (separatorDue) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        separatorDue = false;
        MENUITEMINFOA mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_STRING | MIIM_STATE | MIIM_DATA;
        mii.dwTypeData = const_cast<char*>(item->Caption().c_str());
        mii.fState = (item->Checked() ? MFS_CHECKED : 0) | (item->Enabled() ? 0 : MFS_DISABLED);
        mii.dwItemData = reinterpret_cast<ULONG_PTR>(item);
        if (images_ && item->ImageIndex() >= 0 && item->ImageIndex() < images_->Count()) {
            mii.fMask |= MIIM_BITMAP;
            mii.hbmpItem = HBMMENU_CALLBACK;
        }
        if (!item->Items().empty()) {
            HMENU sub = CreatePopupMenu();
            AddItems(sub, item->Items());
            mii.fMask |= MIIM_SUBMENU;
            mii.hSubMenu = sub;
        } else {
            commands_.push_back(item);
            mii.fMask |= MIIM_ID;
            mii.wID = static_cast<UINT>(commands_.size());
        }
        InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &mii);
    }
}

HMENU TPopupMenu::BuildMenu() {
    FreeBitmaps();
    commands_.clear();
    HMENU menu = CreatePopupMenu();
    AddItems(menu, items_);
    return menu;
}

TMenuItem* TPopupMenu::ItemForCommand(UINT id) const {
    if (id == 0 || id > commands_.size()) return nullptr;
    return commands_[id - 1];
}

namespace {

// Pixels between an item's picture and its caption.
const int kPictureGap = 6;

// Item images are drawn by the menu's owner window; while the menu is tracked, the owner
// (whichever window of this program it is) is subclassed to draw them.
LRESULT CALLBACK MenuOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
    LRESULT result = 0;
    if (TPopupMenu::MenuMessage(msg, wParam, lParam, result)) return result;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

TMenuItem* TPopupMenu::Popup(int x, int y, HWND owner) {
    if (Application.Ending()) return nullptr;  // no menu comes up once the program is ending
    if (OnPopup) OnPopup(this);
    HWND window = owner ? owner : Application.Handle();
    HMENU menu = BuildMenu();
    // The standard way: when another program is in front (a tray menu), the owner comes to
    // the front so the menu closes when the user clicks elsewhere, and a message follows the
    // menu so a second click works at once.
    HWND front = Seams().GetForeground();
    if (!front || GetWindowThreadProcessId(front, nullptr) != GetCurrentThreadId())
        Seams().SetForeground(window);
    bool subclassed = SetWindowSubclass(window, MenuOwnerProc, 0x4D454E55, 0) != FALSE;
    UINT cmd = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                x, y, 0, window, nullptr));
    if (subclassed) RemoveWindowSubclass(window, MenuOwnerProc, 0x4D454E55);
    PostMessageA(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
    // The program began to end while the menu was open (or an exit request waits behind
    // it): the menu's own loop may have taken the quit message, and no command runs any more.
    if (Application.Ending()) {
        Application.HandBackQuit();
        return nullptr;
    }
    TMenuItem* item = ItemForCommand(cmd);
    if (item) item->Click();
    return item;
}

bool TPopupMenu::MenuMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
    if (msg == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!mis || mis->CtlType != ODT_MENU || !mis->itemData) return false;
        auto* item = reinterpret_cast<TMenuItem*>(mis->itemData);
        TImageList* images = item->Menu() ? item->Menu()->Images() : nullptr;
        if (!images) return false;
        // The picture and a gap before the caption.
        mis->itemWidth = static_cast<UINT>(images->Width() + kPictureGap);
        mis->itemHeight = static_cast<UINT>(images->Height());
        result = TRUE;
        return true;
    }
    if (msg == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!dis || dis->CtlType != ODT_MENU || !dis->itemData) return false;
        auto* item = reinterpret_cast<TMenuItem*>(dis->itemData);
        TImageList* images = item->Menu() ? item->Menu()->Images() : nullptr;
        if (!images || item->ImageIndex() < 0) return false;
        int top = dis->rcItem.top + (dis->rcItem.bottom - dis->rcItem.top - images->Height()) / 2;
        ImageList_Draw(images->Handle(), item->ImageIndex(), dis->hDC, dis->rcItem.left, top,
                       ILD_TRANSPARENT);
        result = TRUE;
        return true;
    }
    return false;
}
