// The settings file codec and storage: value kinds, file layout, reading rules,
// the safe save and the property saver's load/save rules.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/Storage.h"
#include "tests/support/WinTestTools.h"

namespace {

struct ValueCase {
  TrsValue value;
  const char* written;
};

TEST(SettingsValue, EachKindIsWrittenAndReadBack) {
  const ValueCase cases[] = {
      {TrsValue::FromString(""), ""},
      {TrsValue::FromString("True"), "\"True\""},
      {TrsValue::FromString("Arial"), "\"Arial\""},
      {TrsValue::FromString("\"quoted\""), "\"\"quoted\"\""},
      {TrsValue::FromString("a$b"), "\"a$b\""},  // no escaping without control characters
      {TrsValue::FromString("Book One\r\nBook$Two\r\n"), "text:\"Book One$0D$0ABook$$Two$0D$0A\""},
      {TrsValue::FromString("tab\there\x1f"), "text:\"tab$09here$1F\""},
      {TrsValue::FromString("end quote\"\r\n"), "text:\"end quote\"$0D$0A\""},
      {TrsValue::FromString("caf\xe9"), "\"caf\xe9\""},  // bytes above 127 are not control characters
      {TrsValue::FromInt(-2147483640LL), "-2147483640"},
      {TrsValue::FromInt(32855), "32855"},
      {TrsValue::FromInt(0), "0"},
      {TrsValue::FromInt(12345678901LL), "12345678901"},
      {TrsValue::FromLiteral("1.5"), "1.5"},
      {TrsValue::FromLiteral("TRUE"), "TRUE"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(c.written, TrsFormatValue(c.value));
    TrsValue back = TrsParseValue(c.written);
    EXPECT_TRUE(back == c.value) << "kind " << back.kind << " text '" << back.text << "' number " << back.number;
  }
}

TEST(SettingsValue, ReadingRules) {
  struct Case {
    const char* text;
    TrsValue expected;
  } cases[] = {
      {"+5", TrsValue::FromInt(5)},
      {"-7", TrsValue::FromInt(-7)},
      {"99999999999999999999", TrsValue::FromLiteral("99999999999999999999")},
      {"1.2.3", TrsValue::FromString("1.2.3")},
      {"-", TrsValue::FromString("-")},
      {"true", TrsValue::FromLiteral("true")},
      {"hello world", TrsValue::FromString("hello world")},
      {"\"", TrsValue::FromString("\"")},
      {"TEXT:abc", TrsValue::FromString("abc")},
      {"text:\"a$0d$0A\"", TrsValue::FromString("a\r\n")},
      {"text:\"a$zz$", TrsValue::FromString("a$zz$")},
      {"text:\"a\"b\"", TrsValue::FromString("a\"b")},
      {"hex:00FF", TrsValue::FromLiteral("hex:00FF")},
      {"Date:2020", TrsValue::FromLiteral("Date:2020")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TrsValue v = TrsParseValue(c.text);
    EXPECT_TRUE(v == c.expected) << "kind " << v.kind << " text '" << v.text << "' number " << v.number;
  }
}

TEST(SettingsValue, Conversions) {
  long long n = 0;
  EXPECT_TRUE(TrsValue::FromString("123").ToInteger(n));
  EXPECT_EQ(123, n);
  EXPECT_FALSE(TrsValue::FromString("12a").ToInteger(n));
  EXPECT_FALSE(TrsValue::FromString("").ToInteger(n));
  EXPECT_FALSE(TrsValue::FromLiteral("1.5").ToInteger(n));
  bool b = false;
  EXPECT_TRUE(TrsValue::FromString("True").ToBool(b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(TrsValue::FromLiteral("FALSE").ToBool(b));
  EXPECT_FALSE(b);
  EXPECT_TRUE(TrsValue::FromInt(1).ToBool(b));
  EXPECT_TRUE(b);
  EXPECT_FALSE(TrsValue::FromString("yes").ToBool(b));
  EXPECT_FALSE(TrsValue::FromInt(2).ToBool(b));
}

TEST(SettingsFile, SortsSectionsAndKeysWithoutRegardToCase) {
  TrsSections sections;
  sections.push_back({"SearchForm.rsPropSaver1", {{"FormPlacement", TrsValue::FromString("0,1")}}});
  sections.push_back({"Empty", {}});
  sections.push_back({"mainForm.rsPropSaver1", {{"b", TrsValue::FromInt(2)}, {"A", TrsValue::FromInt(1)}}});
  sections.push_back({"OptionsForm.rsPropSaver1",
                      {{"HotKeyTriggerRandQuote.HotKey", TrsValue::FromInt(49239)},
                       {"HotKeyTrigger.HotKey", TrsValue::FromInt(32855)},
                       {"hotKeyTriggerA", TrsValue::FromString("")}}});
  EXPECT_EQ(
      "[mainForm.rsPropSaver1]\r\nA=1\r\nb=2\r\n\r\n"
      "[OptionsForm.rsPropSaver1]\r\nHotKeyTrigger.HotKey=32855\r\nhotKeyTriggerA=\r\n"
      "HotKeyTriggerRandQuote.HotKey=49239\r\n\r\n"
      "[SearchForm.rsPropSaver1]\r\nFormPlacement=\"0,1\"\r\n\r\n",
      TrsFormatIni(sections));
  EXPECT_EQ("\r\n", TrsFormatIni({}));
}

TEST(SettingsFile, ReadingSkipsNoiseAndKeepsEverything) {
  const std::string text =
      "junk=1\r\n; before any section\r\n"
      "  [Ignored]\r\nbefore=1\r\n"  // not at the line start: still before the first section
      "[Sec]  \r\n"
      "\tKey=\"v\"  \r\n"
      "no equals sign\r\n"
      "#c=1\r\n/c=2\r\n;c=3\r\n\\c=4\r\n"
      "Hand=bare word\r\n"
      "Num=42\n"
      "Flag=TRUE\r\n"
      "[other]\r\nx=1\r\n"
      "[SEC]\r\nkey=\"later\"\r\nEmpty=\r\n";
  TrsSections s = TrsParseIni(text);
  ASSERT_EQ(2u, s.size());
  EXPECT_EQ("Sec", s[0].name);
  ASSERT_EQ(5u, s[0].keys.size());
  EXPECT_EQ(nullptr, s[0].Find("before"));
  EXPECT_TRUE(*s[0].Find("KEY") == TrsValue::FromString("later"));
  EXPECT_TRUE(*s[0].Find("Hand") == TrsValue::FromString("bare word"));
  EXPECT_TRUE(*s[0].Find("Num") == TrsValue::FromInt(42));
  EXPECT_TRUE(*s[0].Find("Flag") == TrsValue::FromLiteral("TRUE"));
  EXPECT_TRUE(*s[0].Find("Empty") == TrsValue::FromString(""));
  EXPECT_EQ(nullptr, s[0].Find("c"));
  // Written back: the bare word gets quotes, the bare number and Boolean stay bare.
  EXPECT_EQ(
      "[other]\r\nx=1\r\n\r\n"
      "[Sec]\r\nEmpty=\r\nFlag=TRUE\r\nHand=\"bare word\"\r\nKey=\"later\"\r\nNum=42\r\n\r\n",
      TrsFormatIni(s));
}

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

// A fresh folder under the temp path, removed with everything in it.
class TempFolder {
 public:
  TempFolder() : path_(MakeTempFolder("orvane_settings_")) {}
  ~TempFolder() { RemoveTree(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(SettingsStorage, LoadAndSaveKeepUnknownSectionsAndKeys) {
  TempFolder dir;
  TrsIniData data;
  data.FileName = dir.Path() + "Orvane.ini";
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
  data.FileName = dir.Path() + "missing\\Orvane.ini";
  std::string error;
  EXPECT_FALSE(storage.Save(&error));
  EXPECT_NE(std::string::npos, error.find("missing\\Orvane.ini")) << error;
  EXPECT_FALSE(Exists(dir.Path() + "missing"));

  // When the new text cannot be written, the old file stays whole.
  data.FileName = dir.Path() + "Orvane.ini";
  WriteFileBytes(data.FileName, "[Old]\r\nk=1\r\n");
  ASSERT_TRUE(CreateDirectoryA((data.FileName + ".tmp").c_str(), nullptr));
  error.clear();
  EXPECT_FALSE(storage.Save(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ("[Old]\r\nk=1\r\n", ReadFileBytes(data.FileName));
  RemoveDirectoryA((data.FileName + ".tmp").c_str());
  EXPECT_FALSE(Exists(data.FileName + ".tmp"));
}

TEST(SettingsStorage, UnreadableFileIsNeverOverwritten) {
  TempFolder dir;
  TrsIniData data;
  data.FileName = dir.Path() + "Orvane.ini";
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
