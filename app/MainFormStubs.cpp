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

// ---- Main form: quote-window commands ---------------------------------------
void TMainForm::ButtonOkClick(TComponent*) {}
void TMainForm::ButtonRandomClick(TComponent*) {}
void TMainForm::ButtonCopyClipClick(TComponent*) {}
void TMainForm::RichEditQuoteEnter(TComponent*) {}
void TMainForm::ButtonMenuClick(TComponent*) {}
void TMainForm::HelpItemClick(TComponent*) {}
void TMainForm::VisitHomepageItemClick(TComponent*) {}
void TMainForm::SearchItemClick(TComponent*) {}
void TMainForm::PreferencesItemClick(TComponent*) {}
void TMainForm::AnyFormKeyDown(TComponent*, WORD&, TShiftState) {}
void TMainForm::EscFormKeyDown(TComponent*, WORD&, TShiftState) {}
void TMainForm::AnyFormKeyPress(TComponent*, char&) {}
void TMainForm::EscFormKeyPress(TComponent*, char&) {}
void TMainForm::LabelQuoteInfoClick(TComponent*) {}
void TMainForm::ButtonOKMouseDown(TComponent*, TMouseButton, TShiftState, int, int) {}
void TMainForm::RichEditQuoteMouseDown(TComponent*, TMouseButton, TShiftState, int, int) {}
void TMainForm::RichEditQuoteMouseUp(TComponent*, TMouseButton, TShiftState, int, int) {}
void TMainForm::MenuItemEditContainingQuoteBookClick(TComponent*) {}
void TMainForm::EnableAutoPopUpTimerItemClick(TComponent*) {}
void TMainForm::EnableAutoPopUpTimer2Click(TComponent*) {}

// ---- Options form: layout and behaviour -------------------------------------
void TOptionsForm::BuildLayout() {}
void TOptionsForm::FormShow(TComponent*) {}
void TOptionsForm::FormClose(TComponent*, TCloseAction&) {}
void TOptionsForm::ButtonOkClick(TComponent*) {}
void TOptionsForm::ButtonFontClick(TComponent*) {}
void TOptionsForm::CheckListBoxBooksClick(TComponent*) {}
void TOptionsForm::CheckListBoxBooksClickCheck(TComponent*) {}
void TOptionsForm::CheckBoxAutoPopupClick(TComponent*) {}
void TOptionsForm::CheckBoxOnTheHourClick(TComponent*) {}
void TOptionsForm::SkinOptionChange(TComponent*) {}
void TOptionsForm::ComboBoxSkinListChange(TComponent*) {}
void TOptionsForm::ButtonBrowseSoundFileClick(TComponent*) {}
void TOptionsForm::SpeedButtonPlayClick(TComponent*) {}
void TOptionsForm::EditThisBookItemClick(TComponent*) {}
void TOptionsForm::VisitWebpageforBookItemClick(TComponent*) {}
void TOptionsForm::MenuItemExportMultilinePercentsClick(TComponent*) {}
void TOptionsForm::MenuItemExportSingleLinesClick(TComponent*) {}
void TOptionsForm::RescanBookDirectoryItemClick(TComponent*) {}
void TOptionsForm::StoreDisabledBooks() {}
BookStore* TOptionsForm::SelectedBook() { return nullptr; }
void TOptionsForm::ExportBook(bool, std::string) {}
void TOptionsForm::FillSkinList() {}
std::string TOptionsForm::SkinFileName() { return EditSkinFileName.Text(); }
std::string TOptionsForm::SoundFilePath() { return EditSoundFile.Text(); }
void ApplySkinNow() {}
