// The quote window's menus: the "more" menu under the menu button, and the timer
// switch that both menus and the options' "Auto PopUp Timer Every" share.
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"

void TMainForm::ButtonMenuClick(TComponent*) {
  POINT at{ButtonMenu.Left() + 15, ButtonMenu.Top() + ButtonMenu.Height() + 2};
  if (HandleAllocated()) ClientToScreen(Handle(), &at);
  PopupMenuMore.Popup(at.x, at.y, Handle());
}

namespace {

// The item clicked has toggled itself: the other item and the check box follow it, and
// the timer is armed again (so unticking stops it at once).
void FollowTimerItem(TMainForm& form, const TMenuItem& clicked, TMenuItem& other) {
  const bool on = clicked.Checked();
  other.SetChecked(on);
  if (OptionsForm) {
    OptionsForm->CheckBoxAutoPopup.SetChecked(on);
    // As a click on the box would: "On the Hour" follows.
    OptionsForm->CheckBoxAutoPopupClick(nullptr);
  }
  form.ArmAutoPopUpTimer();
}

}  // namespace

void TMainForm::EnableAutoPopUpTimerItemClick(TComponent*) {
  FollowTimerItem(*this, EnableAutoPopUpTimerItem, EnableAutoPopUpTimer2);
}

void TMainForm::EnableAutoPopUpTimer2Click(TComponent*) {
  FollowTimerItem(*this, EnableAutoPopUpTimer2, EnableAutoPopUpTimerItem);
}
