// The settings storage: the placement string, the safe save and the property
// saver's load/save rules (codec_test.cpp has the value and file codec).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Storage.h"
#include "tests/support/TextEncodings.h"
#include "tests/support/WinTestTools.h"

namespace {

// Every test here writes only inside its own temporary folder: nothing of this
// process's is left in the temp folder at the end.
class NothingLeftInTheTempFolder : public ::testing::Environment {
 public:
  void TearDown() override {
    for (const std::string& name : watch_.TakeLeftovers())
      ADD_FAILURE() << "left in the temp folder: " << name;
  }

 private:
  TempLeftoverWatch watch_{"orvane_test_" + std::to_string(GetCurrentProcessId()) + "_"};
};
::testing::Environment* const g_tempWatch =
    ::testing::AddGlobalTestEnvironment(new NothingLeftInTheTempFolder);

TEST(SettingsPlacement, TenFieldsOnly) {
  int f[10];
  EXPECT_TRUE(TrsParsePlacement("0,1,-1,-1,-8,-30,100,200,500,400", f));
  EXPECT_EQ(-30, f[5]);
  EXPECT_EQ(400, f[9]);
  EXPECT_FALSE(TrsParsePlacement("0,1,-1,-1,-8,-30,100,200,500", f));
  EXPECT_FALSE(TrsParsePlacement("0,1,-1,-1,-8,-30,100,200,500,400,1", f));
  EXPECT_FALSE(TrsParsePlacement("0,1,-1,-1,-8,-30,100,x,500,400", f));
  EXPECT_FALSE(TrsParsePlacement("", f));

  WINDOWPLACEMENT wp{};
  wp.showCmd = SW_SHOWNORMAL;
  wp.flags = 0;
  wp.ptMinPosition = {-1, -1};
  wp.ptMaxPosition = {-1, -1};
  wp.rcNormalPosition = {10, 20, 110, 220};
  EXPECT_EQ("0,1,-1,-1,-1,-1,10,20,110,220", TrsFormatPlacement(wp, false));
  EXPECT_EQ("0,2,-1,-1,-1,-1,10,20,110,220", TrsFormatPlacement(wp, true));

  ASSERT_TRUE(TrsParsePlacement("2,3,4,5,6,7,100,200,500,400", f));
  TrsMergePlacement(f, false, wp);
  EXPECT_EQ(0u, wp.showCmd);  // the stored showCmd never applies
  EXPECT_EQ(2u, wp.flags);
  EXPECT_EQ(6, wp.ptMaxPosition.x);
  EXPECT_EQ(100, wp.rcNormalPosition.left);
  EXPECT_EQ(500, wp.rcNormalPosition.right);
  EXPECT_EQ(400, wp.rcNormalPosition.bottom);
  wp.showCmd = SW_SHOWNORMAL;
  TrsMergePlacement(f, true, wp);
  EXPECT_EQ(static_cast<UINT>(SW_SHOWNORMAL), wp.showCmd);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(SettingsStorage, LoadAndSaveKeepUnknownSectionsAndKeys) {
  TempFolder dir;
  TrsIniData data;
  data.FileName = dir.File("Orvane.ini");
  TrsStorage storage;
  storage.StorageData = &data;

  EXPECT_TRUE(storage.Load());  // missing file: empty storage
  EXPECT_TRUE(storage.Sections().empty());

  // A leftover read-only temporary file from an interrupted save does not block saving.
  WriteFileBytes(data.FileName + ".tmp", "half");
  SetFileAttributesA((data.FileName + ".tmp").c_str(), FILE_ATTRIBUTE_READONLY);
  WriteFileBytes(data.FileName,
                 "[Zeta]\r\nmine=1\r\n[OptionsForm.rsPropSaver1]\r\nHandAdded=word\r\nCheckBoxAutoPopup.Checked=TRUE\r\n");
  ASSERT_TRUE(storage.Load());
  storage.Section("OptionsForm.rsPropSaver1").Set("CheckBoxAutoPopup.Checked", TrsValue::FromString("True"));
  std::string error;
  ASSERT_TRUE(storage.Save(&error)) << error;
  EXPECT_EQ(
      "[OptionsForm.rsPropSaver1]\r\nCheckBoxAutoPopup.Checked=\"True\"\r\nHandAdded=\"word\"\r\n\r\n"
      "[Zeta]\r\nmine=1\r\n\r\n",
      ReadFileBytes(data.FileName));
  EXPECT_FALSE(Exists(data.FileName + ".tmp"));
}

TEST(SettingsStorage, FailedSaveReportsAndLeavesTheOldFile) {
  TempFolder dir;
  TrsIniData data;
  TrsStorage storage;
  storage.StorageData = &data;
  storage.Section("A").Set("k", TrsValue::FromInt(1));

  // The folder is not created by a save.
  data.FileName = dir.File("missing\\Orvane.ini");
  std::string error;
  EXPECT_FALSE(storage.Save(&error));
  EXPECT_NE(std::string::npos, error.find("missing\\Orvane.ini")) << error;
  EXPECT_FALSE(Exists(dir.File("missing")));

  // When the new text cannot be written, the old file stays whole.
  data.FileName = dir.File("Orvane.ini");
  WriteFileBytes(data.FileName, "[Old]\r\nk=1\r\n");
  ASSERT_TRUE(CreateDirectoryA((data.FileName + ".tmp").c_str(), nullptr));
  error.clear();
  EXPECT_FALSE(storage.Save(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ("[Old]\r\nk=1\r\n", ReadFileBytes(data.FileName));
  RemoveDirectoryA((data.FileName + ".tmp").c_str());
  EXPECT_FALSE(Exists(data.FileName + ".tmp"));

  // A read-only file is refused (Windows refuses to replace it) and stays as it was.
  SetFileAttributesA(data.FileName.c_str(), FILE_ATTRIBUTE_READONLY);
  error.clear();
  EXPECT_FALSE(storage.Save(&error));
  EXPECT_NE(std::string::npos, error.find("could not be saved")) << error;
  EXPECT_EQ("[Old]\r\nk=1\r\n", ReadFileBytes(data.FileName));
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY),
            GetFileAttributesA(data.FileName.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(Exists(data.FileName + ".tmp"));
  SetFileAttributesA(data.FileName.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The settings file as an editor saves it, in every encoding: read as the same text,
// written back as ANSI text with CR LF; UTF-16 also without its mark. A character
// the code page lacks reads as the system's conversion gives it, and the file
// written back reads the same at the next start.
TEST(SettingsStorage, EveryEncodingReadsAsTheSameText) {
  TempFolder dir;
  TrsIniData data;
  data.FileName = dir.File("Orvane.ini");
  TrsStorage storage;
  storage.StorageData = &data;
  const std::wstring sample = encodings::kSample;
  const std::wstring text = L"[Mine]\r\nk=\"" + sample + L"\"\r\n\r\n[OptionsForm.rsPropSaver1]\r\n"
                            L"CheckBoxAutoPopup.Checked=\"True\"\r\n\r\n";
  std::vector<std::pair<std::string, std::string>> files;
  for (const encodings::Encoding& encoding : encodings::kEncodings) files.emplace_back(encoding.name, encoding.encode(text));
  files.emplace_back("UTF-16 LE without its mark", encodings::Utf16(text, true));
  files.emplace_back("UTF-16 BE without its mark", encodings::Utf16(text, false));
  // U+4E2D and U+0416: a Han and a Cyrillic letter, not in the Western code page.
  const std::wstring outside = L"[Mine]\r\nk=\"\x4E2D\x0416" L"a\"\r\n";
  files.emplace_back("UTF-8 beyond the code page", encodings::Utf8(outside));
  files.emplace_back("UTF-16 beyond the code page", encodings::Utf16(outside, true));
  for (const auto& file : files) {
    SCOPED_TRACE(file.first);
    const bool beyond = file.first.find("beyond") != std::string::npos;
    WriteFileBytes(data.FileName, file.second);
    std::string error;
    ASSERT_TRUE(storage.Load(&error)) << error;
    const TrsSection* mine = storage.FindSection("Mine");
    ASSERT_TRUE(mine && mine->Find("k"));
    EXPECT_EQ(mine->Find("k")->ToText(), encodings::Ansi(beyond ? L"\x4E2D\x0416" L"a" : sample));
    ASSERT_TRUE(storage.Save(&error)) << error;
    const std::string saved = ReadFileBytes(data.FileName);
    EXPECT_EQ(saved, beyond ? "[Mine]\r\nk=\"" + encodings::Ansi(L"\x4E2D\x0416" L"a") + "\"\r\n\r\n"
                            : encodings::Ansi(text));
    ASSERT_TRUE(storage.Load(&error)) << error;
    ASSERT_TRUE(storage.Save(&error)) << error;
    EXPECT_EQ(ReadFileBytes(data.FileName), saved);
  }

  // Unreadable, and kept: NULs that make no UTF-16 text.
  for (const std::string& bytes : {std::string("[A]\r\nk=1\0\r\n", 11), std::string("[A]\r\nk=\0\0\0\0\r\n", 12)}) {
    SCOPED_TRACE(bytes.size());
    WriteFileBytes(data.FileName, bytes);
    std::string error;
    EXPECT_FALSE(storage.Load(&error));
    EXPECT_NE(std::string::npos, error.find("Orvane.ini")) << error;
    EXPECT_FALSE(storage.Save(&error));
    EXPECT_EQ(bytes, ReadFileBytes(data.FileName));
  }
}

TEST(SettingsStorage, UnreadableFileIsNeverOverwritten) {
  TempFolder dir;
  TrsIniData data;
  data.FileName = dir.File("Orvane.ini");
  WriteFileBytes(data.FileName, "[User]\r\nkept=1\r\n");
  TrsStorage storage;
  storage.StorageData = &data;

  HANDLE lock = CreateFileA(data.FileName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  std::string error;
  EXPECT_FALSE(storage.Load(&error));
  EXPECT_FALSE(error.empty());
  CloseHandle(lock);

  storage.Section("A").Set("k", TrsValue::FromInt(1));
  error.clear();
  EXPECT_FALSE(storage.Save(&error));
  EXPECT_NE(std::string::npos, error.find("not overwritten")) << error;
  EXPECT_EQ("[User]\r\nkept=1\r\n", ReadFileBytes(data.FileName));

  // Once it was read, saving works again.
  ASSERT_TRUE(storage.Load());
  EXPECT_TRUE(storage.Save());
}

TEST(SettingsSaver, BadValuesAreSkippedAndDeadKeysRemoved) {
  TrsStorage storage;
  TrsPropSaver saver;
  saver.Storage = &storage;
  saver.RootSection = "OptionsForm.rsPropSaver1";
  long long number = 60;
  bool flag = false;
  saver.Properties.push_back({"Number.Value",
                              [&](TrsValue& v) {
                                v = TrsValue::FromInt(number);
                                return true;
                              },
                              [&](const TrsValue& v) { return v.ToInteger(number); }});
  saver.Properties.push_back({"Dead.Checked", nullptr, nullptr});
  saver.Properties.push_back({"Flag.Checked",
                              [&](TrsValue& v) {
                                v = TrsValue::FromString(flag ? "True" : "False");
                                return true;
                              },
                              [&](const TrsValue& v) { return v.ToBool(flag); }});
  int placed[10] = {};
  bool placementApplied = false;
  saver.setPlacement = [&](const int f[10]) {
    std::copy(f, f + 10, placed);
    placementApplied = true;
  };
  saver.getPlacement = [&](std::string& text) {
    text = "1,2,3,4,5,6,7,8,9,10";
    return true;
  };

  TrsSection& section = storage.Section("OptionsForm.rsPropSaver1");
  section.Set("Number.Value", TrsValue::FromString("sixty"));
  section.Set("Flag.Checked", TrsValue::FromLiteral("TRUE"));
  section.Set("Dead.Checked", TrsValue::FromString("True"));
  section.Set("FormPlacement", TrsValue::FromString("1,2,3,4,5,6,7,8,9,x"));
  EXPECT_EQ(2, saver.LoadValues());
  EXPECT_EQ(60, number);  // kept its default
  EXPECT_TRUE(flag);      // loading went on after the bad value
  EXPECT_FALSE(placementApplied);

  section.Set("FormPlacement", TrsValue::FromString("1,2,3,4,5,6,7,8,9,10"));
  EXPECT_EQ(1, saver.LoadValues());
  EXPECT_TRUE(placementApplied);
  EXPECT_EQ(10, placed[9]);

  saver.SaveValues();
  const TrsSection& saved = *storage.FindSection("OptionsForm.rsPropSaver1");
  EXPECT_EQ(nullptr, saved.Find("Dead.Checked"));
  EXPECT_TRUE(*saved.Find("Number.Value") == TrsValue::FromInt(60));
  EXPECT_TRUE(*saved.Find("Flag.Checked") == TrsValue::FromString("True"));
  EXPECT_TRUE(*saved.Find("FormPlacement") == TrsValue::FromString("1,2,3,4,5,6,7,8,9,10"));
}

}  // namespace
