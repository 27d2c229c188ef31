// Empty bodies for members not implemented yet, so the program links. Whoever
// implements a member removes its stub here in the same commit.
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"

// ---- Main form: program construction, start-up and exit --------------------
void TMainForm::ConstructProgram() {}
void TMainForm::DoStartUp() {}
void TMainForm::FormCloseQuery(TComponent*, bool&) {}
void TMainForm::WMQueryEndSession(TMessage&) {}
void TMainForm::WMEndSession(TMessage&) {}
void TMainForm::WMClose(TMessage&) {}
void TMainForm::WMUser(TMessage&) {}
void TMainForm::OnFormMove(TMessage&) {}
void TMainForm::ItemCheckForUpdatesClick(TComponent*) {}
void TMainForm::CheckForUpdates(std::string) {}
LRESULT TMainForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) { return TForm::WndProc(msg, wParam, lParam); }
void StopAppWindowFromAppearingOnTaskbar() {}

// ---- Main form: tray, timers and hotkeys -----------------------------------
void TMainForm::SeedRandom() {}
void TMainForm::RegisterHotKeys() {}
void TMainForm::UnregisterHotKeys() {}
void TMainForm::HotKeyManagerHotKeyPressed(WORD, WPARAM) {}
bool TMainForm::IsHiddenInTray() { return acTrayIcon.Minimized(); }
void TMainForm::ShowPopUp() {}
void TMainForm::HideToTray() {}
void TMainForm::TrimWorkingSet() {}
void TMainForm::DoOnMinimize() {}
void TMainForm::ToggleDisplay() {}
void TMainForm::acTrayIconDblClick(TComponent*) {}
void TMainForm::acTrayIconRestore(TComponent*) {}
void TMainForm::RestoreItemClick(TComponent*) {}
void TMainForm::ExitItemClick(TComponent*) {}
void TMainForm::TimerAutoPopUpTimer(TComponent*) {}
void TMainForm::TimerAutoHideTimer(TComponent*) {}
void TMainForm::RememberForegroundWindow() {}
void TMainForm::RestoreForegroundWindow() {}

// ---- Main form: clipboard and paste -----------------------------------------
void TMainForm::CopytoClipboardItemClick(TComponent*) {}
void TMainForm::PasteQuote() {}
void TMainForm::SendPasteKeys() {}

// ---- Main form: applying options and pop-up timers --------------------------
void TMainForm::ApplyOptions(bool) {}
void TMainForm::ApplySkin() {}
void TMainForm::ArmAutoPopUpTimer() {}
void TMainForm::ArmAutoHideTimer() {}
