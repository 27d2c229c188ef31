// The settings file codec: value kinds, file layout and reading rules. No
// Win32 here: the native sanitizer build (fuzz/) runs these tests too.
#include <gtest/gtest.h>

#include <string>

#include "platform/StorageCodec.h"
#include "tests/support/TextEncodings.h"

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
  EXPECT_EQ(nullptr, s[0].Find("junk"));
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

// Written by hand as Windows' own reader takes it: a header after blanks or tabs
// (the first one too) is a header, and the blanks and tabs around "=" are part of
// neither the name nor the value, so the program's own save replaces the key.
TEST(SettingsFile, HandWrittenLayoutReadsAsWindowsReadsIt) {
  const std::string text =
      "  [OptionsForm.rsPropSaver1]\r\n"
      "acNumberEditPopUpMinutes.Value = 17\r\n"
      "CheckBoxAutoPopup.Checked\t=\t\"True\"\r\n"
      "Spaced Name =  two words \r\n"
      "\t[Zz]\r\nMarker =\r\n";
  TrsSections s = TrsParseIni(text);
  ASSERT_EQ(2u, s.size());
  EXPECT_EQ("OptionsForm.rsPropSaver1", s[0].name);
  ASSERT_EQ(3u, s[0].keys.size());
  EXPECT_EQ("acNumberEditPopUpMinutes.Value", s[0].keys[0].name);
  EXPECT_TRUE(s[0].keys[0].value == TrsValue::FromInt(17));
  EXPECT_EQ("CheckBoxAutoPopup.Checked", s[0].keys[1].name);
  EXPECT_TRUE(s[0].keys[1].value == TrsValue::FromString("True"));
  EXPECT_EQ("Spaced Name", s[0].keys[2].name);
  EXPECT_TRUE(s[0].keys[2].value == TrsValue::FromString("two words"));
  EXPECT_EQ("Zz", s[1].name);
  ASSERT_EQ(1u, s[1].keys.size());
  EXPECT_EQ("Marker", s[1].keys[0].name);
  s[0].Set("acNumberEditPopUpMinutes.Value", TrsValue::FromInt(60));
  EXPECT_EQ(
      "[OptionsForm.rsPropSaver1]\r\nacNumberEditPopUpMinutes.Value=60\r\n"
      "CheckBoxAutoPopup.Checked=\"True\"\r\nSpaced Name=\"two words\"\r\n\r\n"
      "[Zz]\r\nMarker=\r\n\r\n",
      TrsFormatIni(s));
}

