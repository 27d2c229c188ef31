#pragma once
// Pop-up menus built from item objects. Popup() builds a fresh HMENU from the items each time
// (invisible items left out), tracks it the standard way (the owner to the front when another
// program is in front, WM_NULL after) and runs the chosen item's click handling.
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "platform/Controls.h"

class TImageList;
class TPopupMenu;

class TMenuItem : public TComponent {
public:
    // A top-level item of a popup menu, or a sub-item of another item.
    TMenuItem(TPopupMenu* menu, const std::string& name);
    TMenuItem(TMenuItem* parentItem, const std::string& name);
    ~TMenuItem() override;

    // "-" makes a separator; "&" marks the access key.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked) { checked_ = checked; }
    // An auto-check item toggles Checked before OnClick when clicked.
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool autoCheck) { autoCheck_ = autoCheck; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }
    bool IsSeparator() const { return caption_ == "-"; }

    const std::vector<TMenuItem*>& Items() const { return items_; }
    TMenuItem* ParentItem() const { return parentItem_; }
    TPopupMenu* Menu() const { return menu_; }
    // Runs the click handling as choosing the item would: AutoCheck toggle, then OnClick.
    void Click();
    TNotifyEvent OnClick;

private:
    friend class TPopupMenu;
    TPopupMenu* menu_;
    TMenuItem* parentItem_;
    std::vector<TMenuItem*> items_;
    std::string caption_;
    bool checked_ = false;
    bool autoCheck_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    int imageIndex_ = -1;
};

class TPopupMenu : public TComponent {
public:
    TPopupMenu(TComponent* owner, const std::string& name);
    ~TPopupMenu() override;

    const std::vector<TMenuItem*>& Items() const { return items_; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images) { images_ = images; }
    // The control whose right click opened the menu (nullptr otherwise).
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }

    // Shows the menu at a screen point and runs the chosen item; returns it (or nullptr).
    // owner: the window that receives the menu's messages (nullptr: the application's).
    TMenuItem* Popup(int x, int y, HWND owner = nullptr);
    TNotifyEvent OnPopup;  // before the menu is shown

    // Builds the HMENU of the visible items; command ids map back through ItemForCommand.
    // The bitmaps made for item images live until the next build.
    HMENU BuildMenu();
    TMenuItem* ItemForCommand(UINT id) const;
    // Draws item images for WM_MEASUREITEM / WM_DRAWITEM of ODT_MENU; true when handled.
    // Popup() routes them here from any owner window of this thread.
    static bool MenuMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    friend class TMenuItem;
    void AddItems(HMENU menu, const std::vector<TMenuItem*>& items);
    std::vector<TMenuItem*> items_;
    TImageList* images_ = nullptr;
    TComponent* popupComponent_ = nullptr;
    std::vector<TMenuItem*> commands_;  // index + 1 = command id
    std::vector<HBITMAP> bitmaps_;
    void FreeBitmaps();
};
