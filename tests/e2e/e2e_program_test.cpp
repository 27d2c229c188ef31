// Starts the built Orvane.exe as a user would, from a program folder of its own
// in portable mode, and checks it from the outside: hidden start with no taskbar
// button, the pop-up hotkey, the paste hotkey into an editor, the exit
// request, a second start that finds the saved settings, an exit request
// during a start-up update check that a loopback server stalls, and every exit
// request while the tray icon's menu or the Preferences chosen in it is open.
// The server's header first: winsock2.h must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kvutils/Kvutils_win_mini.h"
#include "platform/TrayIcon.h"
#include "tests/support/TextEncodings.h"
#include "tests/support/WinTestTools.h"
#include "tests/support/UpdateInfo.h"

namespace {

// Hotkeys of this test's settings: Ctrl+Alt+Shift+F5 pops up, +F6 pastes.
const WORD kPopupShortcut = 0xE000 | VK_F5;
const WORD kPasteShortcut = 0xE000 | VK_F6;
const std::vector<std::string> kQuotes = {"Slow water wears the stone.",
                                          "A lamp gives light to others first.",
                                          "The long road starts under your feet.",
                                          "My own note: water the plants."};

// True while some program holds the hotkey.
bool HotKeyTaken(WORD shortcut) {
  UINT mods = ((shortcut & 0x2000) ? MOD_SHIFT : 0) | ((shortcut & 0x4000) ? MOD_CONTROL : 0) |
              ((shortcut & 0x8000) ? MOD_ALT : 0);
  if (!RegisterHotKey(nullptr, 0x7001, mods, shortcut & 0xFF)) return true;
  UnregisterHotKey(nullptr, 0x7001);
  return false;
}

// True when the process has loaded the library (name compared without case).
bool HasLibrary(HANDLE process, const char* name) {
  HMODULE modules[1024];
  DWORD needed = 0;
  if (!EnumProcessModules(process, modules, sizeof(modules), &needed)) return false;
  for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
    char base[MAX_PATH] = "";
    GetModuleBaseNameA(process, modules[i], base, MAX_PATH);
    if (lstrcmpiA(base, name) == 0) return true;
  }
  return false;
}

bool HoldsAQuote(const std::string& text) {
  for (const std::string& q : kQuotes) {
    if (text.find(q) != std::string::npos) return true;
  }
  return false;
}

