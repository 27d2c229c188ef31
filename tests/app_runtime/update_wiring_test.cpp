// What the main form hands to the update check: the updater's redirect file at
// construction (not in portable mode) and the switches of the start-up check and
// of the "Check for Updates" items; what the check shows once the program is
// ending, and how its dialog looks with the program's skin.
// The server's header first: winsock2.h must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kvutils/Kvutils_win_mini.h"
#include "tests/app_runtime/runtime_fixture.h"
#include "tests/support/UpdateInfo.h"
#include "update/Kvutils_vmu.h"
#include "update/UpdateDialog.h"

namespace {

const char kStartupSwitches[] = "-shownew -nothingexit -dontoffervmupdaterpage -silenterror";

struct Call {
  std::string name, folder, hint, switches, caption;
  HWND owner;
  bool forceBuiltIn;
};

// Records the calls instead of making them.
struct UpdateCallRecorder {
  UpdateCallRecorder() {
    UpdateCalls().WriteRedirectFile = [this](std::string name, std::string folder) {
      redirects.push_back({name, folder, "", "", "", nullptr, false});
      return true;
    };
    UpdateCalls().RunCheck = [this](std::string name, HWND owner, std::string folder,
                                    std::string hint, std::string switches, std::string caption,
                                    bool forceBuiltIn) {
      checks.push_back({name, folder, hint, switches, caption, owner, forceBuiltIn});
      return false;
    };
  }
  ~UpdateCallRecorder() { ResetUpdateCalls(); }
  std::vector<Call> redirects, checks;
};

std::string g_exePath;
std::string FakeExePath() { return g_exePath; }

}  // namespace

TEST_F(RuntimeTest, RedirectFileIsWrittenOutsidePortableModeOnly) {
  struct Case {
    const char* configDir;
    bool portable;
  } cases[] = {{"CONFIGDIR=.\r\n", false}, {"PORTABLE=true\r\n", true}};
  for (const Case& c : cases) {
    UpdateCallRecorder recorder;
    WriteFileBytes(folder + "ConfigDir.ini", c.configDir);
    g_exePath = folder + "Orvane.exe";
    KV_SetModuleFileNameQuery(&FakeExePath);
    main->ConstructProgram();
    KV_SetModuleFileNameQuery(nullptr);
    EXPECT_EQ(main->PortableMode, c.portable) << c.configDir;
    if (c.portable) {
      EXPECT_TRUE(recorder.redirects.empty());
    } else {
      ASSERT_EQ(recorder.redirects.size(), 1u);
      EXPECT_EQ(recorder.redirects[0].name, "Orvane");
      EXPECT_EQ(recorder.redirects[0].folder, folder);
    }
    EXPECT_TRUE(recorder.checks.empty());
  }
}

TEST_F(RuntimeTest, StartUpAndMenuPassTheirSwitchesToTheUpdateCheck) {
  for (bool checkAtStart : {true, false}) {
    main.reset(new TMainForm());  // a fresh start each time
    MainForm = main.get();
    main->ProgramFolder = folder;
    main->ConfigFolder = folder;
    main->ProgramBooksFolder = main->UserBooksFolder = folder + "Books";
    main->SetIniFileLocation();
    AddBook("Wisdom", {"alpha"});
    WriteFileBytes(folder + "Orvane.ini",
                   std::string("[OptionsForm.rsPropSaver1]\r\nCheckBoxFirstUse.Checked=\"False\"\r\n"
                               "CheckBoxStartWithWindows.Checked=\"False\"\r\n"
                               "CheckBoxCheckUpdates.Checked=\"") +
                       (checkAtStart ? "True" : "False") + "\"\r\n\r\n");
    UpdateCallRecorder recorder;
    main->DoStartUp();
    ASSERT_EQ(recorder.checks.size(), checkAtStart ? 1u : 0u);
    main->ItemCheckForUpdates.Click();
    main->ItemCheckforUpdates2.Click();
    std::vector<std::string> expected = {"-show", "-show"};
    if (checkAtStart) expected.insert(expected.begin(), kStartupSwitches);
    ASSERT_EQ(recorder.checks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const Call& c = recorder.checks[i];
      EXPECT_EQ(c.switches, expected[i]);
      EXPECT_EQ(c.name, "Orvane");
      EXPECT_EQ(c.owner, main->Handle());
      EXPECT_EQ(c.folder, folder);
      EXPECT_EQ(c.hint, "");
      EXPECT_EQ(c.caption, "a");
      EXPECT_FALSE(c.forceBuiltIn);
    }
    EXPECT_TRUE(recorder.redirects.empty());
    main->UnregisterHotKeys();
  }
}

