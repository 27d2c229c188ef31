// Applying the options after they were loaded or the options dialog closed.
#include <windows.h>

#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "kvutils/Kvutils_mini.h"
#include "platform/Application.h"

namespace {

// The text after the last backslash or colon.
std::string FileNamePart(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void TMainForm::ApplyOptions(bool atStartUp) {
  RegisterHotKeys();
  ApplyDisabledBooks();
  LoadEnabledBooks(false);
  CountQuotes();
  // The Run value is named after the application's title. Defaults that stand in for
  // an unread settings file do not reach the registry; the user's own change does.
  const bool startWithWindows = OptionsForm->CheckBoxStartWithWindows.Checked();
  if (startWithWindows != StartWithWindowsAsLoaded) RunValueHeld = false;
  if (!RunValueHeld) {
    acAppAutoRun.SetTitle(Application.Title());
    acAppAutoRun.SetAutoRun(startWithWindows);
  }
  bool timerOn = OptionsForm->CheckBoxAutoPopup.Checked();
  EnableAutoPopUpTimerItem.SetChecked(timerOn);
  EnableAutoPopUpTimer2.SetChecked(timerOn);
  ArmAutoPopUpTimer();
  ApplySkin();
  if (OptionsForm->CheckBoxSoundOnPopUp.Checked()) {
    acWavPlayer1.WaveSound.Upload(OptionsForm->SoundFilePath());
  }
  if (atStartUp) return;
  if (QuoteText.empty() || QuoteText == WelcomeText) PickRandomQuote();
  DisplayQuote();
}

void TMainForm::ApplySkin() {
  if (!OptionsForm->CheckBoxUseSkin.Checked()) {
    SkinData1.SetActive(false);
    return;
  }
  std::string name = OptionsForm->SkinFileName();
  if (name.find('.') == std::string::npos) name += ".skn";
  if (!KV_FileExistsOnDisk(name)) name = ProgramFolder + "Skins\\" + FileNamePart(name);
  // A file that holds no skin cannot be shown: skinning is then off as for a missing one.
  bool loaded = KV_FileExistsOnDisk(name) && SkinData1.SetSkinFile(name);
  SkinData1.SetActive(loaded);
}
