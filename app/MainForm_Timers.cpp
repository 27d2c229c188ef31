// Setting up the auto-pop-up and auto-hide timers from the options.
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "app/PopupTimers.h"

void TMainForm::ArmAutoPopUpTimer() {
  AutoPopUpTiming timing = AutoPopUpTimingFor(OptionsForm->CheckBoxOnTheHour.Checked(),
                                              OptionsForm->acNumberEditPopUpMinutes.Value());
  OnTheHourPeriod = timing.onTheHourPeriod;
  // Disabling first and setting the interval restarts the count from zero.
  TimerAutoPopUp.SetEnabled(false);
  TimerAutoPopUp.SetInterval(timing.intervalMs);
  TimerAutoPopUp.SetEnabled(OptionsForm->CheckBoxAutoPopup.Checked());
}

void TMainForm::ArmAutoHideTimer() {
  TimerAutoHide.SetEnabled(false);
  if (!OptionsForm->CheckBoxAutoHide.Checked()) return;
  unsigned interval = AutoHideIntervalMs(OptionsForm->acNumberEditAutoHideTime.Value());
  if (interval == 0) return;  // "after 0 seconds" would hide the window as it appears
  TimerAutoHide.SetInterval(interval);
  TimerAutoHide.SetEnabled(true);
}