// Runs a program of the display's host system and waits for it, as Wine's own
// helpers do (xdotool gives input through the X server, as a user's mouse and keys
// do); false when it could not run here.
bool RunHostProgram(std::vector<std::string> args) {
  using Spawn = int (*)(char* const*, int);
  auto spawn = reinterpret_cast<Spawn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp")));
  if (!spawn) return false;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return spawn(argv.data(), 1) == 0;
}

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "orvane_e2e_" + std::to_string(GetCurrentProcessId()) + "\\";
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "Books").c_str(), nullptr);
    CreateDirectoryA((folder + "Sounds").c_str(), nullptr);
    exe = folder + "Orvane.exe";
    ASSERT_TRUE(CopyFileA(WindowsPath(ORVANE_EXE).c_str(), exe.c_str(), FALSE));
    CopyFileA(WindowsPath(ORVANE_SOUNDS_DIR "/notifyquiet.wav").c_str(),
              (folder + "Sounds\\notifyquiet.wav").c_str(), FALSE);
    WriteFileBytes(folder + "ConfigDir.ini", "PORTABLE=true\r\n");
    WriteFileBytes(folder + "Books\\Stones.txt", "Orvane|Stones|Sayings|Stones|\r\n" + kQuotes[0] + "\r\n" +
                                                kQuotes[1] + "\r\n");
    WriteFileBytes(folder + "Books\\Roads.txt", kQuotes[2] + "\r\n");
    // In portable mode the user's Books folder is this one; a user quote file that
    // exists is never rewritten.
    WriteFileBytes(folder + "Books\\UserQuotes.txt", kQuotes[3] + "\r\n");
    WriteSettings(false);
  }
  // The user's settings: books switched on, no Run value, our hotkeys, and the
  // start-up update check (off: no network) as asked.
  void WriteSettings(bool checkUpdates) {
    WriteFileBytes(folder + "Orvane.ini",
              "[OptionsForm.rsPropSaver1]\r\n"
              "CheckBoxCheckUpdates.Checked=\"" + std::string(checkUpdates ? "True" : "False") + "\"\r\n"
              "CheckBoxFirstUse.Checked=\"False\"\r\n"
              "CheckBoxStartWithWindows.Checked=\"False\"\r\n"
              "HotKeyTrigger.HotKey=" + std::to_string(kPopupShortcut) + "\r\n"
              "HotKeyTriggerRandQuote.HotKey=" + std::to_string(kPasteShortcut) + "\r\n\r\n");
  }
  void TearDown() override {
    orvane.Kill();
    editorProcess.Kill();
    RemoveTree(folder);
  }

  // Starts the program and waits until it has applied its settings (its hotkey is
  // held). Probing the hotkey only once the program waits for input keeps the probe
  // from ever holding the combination while the program registers it.
  HWND StartOrvane() {
    if (!orvane.Start("\"" + exe + "\"", folder)) return nullptr;
    if (WaitForInputIdle(orvane.Handle(), 60000) != 0) return nullptr;
    if (!PumpUntil([&] { return HotKeyTaken(kPopupShortcut); }, 10000)) return nullptr;
    return WindowOf(orvane.Pid(), "OrvaneForm");
  }

  // A right-click on the tray icon the way the shell delivers it: a sent message, so
  // the menu and whatever is chosen in it run inside its handler. Older shells send
  // the button-up, newer ones the context-menu note; the program answers the one its
  // icon version expects. True once the menu is up and in front, ready for keys.
  bool OpenTrayMenu(DWORD timeoutMs = 15000) {
    HWND tray = WindowOf(orvane.Pid(), "OrvaneTrayIconWindow");
    if (!tray) return false;
    SendNotifyMessageA(tray, TacTrayIcon::CallbackMessage, MAKEWPARAM(200, 200), WM_RBUTTONUP);
    SendNotifyMessageA(tray, TacTrayIcon::CallbackMessage, MAKEWPARAM(200, 200), WM_CONTEXTMENU);
    return PumpUntil(
        [&] {
          DWORD pid = 0;
          GetWindowThreadProcessId(GetForegroundWindow(), &pid);
          return VisibleWindowOf(orvane.Pid(), "#32768", "") != nullptr && pid == orvane.Pid();
        },
        timeoutMs);
  }

  // Starts an editor of our own (tests/e2e/test_editor.cpp), whose Edit control has
  // the keyboard focus, and waits for its window.
  bool StartEditor(HWND& editor, HWND& edit) {
    if (!editorProcess.Start("\"" + WindowsPath(TEST_EDITOR_EXE) + "\"", "")) return false;
    return PumpUntil(
        [&] {
          editor = VisibleWindowOf(editorProcess.Pid(), "OrvaneTestEditor");
          edit = editor ? ChildOfClass(editor, "Edit") : nullptr;
          return edit != nullptr;
        },
        30000);
  }

  std::string folder, exe;
  TestProcess orvane, editorProcess;
};

}  // namespace

