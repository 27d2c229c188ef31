// Program construction, the one-time start-up, the message map and the exit
// protocol: closing the quote window only hides it; the program ends on Exit,
// when the Windows session ends, or on the exit request message
// (WM_CLOSE or WM_USER with wParam 98 and lParam 99) from another program.
#include <windows.h>

#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "app/StartUpTrace.h"
#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win_mini.h"
#include "platform/Application.h"
#include "platform/Seams.h"
#include "platform/UserActions.h"
#include "resources/resource.h"
#include "update/Kvutils_vmu.h"
#include "update/Zezariv_ezudevaduda.h"

namespace {

const WPARAM kExitRequestWParam = 98;
const LPARAM kExitRequestLParam = 99;

// True unless the system says plainly that nothing is there: a file that merely
// cannot be looked at (no access, a network hiccup) must not be written over.
bool MayExist(const std::string& path) {
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// The text of a new "UserQuotes.txt": a header line, then a line telling the user
// where the file is. That line is a quote, stored with the quote escapes: the path's
// backslashes are doubled, so that the pop-up shows each as one (a backslash before
// "n" or "t", as in "C:\new" or "C:\tools", would show as a line break or blanks).
std::string UserQuotesFileText(const std::string& path) {
  std::string storedPath = path;
  KV_ReplaceAll(storedPath, "\\", "\\\\", false);
  return std::string("Orvane|User Quotes|Edit this text file (UserQuotes.txt) with any text editor, "
                     "putting each quote or reminder on it's own line.  Or edit this file directly "
                     "by right-clicking on it from the book list in Orvane and selecting edit|"
                     "User Quotes|") +
         HomePageUrl + "\n\nEdit this file (" + storedPath +
         ") and remove this line and replace with your own quotes.\n\n";
}

// A download of the update check gives up as soon as the program is asked to end: by
// a sent request, answered while the download waits, or by a posted one, which is
// looked for in the queue and carried out (Application.Ending()). Nothing waits for
// the network.
bool ProgramEnding() { return Application.Ending(); }

// Asked before the check shows its result and before it opens or starts anything:
// nothing once the program is ending (an exit request posted while the check
// downloaded is carried out first, so no window comes up only to go again). The
// check is through waiting for its server then: the user's clicks are no longer held.
bool UpdateReportWanted() {
  Application.SetHoldingCommands(false);
  return !Application.Ending();
}

// Whether the program is ending or an exit request of its own waits: the application
// object's view of it (Application.Ending()).
bool MainFormEnding() { return MainForm && MainForm->EndingNow(); }

// The open result of the update check (its dialog, or its box), or nullptr.
BOOL CALLBACK FindShownDialog(HWND hwnd, LPARAM found) {
  char name[16] = "";
  GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "#32770" || !IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

HWND ShownDialog() {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindShownDialog, reinterpret_cast<LPARAM>(&dialog));
  return dialog;
}

}  // namespace

void TMainForm::InstallEndingQuery() { Application.EndingQuery = MainFormEnding; }

void TMainForm::ConstructProgram() {
  // What the form resource holds besides the controls: the icon and the built-in sounds.
  HINSTANCE instance = GetModuleHandleA(nullptr);
  acWavPlayer1.WaveSound.LoadFromResource(instance, IDR_WAV_POPUP);
  acWavPlayer2.WaveSound.LoadFromResource(instance, IDR_WAV_TICK);
  HICON bigIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_ORVANE), IMAGE_ICON,
                                                0, 0, LR_DEFAULTSIZE | LR_SHARED));
  HICON trayIcon = static_cast<HICON>(
      LoadImageA(instance, MAKEINTRESOURCEA(IDI_ORVANE), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  // Until the settings are read, a waiting exit request is not carried out (EndingNow).
  SettingsPending = true;
  if (bigIcon) SetIcon(bigIcon);
  MarkStartUpStep("sounds and icons");
  // The tray icon is there from the start, with the window hidden in it.
  HandleNeeded();
  MarkStartUpStep("main window");
  acTrayIcon.Create(Handle(), Application.Handle(), trayIcon ? trayIcon : bigIcon,
                    acTrayIcon.Hint());
  acTrayIcon.SetPopupMenu(&PopupMenuTray);
  MarkStartUpStep("tray icon");

  ProgramFolder = KV_GetExeDirectory();
  KV_AddTrailingSlash(ProgramFolder);
  if (!KV_ExeDirectoryUsable()) {
    ShowUserBox(
        Handle(),
        "Orvane cannot use its program folder:\n" + ProgramFolder +
            "\n\nIts name has characters outside the system's code page (the Windows language for "
            "non-Unicode programs), and no short (8.3) name, so the books, sounds and update "
            "information in it are not found. Move Orvane to a folder with another name.",
        "Orvane", MB_OK | MB_ICONWARNING);
  }
  ProgramBooksFolder = ProgramFolder + "Books";
  std::string folder, unusable;
  KV_GetConfigDirectory(ProgramFolder, folder, true, "Orvane", "Veldmark\\Orvane", PortableMode,
                        &unusable);
  ConfigFolder = folder;
  if (!unusable.empty()) {
    ShowUserBox(
        Handle(),
        "Orvane cannot use the folder that \"ConfigDir.ini\" names for its settings:\n" + unusable +
            "\n\nIts name has characters outside the system's code page (the Windows language for "
            "non-Unicode programs), and no short (8.3) name. The settings and books are kept in\n" +
            ConfigFolder + "\ninstead. Give the folder another name in \"ConfigDir.ini\".",
        "Orvane", MB_OK | MB_ICONWARNING);
  }
  UserBooksFolder = ConfigFolder + "Books";
  KV_EnsureConfigSubfolder("Books", ConfigFolder, "");
  std::string userQuotes = UserBooksFolder + "\\UserQuotes.txt";
  if (!MayExist(userQuotes)) KV_SaveTextToFile(UserQuotesFileText(userQuotes), userQuotes);
  KV_CopyFileToConfigDirIfMissing(ProgramFolder, SettingsFileName, ConfigFolder, true);
  SetIniFileLocation();
  Application.OnMinimize = [this] { DoOnMinimize(); };
  DisplayName = "Orvane";
  HelpFileName = "Orvane.chm";
  if (!PortableMode) UpdateCalls().WriteRedirectFile(DisplayName, ProgramFolder);
  MarkStartUpStep("folders, user quote file, settings location");
}

void TMainForm::DoStartUp() {
  // A box of the start-up (a settings file, book, sound or program folder that cannot
  // be used) waits for its answer in a loop of its own, where an exit request may end
  // the program; another program may post one before the start-up is through. From
  // then on the start-up goes no further, so no window comes up and no check starts.
  // A waiting request is carried out only once the settings are loaded: its save
  // would otherwise write the defaults over them.
  if (StartUpDone || Application.Terminated()) return;
  const auto ending = [this] { return EndingNow(); };
  TotalQuoteCount = 0;
  LoadOptions();
  MarkStartUpStep("settings loaded");
  if (ending()) return;
  SeedRandom();
  HideToTray();
  MarkStartUpStep("hidden to the tray");
  ScanBooks();
  MarkStartUpStep("books scanned");
  if (ending()) return;
  ApplyOptions(true);
  MarkStartUpStep("options applied (hotkeys, books loaded, timers, skin, sound)");
  TellRefusedHotKeys();  // names nothing once the program is ending
  if (ending()) return;
  if (FirstRun || TotalQuoteCount <= 0) {
    DisplayQuote();  // nothing picked yet: the welcome text
    ShowPopUp();
    FirstRun = false;
    MarkStartUpStep("welcome text shown");
  }
  StartUpDone = true;
  if (ending()) return;
  if (OptionsForm->CheckBoxShowQuoteOnStart.Checked() && TotalQuoteCount > 0) {
    PickRandomQuote();
    ShowPopUp();
    MarkStartUpStep("quote shown");
  }
  if (ending()) return;
  // On the defaults of an unread settings file the program does not go to the network.
  if (OptionsForm->CheckBoxCheckUpdates.Checked() && !SettingsUnread) {
    CheckForUpdates("-shownew -nothingexit -dontoffervmupdaterpage -silenterror");
    MarkStartUpStep("update check started");
  }
  TrimWorkingSet();
  MarkStartUpStep("working set trimmed");
}

LRESULT TMainForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  switch (msg) {
    case WM_MOVE: OnFormMove(message); return message.Result;
    case WM_CLOSE: WMClose(message); return message.Result;
    case WM_QUERYENDSESSION: WMQueryEndSession(message); return message.Result;
    case WM_ENDSESSION: WMEndSession(message); return message.Result;
    case WM_USER: WMUser(message); return message.Result;
    default: return TForm::WndProc(msg, wParam, lParam);
  }
}