namespace {

// Class names of the dialogs (and boxes) this thread makes while the hook is set.
std::vector<std::string> g_dialogsMade;

LRESULT CALLBACK RecordDialogs(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    char name[64] = "";
    GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
    if (std::string(name) == "#32770") g_dialogsMade.push_back(name);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// An exit request, posted or sent, while the check downloads its what's-new file:
// the program saves and ends, and the check's result never comes up (not even for
// a moment). Each in a child process: the exit ends the message loop.
TEST_F(RuntimeTest, ExitRequestDuringTheCheckShowsNoResult) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (bool sent : {false, true}) {
    SCOPED_TRACE(sent ? "sent" : "posted");
    EXPECT_EXIT(
        {
          LoopbackHttpServer server;
          server.Serve("/version.txt", "<Program_Version>9.9</Program_Version>\n");
          server.Serve("/whatsnew.txt", "@9.9\nMuch that is new.\n", 200, 1500);
          WriteUpdateInfo(folder, server.Url("/version.txt"));
          ScanAndApply();
          Application.SetMainForm(main.get());
          const HWND form = main->Handle();
          std::atomic<bool> asked{false};
          std::thread requester([&] {
            const DWORD start = GetTickCount();
            while (server.Hits("/whatsnew.txt") == 0 && GetTickCount() - start < 20000) Sleep(10);
            DWORD_PTR answer = 0;
            if (sent) SendMessageTimeoutA(form, WM_USER, 98, 99, SMTO_NORMAL, 20000, &answer);
            else PostMessageA(form, WM_USER, 98, 99);
            asked = true;
          });
          HHOOK hook = SetWindowsHookExA(WH_CBT, RecordDialogs, nullptr, GetCurrentThreadId());
          main->CheckForUpdates("-shownew -nothingexit -dontoffervmupdaterpage -silenterror");
          UnhookWindowsHookEx(hook);
          requester.join();
          std::string faults;
          if (!asked || server.Hits("/whatsnew.txt") == 0) faults += "no request during the download\n";
          if (!main->ExitRequested || !Application.Terminated()) faults += "the program goes on\n";
          for (const std::string& name : g_dialogsMade) faults += "window made: " + name + "\n";
          if (ReadFileBytes(folder + "Orvane.ini").find("[MainForm.rsPropSaver1]") == std::string::npos)
            faults += "settings not saved\n";
          EndChild(faults);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

namespace {

struct SkinnedText {
  COLORREF brush = CLR_INVALID;  // of the brush the dialog answers WM_CTLCOLORSTATIC with
  COLORREF shown = CLR_INVALID;  // a pixel at the right end of the control, past its text
};
bool g_dialogSeen = false;
SkinnedText g_texts[3];
const int kTextIds[3] = {IDC_KV_WHATSNEW_LABEL, IDC_KV_MESSAGE, IDC_KV_BODY};

void CALLBACK ReadDialogColours(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = VisibleWindowOf(GetCurrentProcessId(), "#32770");
  if (!dialog || g_dialogSeen) return;
  g_dialogSeen = true;
  RedrawWindow(dialog, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  for (int i = 0; i < 3; ++i) {
    HWND item = GetDlgItem(dialog, kTextIds[i]);
    HDC dc = GetDC(item);
    RECT r;
    GetClientRect(item, &r);
    g_texts[i].shown = GetPixel(dc, r.right - 3, (r.top + r.bottom) / 2);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(item)));
    LOGBRUSH lb = {};
    if (brush && GetObjectA(brush, sizeof lb, &lb)) g_texts[i].brush = lb.lbColor;
    ReleaseDC(item, dc);
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_KV_DONE, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_KV_DONE)));
}

}  // namespace

// With the skin on, the update dialog's read-only texts, its "WHAT'S NEW:" caption
// among them, sit on the dialog's own colour as labels do (as the standard look
// has them on the dialog's grey), not in boxes of the edit colour.
TEST_F(RuntimeTest, SkinnedUpdateDialogShowsItsTextsOnTheDialogColour) {
  ASSERT_TRUE(main->SkinData1.SetSkinFile(ORVANE_SKINS_DIR "/Longhorn.skn"));
  main->SkinData1.SetActive(true);
  const COLORREF window = main->SkinData1.WindowColor();
  ASSERT_NE(window, main->SkinData1.EditColor());
  g_dialogSeen = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, ReadDialogColours);
  KV_ShowUpdateDialog("http://web.test/", "", "", "Update Check", "A newer version is out.", "");
  KillTimer(nullptr, timer);
  main->SkinData1.SetActive(false);
  ASSERT_TRUE(g_dialogSeen);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kTextIds[i]);
    EXPECT_EQ(g_texts[i].brush, window);
    EXPECT_EQ(g_texts[i].shown, window);
  }
}