TEST_F(ProgramTest, RunsFromTheTrayPastesSavesAndRestarts) {
  HWND form = StartOrvane();
  ASSERT_TRUE(form) << "Orvane did not start";

  // Hidden, and nothing that could show a taskbar button.
  for (HWND w : TopWindowsOf(orvane.Pid())) {
    char name[128] = {0};
    GetClassNameA(w, name, sizeof(name));
    EXPECT_FALSE(IsWindowVisible(w)) << name;
    LONG exStyle = GetWindowLongA(w, GWL_EXSTYLE);
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW) << name;
  }
  EXPECT_TRUE(GetWindow(form, GW_OWNER)) << "an owned window gets no taskbar button";
  // The tray waits without the quote window's controls, the rich edit's library and
  // the common controls: they come with the first pop-up.
  EXPECT_EQ(GetWindow(form, GW_CHILD), nullptr);
  ASSERT_TRUE(HasLibrary(orvane.Handle(), "user32.dll"));
  EXPECT_FALSE(HasLibrary(orvane.Handle(), "riched20.dll"));
  EXPECT_FALSE(HasLibrary(orvane.Handle(), "comctl32.dll"));

  // The pop-up hotkey shows a quote from the books; pressed again it hides it.
  PressShortcut(kPopupShortcut);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form) != FALSE; }, 15000));
  HWND quote = ChildOfClass(form, "RichEdit20A");
  ASSERT_TRUE(quote);
  EXPECT_TRUE(HasLibrary(orvane.Handle(), "comctl32.dll"));
  EXPECT_TRUE(HoldsAQuote(WindowText(quote))) << WindowText(quote);
  PressShortcut(kPopupShortcut);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(form); }, 15000));

  // The paste hotkey types a quote into the program in front.
  HWND editor = nullptr, edit = nullptr;
  ASSERT_TRUE(StartEditor(editor, edit)) << "error " << editorProcess.LastError();
  bool pasted = false;
  for (int attempt = 0; attempt < 3 && !pasted; ++attempt) {
    // Another window may take the front meanwhile: bring the editor back and try again.
    SetForegroundWindow(editor);
    PumpUntil([&] { return GetForegroundWindow() == editor; }, 3000);
    PressShortcut(kPasteShortcut);
    pasted = PumpUntil([&] { return HoldsAQuote(WindowText(edit)); }, 10000);
  }
  EXPECT_TRUE(pasted) << "the editor holds: " << WindowText(edit);
  EXPECT_FALSE(IsWindowVisible(form)) << "pasting does not show the quote window";
  editorProcess.Kill();

  // The exit request saves the settings and ends the program normally.
  ASSERT_TRUE(PostMessageA(form, WM_USER, 98, 99));
  EXPECT_EQ(orvane.WaitExit(30000), 0u);
  EXPECT_EQ(ReadFileBytes(folder + "Books\\UserQuotes.txt"), kQuotes[3] + "\r\n");
  std::string ini = ReadFileBytes(folder + "Orvane.ini");
  EXPECT_NE(ini.find("[MainForm.rsPropSaver1]\r\nFormPlacement="), std::string::npos) << ini;
  EXPECT_NE(ini.find("HotKeyTrigger.HotKey=" + std::to_string(kPopupShortcut) + "\r\n"),
            std::string::npos) << ini;
  EXPECT_FALSE(HotKeyTaken(kPopupShortcut));
  orvane.Kill();

  // A second start reads what the first one saved: our hotkey, books switched on.
  form = StartOrvane();
  ASSERT_TRUE(form) << "Orvane did not start again";
  PressShortcut(kPopupShortcut);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form) != FALSE; }, 15000));
  EXPECT_TRUE(HoldsAQuote(WindowText(ChildOfClass(form, "RichEdit20A"))));
  ASSERT_TRUE(PostMessageA(form, WM_CLOSE, 98, 99));
  EXPECT_EQ(orvane.WaitExit(30000), 0u);
}