void TMainForm::OnFormMove(TMessage&) {}

void TMainForm::WMClose(TMessage& message) {
  if (message.WParam == kExitRequestWParam) {
    if (message.LParam == kExitRequestLParam) EndAsAskedFromOutside();
    return;  // 98 with another lParam: nothing at all
  }
  Close();  // without ExitRequested this hides the window to the tray
}

void TMainForm::WMUser(TMessage& message) {
  if (message.WParam == kExitRequestWParam && message.LParam == kExitRequestLParam)
    EndAsAskedFromOutside();
}

void TMainForm::WMQueryEndSession(TMessage& message) {
  message.Result = 1;  // the session may end
  EndAsAskedFromOutside();
}

void TMainForm::WMEndSession(TMessage&) { EndAsAskedFromOutside(); }

void TMainForm::EndAsAskedFromOutside() {
  ExitRequested = true;
  ExitAskedFromOutside = true;
  Close();
}

void TMainForm::FormCloseQuery(TComponent*, bool& canClose) {
  if (!ExitRequested) {
    HideToTray();
    canClose = false;
    return;
  }
  if (ExitCarriedOut) return;  // saved once; the program is ending
  // An options dialog still open keeps what it holds: its book switches are stored
  // for the save. Nothing is applied while the program ends (no sound file loaded,
  // no quote laid out, no hotkey or Run value touched).
  if (OptionsForm && OptionsForm->Modal()) OptionsForm->StoreDisabledBooks();
  // Nothing may keep the program from ending, not even a failed save.
  try {
    SaveOptions();
  } catch (...) {
  }
  UnregisterHotKeys();
  ExitCarriedOut = true;
  canClose = true;
}

