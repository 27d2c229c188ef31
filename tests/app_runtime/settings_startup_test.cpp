// The settings file at start-up. One that exists but cannot be read: the program
// runs on the defaults and nothing outside it follows them (no Run value, no update
// check at start-up), the file is kept; one held by another program for a moment is
// read once it is released; one with CR line ends is read whole.
#include <gtest/gtest.h>
#include <windows.h>

#include "kvutils/Kvutils_encoding.h"
#include "kvutils/Kvutils_win_mini.h"
#include "tests/app_runtime/runtime_fixture.h"
#include "tests/support/TextEncodings.h"

namespace {

const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// What the user keeps: no Run value, no update check, a 17-minute timer, a section of
// another program.
const char kUserSettings[] =
    "[OptionsForm.rsPropSaver1]\r\nCheckBoxStartWithWindows.Checked=\"False\"\r\n"
    "CheckBoxCheckUpdates.Checked=\"False\"\r\nacNumberEditPopUpMinutes.Value=17\r\n\r\n"
    "[Zz]\r\nMarker=\"x\"\r\n\r\n";

// Another program's handle on the file, opened without sharing.
HANDLE LockWithoutSharing(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// A scanner that lets the file go after half a second.
DWORD WINAPI ReleaseLater(void* handle) {
  Sleep(500);
  CloseHandle(handle);
  return 0;
}

// The start-up as the program runs it, from the options' defaults, with the Run value
// named for this test alone and the update check recorded instead of made.
class SettingsAtStartUp : public RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    oldTitle = Application.Title();
    Application.SetTitle("Orvane settings test " + std::to_string(GetCurrentProcessId()));
    UpdateCalls().RunCheck = [this](std::string, HWND, std::string, std::string, std::string,
                                    std::string, bool) {
      ++updateChecks;
      return false;
    };
  }

  void TearDown() override {
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKey, Application.Title().c_str());
    Application.SetTitle(oldTitle);
    ResetUpdateCalls();
    RuntimeTest::TearDown();
  }

  // A fresh program whose options hold their defaults ("Start with Windows" and the
  // start-up check ticked).
  void FreshStart() {
    main.reset(new TMainForm());
    MainForm = main.get();
    main->HandleNeeded();  // the program's window is there from its construction
    main->ProgramFolder = main->ConfigFolder = folder;
    main->ProgramBooksFolder = main->UserBooksFolder = folder + "Books";
    main->SetIniFileLocation();
    options->CheckBoxStartWithWindows.SetChecked(true);
    options->CheckBoxCheckUpdates.SetChecked(true);
    options->acNumberEditPopUpMinutes.SetValue(60);
    messageBoxes.clear();
    updateChecks = 0;
  }

  bool RunValueExists() const {
    return RegGetValueA(HKEY_CURRENT_USER, kRunKey, Application.Title().c_str(), RRF_RT_ANY, nullptr,
                        nullptr, nullptr) == ERROR_SUCCESS;
  }

  void ExitRequest() { SendMessageA(main->Handle(), WM_USER, 98, 99); }

  std::string Ini() const { return folder + "Orvane.ini"; }

  int updateChecks = 0;
  std::string oldTitle;
};

TEST_F(SettingsAtStartUp, AFileLockedForAMomentIsReadOnceReleased) {
  FreshStart();
  WriteFileBytes(Ini(), kUserSettings);
  HANDLE lock = LockWithoutSharing(Ini());
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  HANDLE releaser = CreateThread(nullptr, 0, ReleaseLater, lock, 0, nullptr);
  ASSERT_NE(releaser, nullptr);
  main->DoStartUp();
  EXPECT_EQ(WaitForSingleObject(releaser, 10000), WAIT_OBJECT_0);
  CloseHandle(releaser);

  EXPECT_TRUE(messageBoxes.empty());
  EXPECT_EQ(options->acNumberEditPopUpMinutes.Value(), 17u);
  EXPECT_FALSE(RunValueExists());
  EXPECT_EQ(updateChecks, 0);
  options->acNumberEditPopUpMinutes.SetValue(18);
  ExitRequest();
  const std::string saved = ReadFileBytes(Ini());
  EXPECT_NE(saved.find("acNumberEditPopUpMinutes.Value=18\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[Zz]\r\nMarker=\"x\"\r\n"), std::string::npos) << saved;
}

TEST_F(SettingsAtStartUp, LinesEndingInCarriageReturnsAreReadAndKept) {
  FreshStart();
  WriteFileBytes(Ini(), "[OptionsForm.rsPropSaver1]\racNumberEditPopUpMinutes.Value=17\r"
                        "CheckBoxStartWithWindows.Checked=\"False\"\rCheckBoxCheckUpdates.Checked=\"False\"\r"
                        "[Zz]\rMarker=\"x\"\r");
  main->DoStartUp();
  EXPECT_TRUE(messageBoxes.empty());
  EXPECT_EQ(options->acNumberEditPopUpMinutes.Value(), 17u);
  EXPECT_FALSE(RunValueExists());
  EXPECT_EQ(updateChecks, 0);
  ExitRequest();
  const std::string saved = ReadFileBytes(Ini());
  EXPECT_NE(saved.find("acNumberEditPopUpMinutes.Value=17\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[Zz]\r\nMarker=\"x\"\r\n"), std::string::npos) << saved;
}