// The update check asks a server that accepts and never answers (or trickles),
// at start-up or chosen from the tray menu, and the program is asked to end in
// each way there is: it ends at once, long before the check's deadline (30 s for
// the whole check), and saves its settings. A right-click on the tray icon during
// the check is held until the check is over: no menu comes up meanwhile, and the
// exit request that follows still ends the program at once.
TEST_F(ProgramTest, ExitRequestDuringAStalledUpdateCheckEndsTheProgramAtOnce) {
  enum Road { kPostedUser, kSentClose, kSessionEnd, kTrayMenuThenRequest };
  const struct {
    const char* name;
    Road road;
    bool fromMenu;  // the check chosen from the tray menu, else the start-up's
    bool trickle;   // else a stall
  } cases[] = {
      {"posted WM_USER 98/99", kPostedUser, false, false},
      {"sent WM_CLOSE 98/99", kSentClose, false, false},
      {"the session's end", kSessionEnd, false, false},
      {"the tray menu asked for, then posted WM_USER 98/99", kTrayMenuThenRequest, false, false},
      {"posted WM_USER 98/99, trickled check from the menu", kPostedUser, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server;
    if (c.trickle) server.ServeTrickle("/version.txt", 500);
    else server.ServeStalled("/version.txt");
    WriteUpdateInfo(folder, server.Url("/version.txt"));
    DeleteFileA((folder + "Orvane.ini").c_str());
    WriteSettings(!c.fromMenu);
    HWND form = nullptr;
    if (c.fromMenu) {
      form = StartOrvane();
      ASSERT_TRUE(form) << "Orvane did not start";
      ASSERT_TRUE(OpenTrayMenu()) << "no tray menu";
      for (int i = 0; i < 5; ++i) PressShortcut(VK_DOWN);  // "Check for Updates"
      PressShortcut(VK_RETURN);
    } else {
      ASSERT_TRUE(orvane.Start("\"" + exe + "\"", folder)) << "error " << orvane.LastError();
    }
    ASSERT_TRUE(PumpUntil([&] { return server.Hits("/version.txt") > 0; }, 60000))
        << "the check never asked";
    form = WindowOf(orvane.Pid(), "OrvaneForm");
    ASSERT_TRUE(form);
    if (c.road == kTrayMenuThenRequest) {
      EXPECT_FALSE(OpenTrayMenu(2000)) << "the tray menu came up during the check";
    }
    const DWORD asked = GetTickCount();
    DWORD_PTR answer = 0;
    switch (c.road) {
      case kPostedUser: ASSERT_TRUE(PostMessageA(form, WM_USER, 98, 99)); break;
      case kSentClose: SendMessageTimeoutA(form, WM_CLOSE, 98, 99, SMTO_NORMAL, 5000, &answer); break;
      case kSessionEnd:
        SendMessageTimeoutA(form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
        SendMessageTimeoutA(form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
        break;
      case kTrayMenuThenRequest: ASSERT_TRUE(PostMessageA(form, WM_USER, 98, 99)); break;
    }
    EXPECT_EQ(orvane.WaitExit(10000), 0u)
        << "still running " << (GetTickCount() - asked) / 1000 << " s after the request";
    std::printf("[ %s ] ended %lu ms after the request\n", c.name,
                static_cast<unsigned long>(GetTickCount() - asked));
    EXPECT_NE(ReadFileBytes(folder + "Orvane.ini").find("[MainForm.rsPropSaver1]"),
              std::string::npos);
    orvane.Kill();
  }
}

// An exit request posted as soon as the window exists, while the start-up still
// reads the settings (held for a moment by another program): the program reads
// them, saves them and ends, and neither shows its start-up quote nor asks the
// update server anything.
TEST_F(ProgramTest, ExitRequestPostedEarlyInTheStartUpEndsIt) {
  LoopbackHttpServer server;
  server.Serve("/version.txt", "<Program_Version>9.9</Program_Version>\n");
  WriteUpdateInfo(folder, server.Url("/version.txt"));
  const std::string ini = folder + "Orvane.ini";
  WriteFileBytes(ini, "[OptionsForm.rsPropSaver1]\r\n"
                      "CheckBoxCheckUpdates.Checked=\"True\"\r\n"
                      "CheckBoxFirstUse.Checked=\"False\"\r\n"
                      "CheckBoxShowQuoteOnStart.Checked=\"True\"\r\n"
                      "CheckBoxStartWithWindows.Checked=\"False\"\r\n"
                      "acNumberEditPopUpMinutes.Value=17\r\n\r\n");
  HANDLE lock = CreateFileA(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(orvane.Start("\"" + exe + "\"", folder)) << "error " << orvane.LastError();
  HWND form = nullptr;
  const bool found = PumpUntil([&] { return (form = WindowOf(orvane.Pid(), "OrvaneForm")) != nullptr; }, 60000);
  if (found) PostMessageA(form, WM_USER, 98, 99);
  CloseHandle(lock);
  ASSERT_TRUE(found) << "no window";
  bool shown = false;
  PumpUntil([&] {
    shown = shown || IsWindowVisible(form);
    return WaitForSingleObject(orvane.Handle(), 0) == WAIT_OBJECT_0;
  }, 20000);
  EXPECT_EQ(orvane.WaitExit(0), 0u);
  EXPECT_FALSE(shown) << "a quote came up";
  EXPECT_EQ(server.Hits("/version.txt"), 0) << "the update check asked";
  EXPECT_NE(ReadFileBytes(ini).find("acNumberEditPopUpMinutes.Value=17"), std::string::npos)
      << ReadFileBytes(ini);
}

// Windows' task killer without /f asks a program to close by a WM_CLOSE to every
// top-level window it has, hidden ones too. The program hides to the tray as for
// any close and keeps its windows and icon: it still answers an exit request
// afterwards, and saves. Preferences was open once, so its windows are there to be
// closed, the skin list's drop-down among them: the list still drops down.
TEST_F(ProgramTest, TaskKillerCloseLeavesTheProgramWhole) {
  HWND form = StartOrvane();
  ASSERT_TRUE(form) << "Orvane did not start";
  ASSERT_TRUE(OpenTrayMenu()) << "no tray menu";
  PressShortcut('P');  // "&Preferences"
  HWND options = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] { return (options = VisibleWindowOf(orvane.Pid(), "OrvaneForm", "Orvane Options")) != nullptr; }, 15000))
      << "Preferences did not open";
  PostMessageA(options, WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(options); }, 15000));
  // Popped up first, so that the close shows: it hides the window to the tray.
  PressShortcut(kPopupShortcut);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form) != FALSE; }, 15000));
  std::vector<std::pair<HWND, std::string>> before;
  for (HWND w : TopWindowsOf(orvane.Pid())) {
    char name[128] = {0};
    GetClassNameA(w, name, sizeof(name));
    before.emplace_back(w, name);
  }
  TestProcess taskkill;
  ASSERT_TRUE(taskkill.Start("taskkill.exe /pid " + std::to_string(orvane.Pid()), ""))
      << "error " << taskkill.LastError();
  ASSERT_NE(taskkill.WaitExit(30000), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(form); }, 15000)) << "no close arrived";
  // A double-click on the icon, posted as the older shells deliver it, comes after
  // the closes in the program's queue: the icon's window and the quote window are
  // still there to pop up a quote.
  HWND tray = WindowOf(orvane.Pid(), "OrvaneTrayIconWindow");
  ASSERT_TRUE(tray);
  PostMessageA(tray, TacTrayIcon::CallbackMessage, 0, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(form) != FALSE; }, 15000)) << "no quote came up";
  EXPECT_EQ(orvane.WaitExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "the program ended";
  // The program's own windows, the buttons' tooltips and the skin list's drop-down (the
  // system's input method window comes and goes).
  bool tips = false, dropDown = false;
  for (const auto& w : before) {
    const bool tip = w.second == "tooltips_class32";
    tips = tips || tip;
    dropDown = dropDown || w.second == "ComboLBox";
    if (tip || w.second == "ComboLBox" || w.second.rfind("Orvane", 0) == 0) {
      EXPECT_TRUE(IsWindow(w.first)) << w.second << " was destroyed";
    }
  }
  EXPECT_TRUE(tips) << "no tooltip window to close";
  EXPECT_TRUE(dropDown) << "no drop-down list to close";
  EXPECT_TRUE(HotKeyTaken(kPopupShortcut));
  // The skin list drops down in Preferences opened again.
  ASSERT_TRUE(OpenTrayMenu()) << "no tray menu";
  PressShortcut('P');
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(options) != FALSE; }, 15000)) << "Preferences did not open";
  HWND skins = ChildOfClass(options, "ComboBox");
  ASSERT_TRUE(skins);
  SendMessageA(skins, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(PumpUntil([&] { return VisibleWindowOf(orvane.Pid(), "ComboLBox") != nullptr; }, 5000))
      << "the skin list does not drop down";
  SendMessageA(skins, CB_SHOWDROPDOWN, FALSE, 0);
  ASSERT_TRUE(PostMessageA(form, WM_USER, 98, 99));
  EXPECT_EQ(orvane.WaitExit(10000), 0u) << "the exit request was not answered";
  EXPECT_NE(ReadFileBytes(folder + "Orvane.ini").find("[MainForm.rsPropSaver1]"), std::string::npos);
}