void TMainForm::ItemCheckForUpdatesClick(TComponent*) { CheckForUpdates("-show"); }

// One check at a time. Asked for again while one runs (it waits for its server, or its
// result is open), none starts: an open result comes to the front. While the check
// waits for its server it answers only sent messages; a click on the tray icon among
// them is carried out once the wait is over (a check started there would run inside
// the first one's wait and share its deadline). An exit request ends the check at once.
void TMainForm::CheckForUpdates(std::string switches) {
  if (UpdateCheckRunning) {
    if (HWND result = ShownDialog()) {
      SetWindowPos(result, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      Seams().SetForeground(result);
    }
    return;
  }
  if (Application.Ending()) return;
  UpdateCheckRunning = true;
  Application.SetHoldingCommands(true);
  struct Done {
    TMainForm& form;
    ~Done() {
      Application.SetHoldingCommands(false);
      form.UpdateCheckRunning = false;
    }
  } done{*this};
  KV_SetUpdateReportGate(UpdateReportWanted);
  KV_SetUpdateCheckStop(ProgramEnding);
  UpdateCalls().RunCheck(DisplayName, Handle(), ProgramFolder, "", switches, "a", false);
}

void TMainForm::TakeWaitingExitRequest() {
  if (!Handle()) return;
  MSG msg;
  for (UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_USER)}) {
    while (PeekMessageA(&msg, Handle(), message, message, PM_REMOVE)) DispatchMessageA(&msg);
  }
}

bool TMainForm::EndingNow() {
  // Carried out before the settings are read, a request would save the defaults over
  // them: until then it only keeps new windows away, and the start-up carries it out
  // once they are read.
  if (SettingsPending) return Application.Terminated() || ExitRequestWaiting();
  TakeWaitingExitRequest();
  return Application.Terminated();
}

bool TMainForm::ExitRequestWaiting() {
  if (!Handle()) return false;
  MSG msg;
  for (UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_USER)}) {
    if (PeekMessageA(&msg, Handle(), message, message, PM_NOREMOVE | PM_NOYIELD) &&
        msg.wParam == kExitRequestWParam && msg.lParam == kExitRequestLParam)
      return true;
  }
  return false;
}

TUpdateCalls& UpdateCalls() {
  static TUpdateCalls calls{KV_WriteUpdaterRedirectFile, KV_RunUpdateCheck};
  return calls;
}

void ResetUpdateCalls() { UpdateCalls() = TUpdateCalls{KV_WriteUpdaterRedirectFile, KV_RunUpdateCheck}; }

void StopAppWindowFromAppearingOnTaskbar() {
  HWND appWindow = Application.Handle();
  LONG_PTR style = GetWindowLongPtrA(appWindow, GWL_EXSTYLE);
  SetWindowLongPtrA(appWindow, GWL_EXSTYLE, (style & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  Application.SetMainFormOnTaskBar(false);
  ShowWindow(appWindow, SW_HIDE);
}