// Section headers as Windows' own reader takes them: a comment (";" or "#") after the
// closing bracket, blanks inside the brackets; the name is written back as it is.
TEST(SettingsFile, SectionHeaderFormsOfWindowsReader) {
  const struct {
    const char* line;
    const char* name;  // null: no header, the key stays in the section before
  } cases[] = {
      {"[Sec]", "Sec"},
      {"[Sec] ; mine", "Sec"},
      {"[Sec]\t# mine", "Sec"},
      {"[Sec];", "Sec"},
      {"[ Sec ]", "Sec"},
      {"[\tSec Two ] ; both", "Sec Two"},
      {"[a]b]", "a]b"},
      {"[Sec] x", nullptr},
      {"[Sec", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TrsSections s = TrsParseIni(std::string("[Before]\r\n") + c.line + "\r\nk=1\r\n");
    ASSERT_EQ(c.name ? 2u : 1u, s.size());
    EXPECT_EQ(c.name ? c.name : "Before", s.back().name);
    EXPECT_TRUE(s.back().Find("k"));
    if (c.name) {
      EXPECT_EQ("[" + std::string(c.name) + "]\r\nk=1\r\n\r\n", TrsFormatIni({s.back()}));
    }
  }
}

// A settings file saved in a Unicode encoding reads as ANSI text; a value whose
// characters the code page does not all hold keeps its UTF-16 form (for a file it
// names), quotes and blanks taken off as from the text.
TEST(SettingsFile, UnicodeFileKeepsTheWideFormOfValuesBeyondTheCodePage) {
  const std::wstring text = L"[S]\r\nkept=\"plain\"\r\nfile = \"C:\\\x0416\\x.wav\" \r\nbare=\x4E2D\r\n"
                            L"text=text:\"\x4E2D$0D$0A\"\r\n";
  for (const std::string& bytes : {"\xEF\xBB\xBF" + encodings::Utf8(text), encodings::Utf8(text),
                                   "\xFF\xFE" + encodings::Utf16(text, true), encodings::Utf16(text, false)}) {
    std::string decoded = bytes;
    TrsWideLines wide;
    ASSERT_TRUE(TrsDecodeFileText(decoded, &wide));
    EXPECT_EQ(decoded, encodings::Ansi(text));
    TrsSections s = TrsParseIni(decoded, &wide);
    ASSERT_EQ(1u, s.size());
    EXPECT_EQ(s[0].Find("kept")->wide, L"");
    EXPECT_EQ(s[0].Find("file")->ToText(), encodings::Ansi(L"C:\\\x0416\\x.wav"));
    EXPECT_EQ(s[0].Find("file")->wide, L"C:\\\x0416\\x.wav");
    EXPECT_EQ(s[0].Find("bare")->wide, L"\x4E2D");
    EXPECT_EQ(s[0].Find("text")->ToText(), encodings::Ansi(L"\x4E2D") + "\r\n");
  }
  // ANSI text is the file's bytes; NULs that make no UTF-16 are no text.
  std::string ansi = "[S]\r\nk=Caf\xE9\r\n";
  TrsWideLines wide;
  EXPECT_TRUE(TrsDecodeFileText(ansi, &wide));
  EXPECT_EQ(ansi, "[S]\r\nk=Caf\xE9\r\n");
  EXPECT_TRUE(wide.empty());
  std::string nuls("[S]\r\nk=\0\r\n", 9);
  EXPECT_FALSE(TrsDecodeFileText(nuls, &wide));
}

// An editor may end lines with CR LF, LF or a lone CR, or mix them: each reads the
// same, and nothing of the file is lost when it is written back.
TEST(SettingsFile, EveryLineEndReadsTheSame) {
  const struct {
    const char* name;
    std::string text;
  } files[] = {
      {"CR", "[OptionsForm.rsPropSaver1]\racNumberEditPopUpMinutes.Value=17\r[Zz]\rMarker=\"x\"\r"},
      {"LF", "[OptionsForm.rsPropSaver1]\nacNumberEditPopUpMinutes.Value=17\n[Zz]\nMarker=\"x\"\n"},
      {"CR LF", "[OptionsForm.rsPropSaver1]\r\nacNumberEditPopUpMinutes.Value=17\r\n[Zz]\r\nMarker=\"x\"\r\n"},
      {"mixed, none at the end", "junk\r[OptionsForm.rsPropSaver1]\n\racNumberEditPopUpMinutes.Value=17\r\r\n[Zz]\r\nMarker=\"x\""},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    TrsSections s = TrsParseIni(file.text);
    ASSERT_EQ(2u, s.size());
    ASSERT_EQ(1u, s[0].keys.size());
    EXPECT_TRUE(*s[0].Find("acNumberEditPopUpMinutes.Value") == TrsValue::FromInt(17));
    ASSERT_EQ(1u, s[1].keys.size());
    EXPECT_TRUE(*s[1].Find("Marker") == TrsValue::FromString("x"));
    EXPECT_EQ("[OptionsForm.rsPropSaver1]\r\nacNumberEditPopUpMinutes.Value=17\r\n\r\n[Zz]\r\nMarker=\"x\"\r\n\r\n",
              TrsFormatIni(s));
  }
}

// Large files keep every section and key in the file's order; repeated names, in any
// case, merge into the first (the later value wins).
TEST(SettingsFile, ManySectionsAndKeysKeepTheirOrder) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "[S" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
  text += "[Big]\r\n";
  for (int i = 0; i < 3000; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  text += "[s7]\r\nK=70\r\n[BIG]\r\nk5=55\r\n";
  TrsSections s = TrsParseIni(text);
  ASSERT_EQ(3001u, s.size());
  EXPECT_EQ("S7", s[7].name);
  ASSERT_EQ(1u, s[7].keys.size());
  EXPECT_EQ("k", s[7].keys[0].name);
  EXPECT_TRUE(s[7].keys[0].value == TrsValue::FromInt(70));
  const TrsSection& big = s[3000];
  EXPECT_EQ("Big", big.name);
  ASSERT_EQ(3000u, big.keys.size());
  EXPECT_EQ("K5", big.keys[5].name);
  EXPECT_TRUE(big.keys[5].value == TrsValue::FromInt(55));
  EXPECT_EQ("K2999", big.keys[2999].name);
}

}  // namespace