// The program in a folder named outside the code page, with a book named so too,
// started by its own (wide) name as the shell starts it: it finds its sounds and
// settings by the folder's short name and draws from that book, with no box to
// answer on the way.
TEST_F(ProgramTest, RunsFromAFolderNamedOutsideTheCodePage) {
  const std::wstring program = Widen(folder) + L"pf dir \x03a9\x00e9\\";
  ASSERT_TRUE(CreateDirectoryW(program.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((program + L"Books").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((program + L"Sounds").c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(Widen(exe).c_str(), (program + L"Orvane.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(Widen(folder + "Sounds\\notifyquiet.wav").c_str(),
                        (program + L"Sounds\\notifyquiet.wav").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(Widen(folder + "Orvane.ini").c_str(), (program + L"Orvane.ini").c_str(), FALSE));
  ASSERT_TRUE(WriteWideFile(program + L"ConfigDir.ini", "PORTABLE=true\r\n"));
  ASSERT_TRUE(WriteWideFile(program + L"Books\\UserQuotes.txt", "// nothing of mine yet\r\n"));
  const std::string quote = "Read from a book named outside the code page.";
  ASSERT_TRUE(WriteWideFile(program + L"Books\\\x0446\x0438\x0442\x0430\x0442\x044b.txt",
                            "Orvane|Cyrillic|||\r\n" + quote + "\r\n"));
  if (!HasShortName(program.substr(0, program.size() - 1)) ||
      !HasShortName(program + L"Books\\\x0446\x0438\x0442\x0430\x0442\x044b.txt")) {
    GTEST_SKIP() << kNoShortNames;
  }

  ASSERT_TRUE(orvane.StartWide(L"\"" + program + L"Orvane.exe\"", program)) << "error " << orvane.LastError();
  ASSERT_EQ(WaitForInputIdle(orvane.Handle(), 60000), 0u);
  ASSERT_TRUE(PumpUntil([&] { return HotKeyTaken(kPopupShortcut); }, 10000)) << "settings not found";
  HWND form = WindowOf(orvane.Pid(), "OrvaneForm");
  ASSERT_TRUE(form);
  EXPECT_TRUE(TopWindowsOf(orvane.Pid(), "#32770").empty()) << "a message box is up";
  PressShortcut(kPopupShortcut);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form) != FALSE; }, 15000));
  EXPECT_NE(WindowText(ChildOfClass(form, "RichEdit20A")).find(quote), std::string::npos);
  ASSERT_TRUE(PostMessageA(form, WM_USER, 98, 99));
  EXPECT_EQ(orvane.WaitExit(30000), 0u);
}

// The tray icon's menu opened as the shell opens it, Preferences chosen in it or
// the menu left open, then each way of asking the program to end: it saves and
// ends within seconds.
TEST_F(ProgramTest, EveryExitRequestEndsTheProgramWithATrayMenuOrPreferencesOpen) {
  struct Trigger {
    const char* name;
    UINT first;
    WPARAM firstW;
    LPARAM firstL;
    UINT then;  // 0: none
    bool sent;  // sent as the system sends it, else posted as another program may
    bool menuOnly;  // asked while the tray menu is still open
  } triggers[] = {
      {"WM_USER 98/99", WM_USER, 98, 99, 0, false, false},
      {"WM_CLOSE 98/99", WM_CLOSE, 98, 99, 0, false, false},
      {"sent WM_CLOSE 98/99", WM_CLOSE, 98, 99, 0, true, false},
      {"session end", WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, WM_ENDSESSION, true, false},
      {"WM_USER 98/99 with the menu open", WM_USER, 98, 99, 0, false, true},
      {"session end with the menu open", WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, WM_ENDSESSION,
       true, true},
  };
  for (const Trigger& t : triggers) {
    SCOPED_TRACE(t.name);
    DeleteFileA((folder + "Orvane.ini").c_str());
    WriteSettings(false);
    HWND form = StartOrvane();
    ASSERT_TRUE(form) << "Orvane did not start";
    ASSERT_TRUE(OpenTrayMenu()) << "no tray menu";
    if (!t.menuOnly) {
      PressShortcut('P');  // "&Preferences"
      ASSERT_TRUE(PumpUntil(
          [&] { return VisibleWindowOf(orvane.Pid(), "OrvaneForm", "Orvane Options") != nullptr; },
          15000))
          << "Preferences did not open";
    }

    const DWORD asked = GetTickCount();
    DWORD_PTR answer = 0;
    if (t.sent) {
      SendMessageTimeoutA(form, t.first, t.firstW, t.firstL, SMTO_NORMAL, 5000, &answer);
      if (t.then) SendMessageTimeoutA(form, t.then, TRUE, t.firstL, SMTO_NORMAL, 5000, &answer);
    } else {
      ASSERT_TRUE(PostMessageA(form, t.first, t.firstW, t.firstL));
    }
    EXPECT_EQ(orvane.WaitExit(10000), 0u)
        << "still running " << (GetTickCount() - asked) / 1000 << " s after the request";
    EXPECT_NE(ReadFileBytes(folder + "Orvane.ini").find("[MainForm.rsPropSaver1]"),
              std::string::npos);
    orvane.Kill();
  }
}

// A settings file that cannot be saved (read-only, or locked by another program) and
// an exit asked from outside: no box waits for a click, the program ends at once
// and the file is kept as it was.
TEST_F(ProgramTest, ExitAskedFromOutsideWithASettingsFileThatCannotBeSavedEndsAtOnce) {
  struct Case {
    const char* name;
    bool locked;  // else read-only
    bool sessionEnd;  // else the exit request message, posted
  } cases[] = {{"read-only, exit request", false, false}, {"locked, session end", true, true}};
  const std::string ini = folder + "Orvane.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteSettings(false);
    const std::string kept = ReadFileBytes(ini);
    if (!c.locked) SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
    HWND form = StartOrvane();
    ASSERT_TRUE(form) << "Orvane did not start";
    HANDLE lock = c.locked ? CreateFileA(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                           : INVALID_HANDLE_VALUE;
    if (c.locked) {
      ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    }
    const DWORD asked = GetTickCount();
    if (c.sessionEnd) {
      DWORD_PTR answer = 0;
      SendMessageTimeoutA(form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
      SendMessageTimeoutA(form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
    } else {
      ASSERT_TRUE(PostMessageA(form, WM_USER, 98, 99));
    }
    EXPECT_EQ(orvane.WaitExit(10000), 0u)
        << "still running " << (GetTickCount() - asked) / 1000 << " s after the request";
    EXPECT_TRUE(VisibleWindowOf(orvane.Pid(), "#32770", "") == nullptr);
    orvane.Kill();
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    EXPECT_EQ(ReadFileBytes(ini), kept);
  }
  SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// "Check for Updates" chosen in the tray menu finds a newer version, and its dialog
// waits for "Done" inside the icon's click: an exit request posted meanwhile closes
// it and ends the program.
TEST_F(ProgramTest, ExitRequestWhileTheUpdateDialogIsOpenEndsTheProgram) {
  LoopbackHttpServer server;
  server.Serve("/version.txt", "<Program_Version>9.9</Program_Version>\n");
  server.Serve("/whatsnew.txt", "@9.9\nMuch that is new.\n");
  WriteUpdateInfo(folder, server.Url("/version.txt"));
  HWND form = StartOrvane();
  ASSERT_TRUE(form) << "Orvane did not start";
  ASSERT_TRUE(OpenTrayMenu()) << "no tray menu";
  // "Check for Updates" has no access key: the fifth item down.
  for (int i = 0; i < 5; ++i) PressShortcut(VK_DOWN);
  PressShortcut(VK_RETURN);
  ASSERT_TRUE(PumpUntil(
      [&] { return VisibleWindowOf(orvane.Pid(), "#32770", "Update Check for: Orvane") != nullptr; },
      30000))
      << "no update dialog";
  ASSERT_TRUE(PostMessageA(form, WM_USER, 98, 99));
  EXPECT_EQ(orvane.WaitExit(10000), 0u);
  EXPECT_NE(ReadFileBytes(folder + "Orvane.ini").find("[MainForm.rsPropSaver1]"), std::string::npos);
}

// Popped up by the hotkey and clicked, the quote window keeps the keyboard while r
// draws one quote after another: three presses without a click in between give three
// quotes. Hiding the window for the layout took the display's keyboard focus from it,
// and the second press went nowhere.
TEST_F(ProgramTest, RandomKeyKeepsTheQuoteWindowInFront) {
  std::string many = "Orvane|Many|Sayings|Many|\r\n";
  for (int i = 0; i < 100000; ++i) many += "Saying number " + std::to_string(i) + ".\r\n";
  WriteFileBytes(folder + "Books\\Many.txt", many);
  HWND form = StartOrvane();
  ASSERT_TRUE(form) << "Orvane did not start";
  PressShortcut(kPopupShortcut);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form) != FALSE; }, 15000));
  HWND quote = ChildOfClass(form, "RichEdit20A");
  ASSERT_TRUE(quote);
  // A click on the window brings it to the front; through the X server when it can
  // (the window then holds the display's keyboard focus, as after a user's click).
  RECT client;
  GetClientRect(form, &client);
  POINT at{4, client.bottom - 4};
  ClientToScreen(form, &at);
  if (!RunHostProgram({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"})) {
    SetCursorPos(at.x, at.y);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
  }
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == form; }, 5000));
  std::string shown = WindowText(quote);
  for (int press = 1; press <= 3; ++press) {
    SCOPED_TRACE(press);
    if (!RunHostProgram({"xdotool", "key", "r"})) PressShortcut('R');
    ASSERT_TRUE(PumpUntil([&] { return WindowText(quote) != shown; }, 5000)) << "no new quote";
    shown = WindowText(quote);
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == form; }, 1000));
  }
  ASSERT_TRUE(PostMessageA(form, WM_USER, 98, 99));
  EXPECT_EQ(orvane.WaitExit(30000), 0u);
}

