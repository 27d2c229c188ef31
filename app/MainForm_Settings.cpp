// Loading and saving the settings file.
#include <windows.h>

#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "platform/UserActions.h"

void TMainForm::SetIniFileLocation() { rsIniData1.FileName = ConfigFolder + SettingsFileName; }

// The savers of the other forms write into this form's storage.
static void ConnectSavers(TMainForm& main) {
  if (OptionsForm) OptionsForm->rsPropSaver1.Storage = &main.rsStorage1;
  if (SearchForm) SearchForm->rsPropSaver1.Storage = &main.rsStorage1;
}

bool TMainForm::LoadOptions() {
  FirstRun = GetFileAttributesA((ConfigFolder + SettingsFileName).c_str()) == INVALID_FILE_ATTRIBUTES;
  ConnectSavers(*this);
  std::string error;
  // An unreadable file is reported and left alone (it is not overwritten later).
  SettingsUnread = !rsStorage1.Load(&error);
  if (SettingsUnread) ShowUserBox(Handle(), error, "Orvane", MB_OK | MB_ICONERROR);
  // A value that cannot be converted is skipped: the control keeps its default.
  rsPropSaver1.LoadValues();
  if (OptionsForm) OptionsForm->rsPropSaver1.LoadValues();
  if (SearchForm) SearchForm->rsPropSaver1.LoadValues();
  TellUnusableSettingFiles();
  RunValueHeld = SettingsUnread;
  SettingsPending = false;
  if (OptionsForm) StartWithWindowsAsLoaded = OptionsForm->CheckBoxStartWithWindows.Checked();
  return true;
}

// A skin or sound file named in the settings that the program cannot open is not
// dropped silently.
void TMainForm::TellUnusableSettingFiles() {
  if (!OptionsForm || OptionsForm->UnusableSettingFiles.empty()) return;
  std::string text =
      "These files named in the settings could not be used: their names have characters "
      "outside the system's code page (the Windows language for non-Unicode programs), and no "
      "short (8.3) name.\n\n";
  for (const std::string& path : OptionsForm->UnusableSettingFiles) text += path + "\n";
  text += "\nRename them with other characters, then choose them again in Preferences.";
  OptionsForm->UnusableSettingFiles.clear();
  ShowUserBox(Handle(), text, "Orvane", MB_OK | MB_ICONWARNING);
}

bool TMainForm::SaveOptions() {
  ConnectSavers(*this);
  rsPropSaver1.SaveValues();
  if (OptionsForm) OptionsForm->rsPropSaver1.SaveValues();
  if (SearchForm) SearchForm->rsPropSaver1.SaveValues();
  std::string error;
  if (rsStorage1.Save(&error)) return true;
  // No message box on an exit asked from outside: it would hold up the exit (and
  // at the end of the session Windows would kill the program waiting on it).
  if (!ExitAskedFromOutside) ShowUserBox(Handle(), error, "Orvane", MB_OK | MB_ICONERROR);
  return false;
}
