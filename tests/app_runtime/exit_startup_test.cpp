#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/StartUpTrace.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win_mini.h"
#include "tests/app_runtime/runtime_fixture.h"
#include "tests/support/HotKeyHolder.h"
#include "tests/support/ShownWindows.h"

namespace {

bool HotKeyIsFree(WORD shortcut) {
  THotKeyManager probe;
  return probe.AddHotKey(shortcut) != 0;
}

}  // namespace

// The recorder that the start-up tests rely on sees a window that comes up and goes
// again, by each road: the quote window popped up and hidden to the tray, and a
// plain window shown without activation and through SetWindowPos.
TEST_F(RuntimeTest, ShownWindowsAreRecordedThoughHiddenAgain) {
  ScanAndApply();
  HWND plain = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "plain", WS_POPUP, 0, 0, 50, 20, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  ShownWindows shown;
  ASSERT_TRUE(shown.Hooked());
  main->ShowPopUp();
  main->HideToTray();
  EXPECT_FALSE(IsWindowVisible(main->Handle()));
  EXPECT_TRUE(shown.Saw(main->Handle()));
  ShowWindow(plain, SW_SHOWNA);
  ShowWindow(plain, SW_HIDE);
  EXPECT_TRUE(shown.Saw(plain));
  const size_t before = shown.List().size();
  SetWindowPos(plain, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(plain, SW_HIDE);
  EXPECT_EQ(shown.List().size(), before + 1);
  DestroyWindow(plain);
}

TEST_F(RuntimeTest, OnlyTheExactExitRequestEndsTheProgram) {
  ScanAndApply();
  main->ShowPopUp();
  std::string ini = folder + "Orvane.ini";

  // wParam 98 with another lParam: nothing at all, not even a hide.
  SendMessageA(main->Handle(), WM_CLOSE, 98, 98);
  SendMessageA(main->Handle(), WM_USER, 98, 97);
  SendMessageA(main->Handle(), WM_USER, 98, 98);
  SendMessageA(main->Handle(), WM_USER, 97, 99);
  EXPECT_FALSE(main->IsHiddenInTray());
  EXPECT_FALSE(main->ExitRequested);

  // A plain close only hides the window.
  SendMessageA(main->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(main->IsHiddenInTray());
  EXPECT_FALSE(main->ExitRequested);
  EXPECT_EQ(GetFileAttributesA(ini.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(HotKeyIsFree(0xE000 | VK_F7));

  SendMessageA(main->Handle(), WM_USER, 98, 99);
  EXPECT_TRUE(main->ExitRequested);
  EXPECT_NE(ReadFileBytes(ini).find("[OptionsForm.rsPropSaver1]"), std::string::npos);
  EXPECT_TRUE(HotKeyIsFree(0xE000 | VK_F7)) << "hotkeys released on exit";
}

TEST_F(RuntimeTest, ExitRequestAsCloseMessageSavesToo) {
  ScanAndApply();
  SendMessageA(main->Handle(), WM_CLOSE, 98, 99);
  EXPECT_TRUE(main->ExitRequested);
  EXPECT_NE(ReadFileBytes(folder + "Orvane.ini").find("[MainForm.rsPropSaver1]"), std::string::npos);
}

TEST_F(RuntimeTest, SessionEndAnswersOneAndSavesWithoutAsking) {
  ScanAndApply();
  EXPECT_EQ(SendMessageA(main->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 1);
  EXPECT_TRUE(main->ExitRequested);
  EXPECT_NE(ReadFileBytes(folder + "Orvane.ini").find("[OptionsForm.rsPropSaver1]"), std::string::npos);
  EXPECT_TRUE(messageBoxes.empty());
}

// Once the program is ending, a further request saves nothing again: the session's
// end after its query, a second exit request, Exit after an exit request. The file
// removed after the first save must stay away.
TEST_F(RuntimeTest, ASecondExitRequestSavesNothingAgain) {
  ScanAndApply();
  const std::string ini = folder + "Orvane.ini";
  const struct {
    const char* name;
    UINT first, then;  // 0: the Exit item of the tray menu
    WPARAM firstW, thenW;
    LPARAM firstL, thenL;
  } pairs[] = {
      {"session end", WM_QUERYENDSESSION, WM_ENDSESSION, 0, TRUE, ENDSESSION_LOGOFF, ENDSESSION_LOGOFF},
      {"two exit requests", WM_USER, WM_CLOSE, 98, 98, 99, 99},
      {"exit request, then Exit", WM_USER, 0, 98, 0, 99, 0},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.name);
    main->ExitRequested = false;
    main->ExitCarriedOut = false;
    SendMessageA(main->Handle(), p.first, p.firstW, p.firstL);
    ASSERT_NE(ReadFileBytes(ini).find("[OptionsForm.rsPropSaver1]"), std::string::npos);
    ASSERT_TRUE(DeleteFileA(ini.c_str()));
    if (p.then == 0) main->ExitItem2.Click();
    else SendMessageA(main->Handle(), p.then, p.thenW, p.thenL);
    EXPECT_EQ(GetFileAttributesA(ini.c_str()), INVALID_FILE_ATTRIBUTES) << "saved a second time";
  }
}

// The program's hidden windows (the application's, the tray icon's) are closed from
// outside by a task killer, which closes every top-level window of a process: they
// stay, and the close is the main form's, which only hides the window to the tray.
// In a child process: a window the close destroyed would be gone for every later test.
TEST_F(RuntimeTest, ACloseOfTheHiddenWindowsIsTheMainForms) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ScanAndApply();
        main->ShowPopUp();
        Application.SetMainForm(main.get());
        const HWND app = Application.Handle();
        const HWND tray = main->acTrayIcon.Handle();
        for (HWND w : {app, tray}) SendMessageA(w, WM_CLOSE, 0, 0);
        std::string faults;
        if (!tray) faults += "no tray icon window\n";
        if (!IsWindow(app)) faults += "the application window is gone\n";
        if (!IsWindow(tray)) faults += "the tray icon window is gone\n";
        if (!IsWindow(main->Handle())) faults += "the quote window is gone\n";
        if (!main->IsHiddenInTray()) faults += "not hidden to the tray\n";
        if (main->ExitRequested || Application.Terminated()) faults += "the program ends\n";
        EndChild(faults);
      },
      ::testing::ExitedWithCode(0), "");
}

// A settings file that cannot be saved is kept as it is and the exit goes on. Only
// the user's own Exit reports the failure: an exit asked by another program or by
// the end of the session waits for nobody.
TEST_F(RuntimeTest, FailedSaveIsReportedOnlyOnTheUsersOwnExit) {
  ScanAndApply();
  const std::string ini = folder + "Orvane.ini";
  const std::string kept = "[Kept]\r\nmine=1\r\n\r\n";
  enum Kind { kReadOnly, kLocked, kFolder };
  struct Trigger {
    const char* name;
    UINT message;  // 0: the Exit item of the tray menu
    WPARAM wParam;
    LPARAM lParam;
  } triggers[] = {{"Exit item", 0, 0, 0},
                  {"WM_USER 98/99", WM_USER, 98, 99},
                  {"WM_CLOSE 98/99", WM_CLOSE, 98, 99},
                  {"WM_QUERYENDSESSION", WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF},
                  {"WM_ENDSESSION", WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF}};
  for (Kind kind : {kReadOnly, kLocked, kFolder}) {
    for (const Trigger& t : triggers) {
      SCOPED_TRACE(std::string(t.name) + " kind " + std::to_string(kind));
      main->ExitRequested = false;
      main->ExitAskedFromOutside = false;
      main->ExitCarriedOut = false;
      main->RegisterHotKeys();
      messageBoxes.clear();
      HANDLE lock = INVALID_HANDLE_VALUE;
      if (kind == kFolder) {
        ASSERT_TRUE(CreateDirectoryA(ini.c_str(), nullptr));
      } else {
        ASSERT_TRUE(WriteFileBytes(ini, kept));
        if (kind == kReadOnly) SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
        if (kind == kLocked)
          lock = CreateFileA(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      }

      if (t.message == 0) main->ExitItem2.Click();
      else SendMessageA(main->Handle(), t.message, t.wParam, t.lParam);

      if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
      EXPECT_TRUE(HotKeyIsFree(0xE000 | VK_F7)) << "the exit went on";
      if (t.message == 0) {
        ASSERT_EQ(messageBoxes.size(), 1u);
        EXPECT_NE(messageBoxes[0].find("could not be saved"), std::string::npos) << messageBoxes[0];
      } else {
        EXPECT_TRUE(messageBoxes.empty()) << messageBoxes[0];
      }
      if (kind == kFolder) {
        EXPECT_TRUE(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
        RemoveDirectoryA(ini.c_str());
      } else {
        EXPECT_EQ(ReadFileBytes(ini), kept);
        SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(ini.c_str());
      }
    }
  }
}

TEST_F(RuntimeTest, FirstStartShowsTheWelcomeTextOnce) {
  AddBook("Wisdom", {"alpha", "beta"});
  options->CheckBoxFirstUse.SetChecked(true);  // as in a fresh settings file
  std::vector<unsigned> seeds;
  Seams().Now = [] { return static_cast<time_t>(1765670400); };
  Seams().Seed = [&](unsigned seed) { seeds.push_back(seed); };

  main->DoStartUp();
  EXPECT_TRUE(main->StartUpDone);
  EXPECT_FALSE(main->FirstRun);
  EXPECT_EQ(main->TotalQuoteCount, 0) << "every book is off on first use";
  EXPECT_EQ(main->QuoteText, "");
  EXPECT_NE(main->RichEditQuote.Text().find("To get started"), std::string::npos);
  EXPECT_FALSE(main->IsHiddenInTray());
  EXPECT_EQ(seeds, std::vector<unsigned>({1765670400u}));
  EXPECT_FALSE(HotKeyIsFree(0xE000 | VK_F7)) << "options applied";
  EXPECT_NE(GetFileAttributesA((folder + "Books\\Wisdom.txt").c_str()), INVALID_FILE_ATTRIBUTES);

  main->HideToTray();
  main->DoStartUp();  // a second call does nothing
  EXPECT_TRUE(main->IsHiddenInTray());
  EXPECT_EQ(seeds.size(), 1u);
}

// A hotkey that another program holds is named once the start-up has applied the
// options; the program goes on to wait in the tray.
TEST_F(RuntimeTest, StartUpNamesAHotKeyHeldByAnotherProgram) {
  AddBook("Wisdom", {"alpha", "beta"});
  WriteFileBytes(folder + "Orvane.ini",
                 "[OptionsForm.rsPropSaver1]\r\nCheckBoxFirstUse.Checked=\"False\"\r\n"
                 "CheckBoxShowQuoteOnStart.Checked=\"False\"\r\n\r\n");
  HotKeyHolder other(options->HotKeyTrigger.HotKey());
  ASSERT_TRUE(other.Held());
  main->DoStartUp();
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_NE(messageBoxes[0].find("Popup Quote: Ctrl+Shift+Alt+F7"), std::string::npos) << messageBoxes[0];
  EXPECT_TRUE(main->StartUpDone);
  EXPECT_TRUE(main->IsHiddenInTray());
  main->UnregisterHotKeys();
}

TEST_F(RuntimeTest, StartWithSettingsWaitsInTheTrayOrShowsAQuote) {
  AddBook("Wisdom", {"alpha", "beta"});
  WriteFileBytes(folder + "Orvane.ini",
            "[OptionsForm.rsPropSaver1]\r\nCheckBoxFirstUse.Checked=\"False\"\r\n"
            "CheckBoxShowQuoteOnStart.Checked=\"False\"\r\n\r\n");
  main->DoStartUp();
  EXPECT_EQ(main->TotalQuoteCount, 2);
  EXPECT_TRUE(main->IsHiddenInTray()) << "nothing to show: it waits in the tray";
  EXPECT_TRUE(main->QuoteText.empty());
}

TEST_F(RuntimeTest, ShowQuoteOnStartPopsUpAQuoteFromTheBooks) {
  AddBook("Wisdom", {"alpha", "beta"});
  WriteFileBytes(folder + "Orvane.ini",
            "[OptionsForm.rsPropSaver1]\r\nCheckBoxFirstUse.Checked=\"False\"\r\n"
            "CheckBoxShowQuoteOnStart.Checked=\"True\"\r\n\r\n");
  main->DoStartUp();
  EXPECT_FALSE(main->IsHiddenInTray());
  EXPECT_TRUE(main->QuoteText == "alpha" || main->QuoteText == "beta") << main->QuoteText;
}

namespace {
std::string g_exePath;
std::string FakeExePath() { return g_exePath; }
}  // namespace

// The user quote file names its own path in its one quote, stored as quote text: its
// backslashes doubled, so that the pop-up shows the path as it is (a folder named
// "tools" or "new" would otherwise show as blanks or a line break).
TEST_F(RuntimeTest, ProgramConstructionInPortableModeWritesTheUserQuoteFileOnce) {
  const std::string program = folder + "tools\\new\\";
  CreateDirectoryA((folder + "tools").c_str(), nullptr);
  CreateDirectoryA(program.c_str(), nullptr);
  g_exePath = program + "Orvane.exe";
  KV_SetModuleFileNameQuery(&FakeExePath);
  WriteFileBytes(program + "ConfigDir.ini", "PORTABLE=true\r\n");
  main->ConstructProgram();
  KV_SetModuleFileNameQuery(nullptr);

  EXPECT_EQ(main->ProgramFolder, program);
  EXPECT_EQ(main->ConfigFolder, program);
  EXPECT_TRUE(main->PortableMode);
  EXPECT_EQ(main->ProgramBooksFolder, program + "Books");
  EXPECT_EQ(main->UserBooksFolder, program + "Books");
  const std::string path = program + "Books\\UserQuotes.txt";
  std::string stored = path;
  KV_ReplaceAll(stored, "\\", "\\\\", false);
  std::string expected =
      std::string("Orvane|User Quotes|Edit this text file (UserQuotes.txt) with any text editor, "
                  "putting each quote or reminder on it's own line.  Or edit this file directly by "
                  "right-clicking on it from the book list in Orvane and selecting edit|User Quotes|") +
      HomePageUrl + "\r\n\r\nEdit this file (" + stored +
      ") and remove this line and replace with your own quotes.\r\n\r\n";
  EXPECT_EQ(ReadFileBytes(path), expected);

  // Popped up, it shows the path as it is.
  options->CheckBoxFirstUse.SetChecked(false);
  main->ScanBooks();
  ASSERT_EQ(main->TotalQuoteCount, 1);
  main->PickRandomQuote();
  const std::string shown = "Edit this file (" + path + ") and remove this line and replace with your own quotes.";
  EXPECT_EQ(main->QuoteText, shown);
  EXPECT_NE(main->RichEditQuote.Text().find(shown), std::string::npos);

  WriteFileBytes(path, "my own quotes\r\n");
  KV_SetModuleFileNameQuery(&FakeExePath);
  main->ConstructProgram();
  KV_SetModuleFileNameQuery(nullptr);
  EXPECT_EQ(ReadFileBytes(path), "my own quotes\r\n") << "an existing file is never rewritten";
}

// Exit from the tray while Preferences is open: the exit stores the dialog's book
// choices and saves, and the dialog's caller saves no second time after it (the
// failed save is reported once). Run in a child process: the exit ends the message loop.
void CALLBACK ChooseExitFromTheTray(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  MainForm->ExitItem2.Click();
}

TEST_F(RuntimeTest, ExitWithPreferencesOpenSavesOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ScanAndApply();
        main->ConfigFolder = folder + "no\\such\\folder\\";
        main->SetIniFileLocation();
        Application.SetMainForm(main.get());
        SetTimer(nullptr, 0, 10, ChooseExitFromTheTray);
        main->PreferencesItemClick(nullptr);  // the user chooses Exit while the dialog runs
        std::string faults;
        if (!main->ExitRequested) faults += "the program goes on\n";
        if (messageBoxes.size() != 1) {
          faults += std::to_string(messageBoxes.size()) + " boxes, not one\n";
          for (const std::string& text : messageBoxes) faults += "box: " + text + "\n";
        }
        EndChild(faults);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {

MSG g_request;  // posted to the main form once the dialog runs

void CALLBACK PostTheRequest(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PostMessageA(MainForm->Handle(), g_request.message, g_request.wParam, g_request.lParam);
}

}  // namespace

// The end of the session or the exit request while Preferences is open, with the
// sound option on and its file missing: the dialog's book switches are saved, and
// nothing of the options apply runs while the program ends (no "can not be
// uploaded" box, no quote picked). Each in a child process:
// the exit ends the message loop.
TEST_F(RuntimeTest, ExitWithPreferencesOpenStoresTheBookSwitchesWithoutApplying) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } requests[] = {{WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF},
                  {WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF},
                  {WM_USER, 98, 99}};
  for (const auto& request : requests) {
    SCOPED_TRACE(request.message);
    EXPECT_EXIT(
        {
          AddBook("Alpha Book", {"alpha"});
          AddBook("Beta Book", {"beta"});
          options->CheckBoxSoundOnPopUp.SetChecked(true);
          options->EditSoundFile.SetText("missing.wav");
          ScanAndApply();
          messageBoxes.clear();  // the start-up's own report of the missing file
          options->CheckListBoxBooks.SetChecked(1, false);  // the user unticks a book
          Application.SetMainForm(main.get());
          g_request.message = request.message;
          g_request.wParam = request.wParam;
          g_request.lParam = request.lParam;
          SetTimer(nullptr, 0, 10, PostTheRequest);
          main->PreferencesItemClick(nullptr);  // the request arrives while the dialog runs
          const std::string ini = ReadFileBytes(folder + "Orvane.ini");
          std::string faults;
          if (!main->ExitRequested || !Application.Terminated()) faults += "the program goes on\n";
          for (const std::string& text : messageBoxes) faults += "box: " + text + "\n";
          if (!main->QuoteText.empty()) faults += "quote picked: " + main->QuoteText + "\n";
          if (ini.find("MemoDisabledBooks.Lines=text:\"Beta Book$0D$0A\"") == std::string::npos)
            faults += "book switches not saved:\n" + ini;
          EndChild(faults);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Once the program is ending no modal form comes up: Preferences asked for after an
// exit request (a click that waited in the queue behind it) does not open, not even
// for a moment. In a child process: the exit ends the message loop.
TEST_F(RuntimeTest, PreferencesDoesNotOpenOnceTheProgramIsEnding) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ScanAndApply();
        Application.SetMainForm(main.get());
        SendMessageA(main->Handle(), WM_USER, 98, 99);
        bool shown = false;
        options->OnShow = [&](TComponent*) { shown = true; };
        main->PreferencesItem.Click();
        EndChild(Application.Terminated() && !shown ? "" : "Preferences opened, or the program goes on\n");
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {

// Another program's exit request, arriving while a box of the start-up waits for
// its answer: the box's own loop dispatches it.
void CALLBACK AskToExitFromOutside(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PostMessageA(MainForm->Handle(), WM_USER, 98, 99);
}

}  // namespace

// A start-up box ended by an exit request: the rest of the start-up brings up no
// window (neither the welcome text nor a quote) and starts no update check. The box
// is the missing sound file's ("This file can not be uploaded."), after which no
// hotkey that another program holds is named, or the naming of that hotkey itself.
// Each in a child process: the exit ends the message loop.
TEST_F(RuntimeTest, ExitRequestDuringAStartUpBoxEndsTheStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (bool soundBox : {true, false})
  for (bool firstRun : {true, false}) {
    SCOPED_TRACE(soundBox ? "the missing sound file's box" : "the refused hotkey's box");
    SCOPED_TRACE(firstRun ? "first run: the welcome text" : "quote on start and update check");
    EXPECT_EXIT(
        {
          if (!firstRun) {
            AddBook("Wisdom", {"alpha", "beta"});
            WriteFileBytes(folder + "Orvane.ini",
                           "[OptionsForm.rsPropSaver1]\r\nCheckBoxFirstUse.Checked=\"False\"\r\n"
                           "CheckBoxShowQuoteOnStart.Checked=\"True\"\r\n"
                           "CheckBoxCheckUpdates.Checked=\"True\"\r\n\r\n");
          }
          if (soundBox) {
            options->CheckBoxSoundOnPopUp.SetChecked(true);
            options->EditSoundFile.SetText("missing.wav");
          }
          HotKeyHolder other(options->HotKeyTrigger.HotKey());
          int checks = 0;
          UpdateCalls().RunCheck = [&](std::string, HWND, std::string, std::string, std::string,
                                       std::string, bool) {
            ++checks;
            return false;
          };
          Seams().ShowMessageBox = [this](HWND owner, const std::string& text,
                                          const std::string& caption, UINT flags) {
            messageBoxes.push_back(text);
            SetTimer(nullptr, 0, 50, AskToExitFromOutside);
            return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);  // the real box
          };
          Application.SetMainForm(main.get());
          ShownWindows shown;
          main->DoStartUp();
          std::string faults;
          if (!shown.Hooked()) faults += "shown windows not recorded\n";
          if (messageBoxes.size() != 1) faults += "boxes: " + std::to_string(messageBoxes.size()) + "\n";
          if (!main->ExitRequested || !Application.Terminated()) faults += "the program goes on\n";
          for (const auto& s : shown.List()) {
            if (s.what.rfind("#32770 ", 0) != 0) faults += "window shown: " + s.what + "\n";
          }
          if (checks) faults += "update check started\n";
          if (!other.Held()) faults += "the other program holds no hotkey\n";
          EndChild(faults);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Another program posts its exit request as soon as the window exists, before the
// start-up is through: once the settings are loaded (and not before, or the save
// would write the defaults over them) the request is carried out, so the options are
// not applied (no box for a missing sound file), no quote comes up and no update
// check starts. In a child process: the exit ends the message loop.
TEST_F(RuntimeTest, ExitRequestPostedEarlyEndsTheStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AddBook("Wisdom", {"alpha", "beta"});
        WriteFileBytes(folder + "Orvane.ini",
                       "[OptionsForm.rsPropSaver1]\r\nCheckBoxFirstUse.Checked=\"False\"\r\n"
                       "CheckBoxShowQuoteOnStart.Checked=\"True\"\r\n"
                       "CheckBoxCheckUpdates.Checked=\"True\"\r\n"
                       "acNumberEditPopUpMinutes.Value=17\r\n\r\n");
        int checks = 0;
        UpdateCalls().RunCheck = [&](std::string, HWND, std::string, std::string, std::string,
                                     std::string, bool) {
          ++checks;
          return false;
        };
        options->CheckBoxSoundOnPopUp.SetChecked(true);
        options->EditSoundFile.SetText("missing.wav");
        Application.SetMainForm(main.get());
        PostMessageA(main->Handle(), WM_USER, 98, 99);
        ShownWindows shown;
        main->DoStartUp();
        std::string faults;
        if (!shown.Hooked()) faults += "shown windows not recorded\n";
        if (!main->ExitRequested || !Application.Terminated()) faults += "the program goes on\n";
        for (const std::string& text : messageBoxes) faults += "box: " + text + "\n";
        for (const auto& s : shown.List()) faults += "window shown: " + s.what + "\n";
        if (!main->QuoteText.empty()) faults += "quote picked: " + main->QuoteText + "\n";
        if (checks) faults += "update check started\n";
        const std::string ini = ReadFileBytes(folder + "Orvane.ini");
        if (ini.find("acNumberEditPopUpMinutes.Value=17") == std::string::npos)
          faults += "the user's settings not kept:\n" + ini;
        EndChild(faults);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {
std::wstring g_wideExePath;
std::wstring WideFakeExePath() { return g_wideExePath; }
std::string g_shellFolder;
std::string FakeShellFolder(int) { return g_shellFolder; }
}  // namespace

// A program folder named outside the code page is found by its short name, and
// its settings and books with it.
TEST_F(RuntimeTest, ProgramFolderOutsideTheCodePage) {
  const std::wstring program = Widen(folder) + L"pf dir \x03a9\x00e9";
  ASSERT_TRUE(CreateDirectoryW(program.c_str(), nullptr));
  if (!HasShortName(program)) GTEST_SKIP() << kNoShortNames;
  ASSERT_TRUE(CreateDirectoryW((program + L"\\Books").c_str(), nullptr));
  ASSERT_TRUE(WriteWideFile(program + L"\\Orvane.exe", "MZ"));
  ASSERT_TRUE(WriteWideFile(program + L"\\ConfigDir.ini", "PORTABLE=true\r\n"));
  ASSERT_TRUE(WriteWideFile(program + L"\\Orvane.ini",
                            "[OptionsForm.rsPropSaver1]\r\nCheckBoxFirstUse.Checked=\"False\"\r\n\r\n"));
  ASSERT_TRUE(WriteWideFile(program + L"\\Books\\Wisdom.txt", "Orvane|Wisdom|about|site|\r\nalpha\r\nbeta\r\n"));
  g_wideExePath = program + L"\\Orvane.exe";
  KV_SetWideModuleFileNameQuery(&WideFakeExePath);
  main->ConstructProgram();
  KV_SetWideModuleFileNameQuery(nullptr);
  EXPECT_TRUE(messageBoxes.empty());
  EXPECT_TRUE(main->PortableMode) << main->ProgramFolder;
  EXPECT_NE(GetFileAttributesW((program + L"\\Books\\UserQuotes.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  main->DoStartUp();
  EXPECT_EQ(main->TotalQuoteCount, 3);  // the book's two and the new user quote file's line
}

// A program folder named outside the code page that has no short name is not used
// silently: the user is told which folder it is.
TEST_F(RuntimeTest, ProgramFolderOutsideTheCodePageWithoutAShortNameIsNamed) {
  g_shellFolder = folder;  // the documents folder, for the settings
  KV_SetSpecialFolderLookup(&FakeShellFolder);
  g_wideExePath = L"C:\\no short name \x03a9\\Orvane.exe";
  KV_SetWideModuleFileNameQuery(&WideFakeExePath);
  main->ConstructProgram();
  KV_SetWideModuleFileNameQuery(nullptr);
  KV_SetSpecialFolderLookup(nullptr);
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_NE(messageBoxes[0].find("C:\\no short name ?\\"), std::string::npos) << messageBoxes[0];
}

namespace {

// Where in the start-up another program's exit request comes: at the end of a step
// the start-up marks, as the quote's rich edit is made (the welcome text or quote
// is being laid out), or as the window is about to come up (once the options are
// applied, the pop-up first asks which window is in front).
enum class Moment { kNone, kStep, kLayout, kShowing };
struct RequestAt {
  Moment moment;
  const char* step;
};
RequestAt g_at;
ShownWindows* g_shown = nullptr;
unsigned g_askedAt = 0;  // the recorder's count when the request was posted; 0: not yet
bool g_optionsApplied = false;
int g_checksAfter = 0;

void PostExitRequestNow() {
  if (g_askedAt || !MainForm) return;
  PostMessageA(MainForm->Handle(), WM_USER, 98, 99);
  g_askedAt = g_shown->Mark();
}

void RequestAtStep(const char* step) {
  if (std::string(step).rfind("options applied", 0) == 0) g_optionsApplied = true;
  if (g_at.moment == Moment::kStep && std::string(step) == g_at.step) PostExitRequestNow();
}

LRESULT CALLBACK RequestAtLayout(int code, WPARAM wParam, LPARAM lParam) {
  char name[64] = "";
  if (code == HCBT_CREATEWND && g_at.moment == Moment::kLayout &&
      GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name) && std::string(name) == "RichEdit20A")
    PostExitRequestNow();
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// The start-up's gate holds to its last step: whenever the exit request comes, no
// window of the start-up comes up after it, not even for a moment (every window
// shown is recorded, not only what is on screen at the end), and no update check
// starts. Without a request the window does come up: the recorder sees it. On a
// first run (the welcome text) and with the quote on start and the update check.
// Each in a child process: the exit ends the message loop.
TEST_F(RuntimeTest, NoStartUpWindowComesUpAfterAnExitRequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const RequestAt moments[] = {
      {Moment::kNone, "no request"},
      {Moment::kStep, "options applied (hotkeys, books loaded, timers, skin, sound)"},
      {Moment::kLayout, "the quote laid out"},
      {Moment::kShowing, "the window about to come up"},
      {Moment::kStep, "welcome text shown"},
      {Moment::kStep, "quote shown"},
  };
  for (bool firstRun : {true, false})
  for (const RequestAt& at : moments) {
    SCOPED_TRACE(at.step);
    SCOPED_TRACE(firstRun ? "first run: the welcome text" : "quote on start and update check");
    const bool reached = std::string(at.step) != (firstRun ? "quote shown" : "welcome text shown");
    if (!reached) continue;
    EXPECT_EXIT(
        {
          AddBook("Wisdom", {"alpha", "beta"});
          WriteFileBytes(folder + "Orvane.ini",
                         std::string("[OptionsForm.rsPropSaver1]\r\nCheckBoxFirstUse.Checked=\"") +
                             (firstRun ? "True" : "False") + "\"\r\n"
                             "CheckBoxShowQuoteOnStart.Checked=\"True\"\r\n"
                             "CheckBoxCheckUpdates.Checked=\"True\"\r\n"
                             "acNumberEditPopUpMinutes.Value=17\r\n\r\n");
          UpdateCalls().RunCheck = [](std::string, HWND, std::string, std::string, std::string,
                                      std::string, bool) {
            if (g_askedAt) ++g_checksAfter;
            return false;
          };
          ShownWindows shown;
          g_shown = &shown;
          g_at = at;
          StartUpStepDone = RequestAtStep;
          HHOOK layout = SetWindowsHookExA(WH_CBT, RequestAtLayout, nullptr, GetCurrentThreadId());
          Seams().GetForeground = [] {
            if (g_at.moment == Moment::kShowing && g_optionsApplied) PostExitRequestNow();
            return GetForegroundWindow();
          };
          Application.SetMainForm(main.get());
          main->DoStartUp();
          UnhookWindowsHookEx(layout);
          StartUpStepDone = nullptr;
          std::string faults;
          if (!shown.Hooked()) faults += "shown windows not recorded\n";
          if (at.moment == Moment::kNone) {
            if (shown.List().empty()) faults += "no window came up without a request\n";
          } else {
            if (!g_askedAt) faults += "the request was never posted\n";
            if (!main->ExitRequested || !Application.Terminated()) faults += "the program goes on\n";
            const auto after = shown.ShownAfter(g_askedAt);
            if (!after.empty()) faults += "shown after the request:\n" + ShownWindows::Describe(after);
            if (g_checksAfter) faults += "update check started after the request\n";
            if (ReadFileBytes(folder + "Orvane.ini").find("acNumberEditPopUpMinutes.Value=17") ==
                std::string::npos)
              faults += "the user's settings not kept\n";
          }
          EndChild(faults);
        },
        ::testing::ExitedWithCode(0), "");
  }
}
