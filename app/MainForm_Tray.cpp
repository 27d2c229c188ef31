// The quote window in the notification area: showing and hiding it, the focus of
// the program the user works in, the two global hotkeys and the timer ticks.
#include <windows.h>

#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "app/PopupTimers.h"
#include "kvutils/Kvutils_mini.h"
#include "platform/Application.h"
#include "platform/Seams.h"
#include "platform/UserActions.h"

void TMainForm::SeedRandom() { Seams().Seed(static_cast<unsigned>(Seams().Now())); }

namespace {

// Why a stored hotkey is not registered, as the user reads it.
std::string RefusalReason(TShortCut shortCut, bool sameAsPopup) {
  switch (HotKeyFault(shortCut)) {
    case hkNoCtrlOrAlt:
      return "without Ctrl or Alt it would take the key from every program";
    case hkWindowCommand:
      return "a window command of every program";
    case hkClipboardKey:
      return "a clipboard key of every program";
    default:
      return sameAsPopup ? "the same as the Popup Quote hotkey" : "another program already uses it";
  }
}

// The message naming each stored hotkey that is not registered, with the reason; "" when
// both are, or none is set.
std::string RefusedHotKeysText(int popupId, int pasteId) {
  const TShortCut popup = OptionsForm->HotKeyTrigger.HotKey();
  const TShortCut paste = OptionsForm->HotKeyTriggerRandQuote.HotKey();
  std::string lines;
  int refused = 0;
  auto name = [&](TShortCut shortCut, const char* role, bool sameAsPopup) {
    lines += std::string("\n") + role + ": " + ShortCutToText(shortCut) + " (" +
             RefusalReason(shortCut, sameAsPopup) + ")";
    ++refused;
  };
  if (popup && !popupId) name(popup, "Popup Quote", false);
  if (paste && !pasteId) name(paste, "Rand Quote Paste", paste == popup && popupId != 0);
  if (!refused) return std::string();
  const bool one = refused == 1;
  return std::string(one ? "This hotkey" : "These hotkeys") + " could not be registered. Pressing " +
         (one ? "it" : "them") + " does nothing in Orvane.\n" + lines + "\n\nChoose " +
         (one ? "another" : "others") + " in Preferences (General Options, Hotkeys).";
}

}  // namespace

void TMainForm::RegisterHotKeys() {
  UnregisterHotKeys();
  // A hotkey that cannot serve (HotKeyFault) stays stored but is refused, and named.
  PopupHotKeyId = HotKeyManager.AddHotKey(OptionsForm->HotKeyTrigger.HotKey()) & 0xFFFF;
  PasteHotKeyId = HotKeyManager.AddHotKey(OptionsForm->HotKeyTriggerRandQuote.HotKey()) & 0xFFFF;
}

// A press still in the queue finds no id of ours.
void TMainForm::UnregisterHotKeys() {
  HotKeyManager.ClearHotKeys();
  PopupHotKeyId = 0;
  PasteHotKeyId = 0;
}

void TMainForm::TellRefusedHotKeys() {
  // Nothing may wait for the user once the program is ending, or asked to end by a
  // request still in the queue.
  if (EndingNow() || ExitRequested) return;
  const std::string text = RefusedHotKeysText(PopupHotKeyId, PasteHotKeyId);
  if (!text.empty()) ShowUserBox(Handle(), text, "Orvane", MB_OK | MB_ICONWARNING);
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
  // Nothing comes up once the program is ending, not even for a moment. Asked last: an
  // exit request may have come while the quote was laid out.
  if (Application.Ending()) return;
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