// Written by hand as Windows' own reader takes it: a first header after blanks or a
// tab, a comment after a header or blanks inside its brackets, blanks around "=". The
// user's values are used (no Run value, no update check at start-up, 17 minutes) and
// written back once each, with their unknown keys.
TEST_F(SettingsAtStartUp, HandWrittenLayoutsAreReadAndKept) {
  const char* const files[] = {
      "[OptionsForm.rsPropSaver1] ; mine\r\nCheckBoxStartWithWindows.Checked=\"False\"\r\n"
      "CheckBoxCheckUpdates.Checked=\"False\"\r\nacNumberEditPopUpMinutes.Value=17\r\n"
      "Unknown.Key=\"kept\"\r\n[ Zz ]\t# the marker\r\nMarker=\"x\"\r\n",
      "[ OptionsForm.rsPropSaver1\t]\r\nCheckBoxStartWithWindows.Checked=\"False\"\r\n"
      "CheckBoxCheckUpdates.Checked=\"False\"\r\nacNumberEditPopUpMinutes.Value=17\r\n"
      "Unknown.Key=\"kept\"\r\n[Zz]#\r\nMarker=\"x\"\r\n",
      "  [OptionsForm.rsPropSaver1]\r\nCheckBoxStartWithWindows.Checked=\"False\"\r\n"
      "CheckBoxCheckUpdates.Checked=\"False\"\r\nacNumberEditPopUpMinutes.Value=17\r\n"
      "Unknown.Key=\"kept\"\r\n\t[Zz]\r\nMarker=\"x\"\r\n",
      "[OptionsForm.rsPropSaver1]\r\nCheckBoxStartWithWindows.Checked = \"False\"\r\n"
      "CheckBoxCheckUpdates.Checked\t=\tFalse\r\nacNumberEditPopUpMinutes.Value = 17\r\n"
      "Unknown.Key = kept\r\n[Zz]\r\nMarker = \"x\"\r\n",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    FreshStart();
    WriteFileBytes(Ini(), file);
    main->DoStartUp();
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(options->acNumberEditPopUpMinutes.Value(), 17u);
    EXPECT_FALSE(options->CheckBoxStartWithWindows.Checked());
    EXPECT_FALSE(RunValueExists());
    EXPECT_EQ(updateChecks, 0);
    ExitRequest();
    const std::string saved = ReadFileBytes(Ini());
    for (const char* line : {"\r\nacNumberEditPopUpMinutes.Value=17\r\n",
                             "\r\nCheckBoxStartWithWindows.Checked=\"False\"\r\n",
                             "\r\nCheckBoxCheckUpdates.Checked=\"False\"\r\n",
                             "\r\nUnknown.Key=\"kept\"\r\n", "[Zz]\r\nMarker=\"x\"\r\n"}) {
      EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
    }
    EXPECT_EQ(saved.find("acNumberEditPopUpMinutes.Value"), saved.rfind("acNumberEditPopUpMinutes.Value"))
        << saved;
    EXPECT_EQ(saved.find(" ="), std::string::npos) << saved;
    DeleteFileA(Ini().c_str());
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKey, Application.Title().c_str());
  }
}