namespace {

// A window of the test whose sent message asks for an update check, as a command
// given from another window of the program would while the first check waits.
LRESULT CALLBACK AskForACheck(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_APP) {
    MainForm->ItemCheckforUpdates2.Click();
    return 1;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// While the check's result is up: "Check for Updates" asked again from the menu,
// then "Done" (on every result that comes up).
bool g_askedAgain = false;
void CALLBACK CheckAgainThenDone(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = VisibleWindowOf(GetCurrentProcessId(), "#32770");
  if (!dialog) return;
  if (!g_askedAgain) {
    g_askedAgain = true;
    MainForm->ItemCheckForUpdates.Click();
    return;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_KV_DONE, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_KV_DONE)));
}

}  // namespace

// One update check at a time. While a check waits for its server it answers the
// messages other threads send: a check asked for by one of them, and one asked for
// while the first one's result is open, start no second check and no second dialog.
// A double-click on the tray icon (which the shell sends) is not carried out inside
// the wait, but once it is over.
TEST_F(RuntimeTest, OneUpdateCheckAtATime) {
  LoopbackHttpServer server;
  server.Serve("/version.txt", "<Program_Version>9.9</Program_Version>\n", 200, 1000);
  server.Serve("/whatsnew.txt", "@9.9\nMuch that is new.\n");
  WriteUpdateInfo(folder, server.Url("/version.txt"));
  AddBook("Wisdom", {"alpha", "beta"});
  ScanAndApply();
  WNDCLASSA wc = {};
  wc.lpfnWndProc = AskForACheck;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "OrvaneTestCheckAsker";
  RegisterClassA(&wc);
  const HWND asker = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     wc.hInstance, nullptr);
  ASSERT_TRUE(asker);
  const HWND tray = main->acTrayIcon.Handle();
  const HWND form = main->Handle();
  ASSERT_TRUE(tray);
  std::atomic<bool> shownInTheWait{false}, asked{false};
  std::thread user([&] {
    const DWORD start = GetTickCount();
    while (server.Hits("/version.txt") == 0 && GetTickCount() - start < 20000) Sleep(10);
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(tray, TacTrayIcon::CallbackMessage, 0, WM_LBUTTONDBLCLK, SMTO_NORMAL, 20000, &answer);
    shownInTheWait = IsWindowVisible(form) != FALSE;
    SendMessageTimeoutA(asker, WM_APP, 0, 0, SMTO_NORMAL, 20000, &answer);
    asked = true;
  });
  g_dialogsMade.clear();
  g_askedAgain = false;
  HHOOK hook = SetWindowsHookExA(WH_CBT, RecordDialogs, nullptr, GetCurrentThreadId());
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, CheckAgainThenDone);
  main->CheckForUpdates("-show");
  KillTimer(nullptr, timer);
  UnhookWindowsHookEx(hook);
  user.join();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(g_askedAgain) << "no result came up";
  EXPECT_EQ(server.Hits("/version.txt"), 1) << "a second check asked the server";
  EXPECT_EQ(g_dialogsMade.size(), 1u) << "dialogs made";
  EXPECT_FALSE(shownInTheWait) << "the double-click was carried out inside the wait";
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(form) != FALSE; }, 5000))
      << "the double-click was never carried out";
  EXPECT_FALSE(main->UpdateCheckRunning);
  DestroyWindow(asker);
  main->UnregisterHotKeys();
}
