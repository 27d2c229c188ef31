// The quote window in the notification area: showing and hiding it, the focus of
// the program the user works in, the two global hotkeys and the timer ticks.
#include <windows.h>

#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "app/PopupTimers.h"
#include "kvutils/Kvutils_mini.h"
#include "platform/Application.h"
#include "platform/Seams.h"

void TMainForm::SeedRandom() { Seams().Seed(static_cast<unsigned>(Seams().Now())); }

namespace {

// A stored shortcut without Ctrl or Alt (a hand-edited or older settings file) would take
// its key from every program: it is kept in the settings but not registered.
TShortCut RegistrableHotKey(const THotKey& editor) {
  const TShortCut shortCut = editor.HotKey();
  return HotKeyWithCommandKey(shortCut) == shortCut ? shortCut : 0;
}

// The message naming each hotkey of the options that the system refused (taken by
// another program); "" when none was.
std::string RefusedHotKeysText(int popupId, int pasteId) {
  const struct {
    const THotKey& editor;
    int id;
    const char* role;
  } hotKeys[] = {{OptionsForm->HotKeyTrigger, popupId, "Popup Quote"},
                 {OptionsForm->HotKeyTriggerRandQuote, pasteId, "Rand Quote Paste"}};
  std::string lines;
  int refused = 0;
  for (const auto& h : hotKeys) {
    const TShortCut shortCut = RegistrableHotKey(h.editor);
    if (!shortCut || h.id) continue;
    lines += std::string("\n") + h.role + ": " + ShortCutToText(shortCut);
    ++refused;
  }
  if (!refused) return std::string();
  const bool one = refused == 1;
  return std::string(one ? "This hotkey" : "These hotkeys") +
         " could not be registered: another program, or Orvane's other hotkey, already uses " +
         (one ? "it" : "them") + ". Pressing " + (one ? "it" : "them") + " does nothing in Orvane.\n" +
         lines + "\n\nChoose " + (one ? "another" : "others") +
         " in Preferences (General Options, Hotkeys).";
}

}  // namespace

void TMainForm::RegisterHotKeys() {
  UnregisterHotKeys();
  PopupHotKeyId = HotKeyManager.AddHotKey(RegistrableHotKey(OptionsForm->HotKeyTrigger)) & 0xFFFF;
  PasteHotKeyId = HotKeyManager.AddHotKey(RegistrableHotKey(OptionsForm->HotKeyTriggerRandQuote)) & 0xFFFF;
}

void TMainForm::UnregisterHotKeys() { HotKeyManager.ClearHotKeys(); }

void TMainForm::TellRefusedHotKeys() {
  // Nothing may wait for the user once the program is ending, or asked to end by a
  // request still in the queue.
  if (EndingNow() || ExitRequested) return;
  const std::string text = RefusedHotKeysText(PopupHotKeyId, PasteHotKeyId);
  if (!text.empty()) Seams().ShowMessageBox(Handle(), text, "Orvane", MB_OK | MB_ICONWARNING);
}

void TMainForm::HotKeyManagerHotKeyPressed(WORD /*hotkey*/, WPARAM index) {
  int id = static_cast<int>(index & 0xFFFF);
  if (id == 0) return;  // no hotkey has id 0; a refused one keeps 0 and never fires
  if (id == PopupHotKeyId) {
    if (OptionsForm->CheckBoxHotkeyToggles.Checked() || IsHiddenInTray()) {
      ToggleDisplay();
    } else {
      ButtonRandom.Click();  // a new quote in the open window
    }
  }
  if (id == PasteHotKeyId) {
    PickRandomQuote();
    PasteQuote();
  }
}

bool TMainForm::IsHiddenInTray() { return acTrayIcon.Minimized(); }

void TMainForm::ShowPopUp() {
  bool activate = OptionsForm->CheckBoxPopupFocus.Checked();
  RememberForegroundWindow();
  CreateControls();  // before the window shows, so a skin sees them
  acTrayIcon.RestoreFromTray(activate);
  HWND appWindow = Application.Handle();
  if (IsWindowVisible(appWindow)) ShowWindow(appWindow, SW_HIDE);
  if (OptionsForm->CheckBoxSoundOnPopUp.Checked()) acWavPlayer1.Play();
  ArmAutoHideTimer();
}

void TMainForm::HideToTray() {
  RestoreForegroundWindow();
  acTrayIcon.MinimizeToTray();
  Application.Minimize();
  // During the start-up the one trim comes at its end, once the books are loaded.
  if (StartUpDone) TrimWorkingSet();
}

void TMainForm::TrimWorkingSet() {
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

void TMainForm::DoOnMinimize() { ShowWindow(Application.Handle(), SW_HIDE); }

void TMainForm::ToggleDisplay() {
  if (IsHiddenInTray()) {
    PickRandomQuote();
    ShowPopUp();
  } else {
    HideToTray();
  }
}

void TMainForm::acTrayIconDblClick(TComponent*) {
  bool hidden = IsHiddenInTray();
  PickRandomQuote();
  if (hidden) ShowPopUp();
}

void TMainForm::acTrayIconRestore(TComponent*) {}

void TMainForm::RestoreItemClick(TComponent* sender) { acTrayIconDblClick(sender); }

void TMainForm::ExitItemClick(TComponent*) {
  ExitRequested = true;
  Close();
}

void TMainForm::TimerAutoPopUpTimer(TComponent*) {
  if (KV_IsFullScreenAppActive(Seams().GetForeground())) return;
  if (OnTheHourPeriod != -1 &&
      !OnTheHourTickFires(Seams().Now(), OnTheHourPeriod, LastOnTheHourMinute)) {
    return;
  }
  bool hidden = IsHiddenInTray();
  PickRandomQuote();
  if (hidden) ShowPopUp();
}

void TMainForm::TimerAutoHideTimer(TComponent*) {
  TimerAutoHide.SetEnabled(false);
  if (Visible()) HideToTray();
}

void TMainForm::RememberForegroundWindow() {
  HWND front = Seams().GetForeground();
  if (front != Handle()) PreviousForegroundWindow = front;
}

void TMainForm::RestoreForegroundWindow() {
  if (Seams().GetForeground() != Handle() || !PreviousForegroundWindow) return;
  // The window may have been closed while the quote was up.
  if (!IsWindow(PreviousForegroundWindow)) return;
  Seams().SetForeground(PreviousForegroundWindow);
}