TEST_F(SettingsAtStartUp, AnUnreadableFileChangesNothingOutsideTheProgram) {
  struct Case {
    const char* name;
    std::string bytes;  // the file's; none: a folder of that name
    bool lock;
  };
  std::vector<Case> cases = {
      {"held without sharing", kUserSettings, true},
      {"a folder", "", false},
      {"NULs but no UTF-16", std::string(kUserSettings) + std::string("\0", 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshStart();
    if (c.bytes.empty()) {
      ASSERT_TRUE(CreateDirectoryA(Ini().c_str(), nullptr));
    } else {
      WriteFileBytes(Ini(), c.bytes);
    }
    HANDLE lock = c.lock ? LockWithoutSharing(Ini()) : INVALID_HANDLE_VALUE;
    ASSERT_TRUE(!c.lock || lock != INVALID_HANDLE_VALUE);

    main->DoStartUp();
    EXPECT_EQ(messageBoxes.size(), 1u) << "the unread file is reported";
    EXPECT_EQ(options->acNumberEditPopUpMinutes.Value(), 60u) << "the program runs on the defaults";
    EXPECT_FALSE(RunValueExists());
    EXPECT_EQ(updateChecks, 0);

    ExitRequest();
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    if (c.bytes.empty()) {
      EXPECT_NE(GetFileAttributesA(Ini().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
      RemoveDirectoryA(Ini().c_str());
    } else {
      EXPECT_EQ(ReadFileBytes(Ini()), c.bytes) << "the file is kept";
      DeleteFileA(Ini().c_str());
    }
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKey, Application.Title().c_str());
  }
}

// Closing Preferences applies the options; the Run value follows only the user's own
// change of "Start with Windows", not the default that stands in for the file.
TEST_F(SettingsAtStartUp, OnlyTheUsersOwnChangeReachesTheRunValue) {
  FreshStart();
  ASSERT_TRUE(CreateDirectoryA(Ini().c_str(), nullptr));
  main->DoStartUp();
  main->ApplyOptions(false);
  EXPECT_FALSE(RunValueExists());
  options->CheckBoxStartWithWindows.SetChecked(false);
  main->ApplyOptions(false);
  options->CheckBoxStartWithWindows.SetChecked(true);
  main->ApplyOptions(false);
  EXPECT_TRUE(RunValueExists());
  main->UnregisterHotKeys();
  RemoveDirectoryA(Ini().c_str());
}

}  // namespace

// "Orvane.ini" saved by an editor as UTF-8 (with or without its mark) or UTF-16:
// a switched-off book whose title holds "é" stays off, and the sound and skin named
// in a folder outside the code page are used by their short names. On exit the file
// is written as ANSI text and names the book as the code page writes it.
TEST_F(SettingsAtStartUp, UnicodeSettingsFileNamesBooksAndFiles) {
  const std::wstring wideFolder = KV_WideFromAnsi(folder);
  const std::wstring outside = wideFolder + L"\x0417\x0432\x0443\x043a";  // Cyrillic
  ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
  if (!HasShortName(outside)) GTEST_SKIP() << kNoShortNames;
  ASSERT_TRUE(WriteWideFile(outside + L"\\ding.wav", "RIFF sound"));
  ASSERT_TRUE(WriteWideFile(outside + L"\\\x0422\x0435\x043c\x0430.skn", "[Colors]\r\nWindow=#FF0000\r\n"));
  const std::wstring text =
      L"[OptionsForm.rsPropSaver1]\r\nCheckBoxStartWithWindows.Checked=\"False\"\r\n"
      L"CheckBoxCheckUpdates.Checked=\"False\"\r\nCheckBoxFirstUse.Checked=\"False\"\r\n"
      L"MemoDisabledBooks.Lines=text:\"Caf\x00e9 \x201c" L"double\x201d$0D$0A\"\r\n"
      L"CheckBoxSoundOnPopUp.Checked=\"True\"\r\nEditSoundFile.Text=\"" + outside + L"\\ding.wav\"\r\n"
      L"CheckBoxUseSkin.Checked=\"True\"\r\nEditSkinFileName.Text=\"" + outside + L"\\\x0422\x0435\x043c\x0430.skn\"\r\n";
  const std::string book = encodings::Utf8(L"Orvane|Caf\x00e9 \x201c" L"double\x201d|x\r\nq1\r\nq2\r\n");
  for (const encodings::Encoding& encoding : encodings::kEncodings) {
    if (std::string(encoding.name) == "ANSI") continue;
    SCOPED_TRACE(encoding.name);
    FreshStart();
    WriteFileBytes(folder + "Books\\Cafe.txt", book);
    WriteFileBytes(folder + "Books\\Other.txt", "Orvane|Other\r\nonly\r\n");
    WriteFileBytes(Ini(), encoding.encode(text));
    main->DoStartUp();
    EXPECT_TRUE(messageBoxes.empty()) << (messageBoxes.empty() ? "" : messageBoxes[0]);
    EXPECT_EQ(main->TotalQuoteCount, 1) << "the book named in the settings stays off";
    const std::string sound = options->EditSoundFile.Text();
    EXPECT_EQ(sound.find('?'), std::string::npos) << sound;
    EXPECT_EQ(main->acWavPlayer1.WaveSound.FileName(), sound);
    EXPECT_TRUE(main->SkinData1.Active());
    EXPECT_EQ(main->SkinData1.Skin().Window, RGB(255, 0, 0));
    ExitRequest();
    const std::string saved = ReadFileBytes(Ini());
    EXPECT_NE(saved.find("MemoDisabledBooks.Lines=text:\"" + encodings::Ansi(L"Caf\x00e9 \x201c" L"double\x201d") +
                         "$0D$0A\"\r\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("EditSoundFile.Text=\"" + sound + "\"\r\n"), std::string::npos) << saved;
  }

  // Where the folder has no short name (a volume without 8.3 names) the program says
  // it cannot use the files, and keeps the names as read.
  FreshStart();
  WriteFileBytes(Ini(), encodings::Utf8(text));
  KV_SetShortNameHook([](WIN32_FIND_DATAW& found) { found.cAlternateFileName[0] = L'\0'; });
  main->DoStartUp();
  KV_SetShortNameHook(nullptr);
  ASSERT_GE(messageBoxes.size(), 1u);
  EXPECT_NE(messageBoxes[0].find("could not be used"), std::string::npos) << messageBoxes[0];
  EXPECT_NE(messageBoxes[0].find(KV_AnsiFromUtf16(outside + L"\\ding.wav")), std::string::npos) << messageBoxes[0];
  EXPECT_FALSE(main->SkinData1.Active());
  ExitRequest();
}
