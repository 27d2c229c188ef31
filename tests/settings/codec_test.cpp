// The settings file codec: value kinds, file layout and reading rules. No
// Win32 here: the native sanitizer build (fuzz/) runs these tests too.
#include <gtest/gtest.h>

#include <string>

#include "platform/StorageCodec.h"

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

}  // namespace
