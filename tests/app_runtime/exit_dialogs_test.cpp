// Once the program is ending nothing acts for the user any more. Each dialog and box
// the user can have open (the export's Save As, the sound's Open, the font dialog, the
// skin list's drop-down, the update dialog, a message box) is up, real, when the
// program is asked to end in each way there is. Whatever it hands back then is
// dropped: no file is written but the settings, nothing is launched, and the options
// keep what they held. Under Wine a common dialog whose loop the exit ends answers as
// if OK had been pressed, with what its fields hold.
// The server's header first: winsock2.h must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <thread>

#include "tests/app_runtime/runtime_fixture.h"
#include "tests/support/UpdateInfo.h"
#include "update/Kvutils_vmu.h"
#include "update/UpdateDialog.h"

namespace {

enum class Dialog { kExport, kSound, kFont, kSkinList, kUpdate, kBox };
enum class Road { kPostedRequest, kSentClose, kLogOff, kRestartManager, kTrayExit };

struct Case {
  Dialog dialog;
  const char* name;
};
const Case kDialogs[] = {{Dialog::kExport, "the export's Save As"},
                         {Dialog::kSound, "the sound's Open"},
                         {Dialog::kFont, "the font dialog"},
                         {Dialog::kSkinList, "the skin list's drop-down"},
                         {Dialog::kUpdate, "the update dialog"},
                         {Dialog::kBox, "a message box"}};
const struct {
  Road road;
  const char* name;
} kRoads[] = {{Road::kPostedRequest, "posted WM_USER 98/99"},
              {Road::kSentClose, "sent WM_CLOSE 98/99"},
              {Road::kLogOff, "log-off"},
              {Road::kRestartManager, "Restart Manager"},
              {Road::kTrayExit, "Exit from the tray menu"}};

// Every file under a folder with its size and write time.
using Files = std::map<std::string, std::pair<ULONGLONG, ULONGLONG>>;
void ListFiles(const std::string& folder, const std::string& under, Files& files) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + under + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ListFiles(folder, under + name + "\\", files);
    } else {
      files[under + name] = {(ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                             (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                 data.ftLastWriteTime.dwLowDateTime};
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

std::vector<std::string> g_updateLaunches;
HINSTANCE RecordUpdateLaunch(HWND, const char*, const char* file, const char*, const char*, int) {
  g_updateLaunches.push_back(file ? file : "");
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
}

Dialog g_dialog;

// Opens the dialog of the case once Preferences is up (inside its loop, as a click would).
void CALLBACK OpenTheDialog(HWND, UINT, UINT_PTR id, DWORD) {
  if (!OptionsForm->Visible()) return;
  KillTimer(nullptr, id);
  switch (g_dialog) {
    case Dialog::kExport:
      OptionsForm->CheckListBoxBooks.SetItemIndex(0);
      OptionsForm->MenuItemExportMultilinePercents.Click();
      break;
    case Dialog::kSound: OptionsForm->ButtonBrowseSoundFile.Click(); break;
    case Dialog::kFont: OptionsForm->ButtonFont.Click(); break;
    case Dialog::kSkinList:
      SetFocus(OptionsForm->ComboBoxSkinList.Handle());
      SendMessageA(OptionsForm->ComboBoxSkinList.Handle(), CB_SHOWDROPDOWN, TRUE, 0);
      break;
    case Dialog::kBox: OptionsForm->SpeedButtonPlay.Click(); break;  // its file is missing
    case Dialog::kUpdate: break;
  }
}

// The Exit item of the tray menu, chosen while the dialog is up.
LRESULT CALLBACK ChooseExit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_APP) {
    MainForm->ExitItem2.Click();
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND SkinDropDown() {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  HWND combo = OptionsForm->ComboBoxSkinList.Handle();
  return combo && GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
}

// The window the case waits for: its dialog or box, or the drop-down list.
HWND OpenWindow(Dialog dialog) {
  if (dialog == Dialog::kSkinList) {
    HWND list = SkinDropDown();
    return list && IsWindowVisible(list) ? list : nullptr;
  }
  return VisibleWindowOf(GetCurrentProcessId(), "#32770");
}

// What the user does in the dialog before the exit comes, without confirming it: a
// size typed, another skin under the mouse.
void ChooseWithoutConfirming(Dialog dialog, HWND window) {
  switch (dialog) {
    case Dialog::kFont:
      SetDlgItemTextA(window, 0x472, "24");  // the size box
      break;
    case Dialog::kSkinList: {
      RECT item{};
      SendMessageA(window, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
      SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(item.left + 2, item.top + 2));
      break;
    }
    default: break;
  }
}

void AskToEnd(Road road, HWND form, HWND exitChooser) {
  DWORD_PTR answer = 0;
  const auto send = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
    SendMessageTimeoutA(form, msg, wParam, lParam, SMTO_NORMAL, 10000, &answer);
  };
  switch (road) {
    case Road::kPostedRequest: PostMessageA(form, WM_USER, 98, 99); break;
    case Road::kSentClose: send(WM_CLOSE, 98, 99); break;
    case Road::kLogOff:
      send(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      send(WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
      break;
    case Road::kRestartManager:
      send(WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
      send(WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
      break;
    case Road::kTrayExit: PostMessageA(exitChooser, WM_APP, 0, 0); break;
  }
}

}  // namespace

// Each dialog in turn, the program asked to end in each way while it is up. Each in
// a child process: the exit ends the message loop.
TEST_F(RuntimeTest, NothingActsOnADialogsAnswerOnceTheProgramEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : kDialogs)
  for (const auto& r : kRoads) {
    SCOPED_TRACE(r.name);
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          AddBook("Wisdom", {"alpha", "beta"});
          CreateDirectoryA((folder + "Skins").c_str(), nullptr);
          for (const char* skin : {"Longhorn.skn", "Second.skn"})
            CopyFileA(WindowsPath(ORVANE_SKINS_DIR "/Longhorn.skn").c_str(),
                      (folder + "Skins\\" + skin).c_str(), FALSE);
          options->CheckBoxUseSkin.SetChecked(true);
          options->EditSoundFile.SetText("missing.wav");
          LoopbackHttpServer server;
          server.Serve("/version.txt", "<Program_Version>9.9</Program_Version>\n");
          server.Serve("/whatsnew.txt", "@9.9\nMuch that is new.\n");
          WriteUpdateInfo(folder, server.Url("/version.txt"));
          ScanAndApply();
          options->FillSkinList();  // as Preferences does when it opens
          // A file the export names without a folder goes to the current folder.
          char startFolder[MAX_PATH] = "";
          GetCurrentDirectoryA(MAX_PATH, startFolder);
          CreateDirectoryA((folder + "current").c_str(), nullptr);
          SetCurrentDirectoryA((folder + "current").c_str());
          ResetSeams();  // the real boxes
          std::vector<std::string> opened;
          Seams().ShellOpen = [&](const std::string& target) { opened.push_back(target); };
          KV_SetUpdateShellExecute(RecordUpdateLaunch);
          WNDCLASSA wc = {};
          wc.lpfnWndProc = ChooseExit;
          wc.hInstance = GetModuleHandleA(nullptr);
          wc.lpszClassName = "OrvaneTestExitChooser";
          RegisterClassA(&wc);
          const HWND exitChooser = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                                   nullptr, wc.hInstance, nullptr);
          Application.SetMainForm(main.get());
          const std::string sound = options->EditSoundFile.Text();
          const TFont font = options->FontDialog.Font();
          const std::string skin = options->EditSkinFileName.Text();
          const std::string skinLoaded = main->SkinData1.SkinFile();
          Files before;
          ListFiles(folder, "", before);

          const HWND form = main->Handle();
          std::atomic<bool> up{false};
          std::atomic<bool> gone{false};
          std::atomic<bool> finished{false};
          std::thread user([&] {
            HWND window = nullptr;
            const DWORD start = GetTickCount();
            while (!(window = OpenWindow(c.dialog)) && GetTickCount() - start < 20000) Sleep(20);
            up = window != nullptr;
            if (window) ChooseWithoutConfirming(c.dialog, window);
            AskToEnd(r.road, form, exitChooser);
            if (c.dialog == Dialog::kUpdate && window) {  // a click behind the request
              PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_KV_WEB_PAGE, BN_CLICKED),
                           reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_KV_WEB_PAGE)));
            }
            const DWORD asked = GetTickCount();
            while (window && IsWindowVisible(window) && GetTickCount() - asked < 10000) Sleep(20);
            gone = !window || !IsWindowVisible(window);
            finished = true;
          });
          g_dialog = c.dialog;
          if (c.dialog == Dialog::kUpdate) {
            main->ItemCheckForUpdates.Click();
          } else {
            SetTimer(nullptr, 0, 20, OpenTheDialog);
            main->PreferencesItem.Click();
          }
          // The second message of a pair is sent once the loop has ended: answered here.
          while (!finished) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
          }
          user.join();

          std::string faults;
          if (!up) faults += "the dialog never came up\n";
          if (!gone) faults += "the dialog stayed up\n";
          if (!main->ExitRequested || !Application.Terminated()) faults += "the program goes on\n";
          Files after;
          ListFiles(folder, "", after);
          for (const auto& f : after) {
            const auto was = before.find(f.first);
            if (f.first != "Orvane.ini" && (was == before.end() || was->second != f.second))
              faults += "written: " + f.first + "\n";
          }
          if (ReadFileBytes(folder + "Orvane.ini").find("[MainForm.rsPropSaver1]") == std::string::npos)
            faults += "the settings were not saved\n";
          for (const std::string& target : opened) faults += "opened: " + target + "\n";
          for (const std::string& target : g_updateLaunches) faults += "launched: " + target + "\n";
          if (options->EditSoundFile.Text() != sound) faults += "sound file: " + options->EditSoundFile.Text() + "\n";
          const TFont now = options->FontDialog.Font();
          if (now.Name() != font.Name() || now.Height() != font.Height())
            faults += "font: " + now.Name() + " " + std::to_string(now.Height()) + "\n";
          if (options->EditSkinFileName.Text() != skin) faults += "skin: " + options->EditSkinFileName.Text() + "\n";
          if (main->SkinData1.SkinFile() != skinLoaded) faults += "skin loaded: " + main->SkinData1.SkinFile() + "\n";
          KV_SetUpdateShellExecute(nullptr);
          DestroyWindow(exitChooser);
          SetCurrentDirectoryA(startFolder);
          EndChild(faults);
        },
        ::testing::ExitedWithCode(0), "");
  }
}