namespace {

BOOL CALLBACK CollectChildText(HWND child, LPARAM texts) {
  reinterpret_cast<std::vector<std::string>*>(texts)->push_back(WindowText(child));
  return TRUE;
}

// The texts of every window inside `parent`.
std::vector<std::string> ChildTexts(HWND parent) {
  std::vector<std::string> texts;
  EnumChildWindows(parent, CollectChildText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

}  // namespace

// Every hand-made file as a Windows editor saves it: "ConfigDir.ini" in UTF-16 (its
// portable copy keeps its settings beside it), "Orvane.ini" in UTF-8 switching off a
// book whose title holds "é", and one book per encoding. Each book's quote shows in
// the quote window, its caption and its link as the code page's own text, and is
// pasted so; the switched-off book never comes; the exit writes the settings as ANSI.
TEST_F(ProgramTest, ReadsEveryFileInTheEncodingItDeclares) {
  const std::wstring sample = encodings::kSample;
  WriteFileBytes(folder + "ConfigDir.ini", "\xFF\xFE" + encodings::Utf16(L"// mine\r\nPORTABLE=true\r\n", true));
  const std::wstring off = L"Off " + sample;
  WriteFileBytes(folder + "Orvane.ini",
                 encodings::Utf8(L"[OptionsForm.rsPropSaver1]\r\nCheckBoxCheckUpdates.Checked=\"False\"\r\n"
                                 L"CheckBoxFirstUse.Checked=\"False\"\r\nCheckBoxStartWithWindows.Checked=\"False\"\r\n"
                                 L"HotKeyTrigger.HotKey=" + std::to_wstring(kPopupShortcut) + L"\r\n"
                                 L"HotKeyTriggerRandQuote.HotKey=" + std::to_wstring(kPasteShortcut) + L"\r\n"
                                 L"MemoDisabledBooks.Lines=text:\"" + off + L"$0D$0A\"\r\n"
                                 L"RadioGroupDateTime.ItemIndex=0\r\n"));  // the quote alone
  for (const char* name : {"Stones.txt", "Roads.txt"}) DeleteFileA((folder + "Books\\" + name).c_str());
  WriteFileBytes(folder + "Books\\UserQuotes.txt", "// nothing of mine yet\r\n");
  WriteFileBytes(folder + "Books\\Off.txt", encodings::Utf8(L"Orvane|" + off + L"|x|x|\r\nswitched off\r\n"));
  std::vector<std::string> quotes;  // as the program must hold them
  for (const encodings::Encoding& encoding : encodings::kEncodings) {
    const std::wstring quote = sample + L" (" + KV_WideFromAnsi(encoding.name) + L")";
    WriteFileBytes(folder + "Books\\" + encoding.name + ".txt",
                   encoding.encode(L"Orvane|" + quote + L"|about|" + quote + L" link|http://example.com/\r\n" +
                                   quote + L"\r\n"));
    quotes.push_back(encodings::Ansi(quote));
  }
  ASSERT_EQ(quotes[0], "Caf\xE9 \x93" "double\x94 \x97 5 \x80 (ANSI)") << "the Western code page";
  auto which = [&](const std::string& text) {
    for (size_t i = 0; i < quotes.size(); ++i) {
      if (text.find(quotes[i]) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  };

  HWND form = StartOrvane();
  ASSERT_TRUE(form) << "Orvane did not start with its portable settings";
  std::vector<bool> shown(quotes.size(), false);
  for (int press = 0; press < 80 && std::count(shown.begin(), shown.end(), false) > 0; ++press) {
    PressShortcut(kPopupShortcut);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form) != FALSE; }, 15000));
    const std::string text = WindowText(ChildOfClass(form, "RichEdit20A"));
    const int book = which(text);
    ASSERT_GE(book, 0) << text;
    EXPECT_EQ(text, quotes[book]);
    EXPECT_EQ(WindowText(form), "Orvane - " + quotes[book]);
    const std::vector<std::string> texts = ChildTexts(form);
    EXPECT_NE(std::find(texts.begin(), texts.end(), quotes[book] + " link"), texts.end()) << text;
    shown[book] = true;
    PressShortcut(kPopupShortcut);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(form); }, 15000));
  }
  EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 0) << "a book never came";

  HWND editor = nullptr, edit = nullptr;
  ASSERT_TRUE(StartEditor(editor, edit)) << "error " << editorProcess.LastError();
  std::vector<bool> pasted(quotes.size(), false);
  for (int paste = 0; paste < 80 && std::count(pasted.begin(), pasted.end(), false) > 0; ++paste) {
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    SetForegroundWindow(editor);
    PumpUntil([&] { return GetForegroundWindow() == editor; }, 3000);
    PressShortcut(kPasteShortcut);
    if (!PumpUntil([&] { return which(WindowText(edit)) >= 0; }, 10000)) continue;  // went elsewhere
    std::string text = WindowText(edit);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    EXPECT_EQ(text, quotes[which(text)]);
    pasted[which(text)] = true;
  }
  EXPECT_EQ(std::count(pasted.begin(), pasted.end(), false), 0) << "a book was never pasted";
  editorProcess.Kill();

  ASSERT_TRUE(PostMessageA(form, WM_USER, 98, 99));
  EXPECT_EQ(orvane.WaitExit(30000), 0u);
  const std::string ini = ReadFileBytes(folder + "Orvane.ini");
  EXPECT_NE(ini.find("MemoDisabledBooks.Lines=text:\"" + encodings::Ansi(off) + "$0D$0A\"\r\n"), std::string::npos)
      << ini;
}
