// Fields, trimming, replacing and path texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win_mini.h"
#include "kvutils/Kvutils_winvsbcb.h"

namespace {

// One split case: the input, the separator, the field expected to be cut off, and what text should
// hold after the cut.
struct SplitCase {
  std::string text;
  char separator;
  std::string field;
  std::string rest;
};

TEST(SplitFirstField, CutsOneTrimmedFieldHonouringQuotes) {
  const SplitCase cases[] = {
      {"a,b", ',', "a", "b"},
      {",b", ',', "", "b"},
      {"a,", ',', "a", ""},
      {" a , b ", ',', "a", "b"},
      {"x", ',', "x", ""},
      {"   ", ',', "", ""},
      {"\"a,b\",c", ',', "\"a,b\"", "c"},
      {"\"a,b,c", ',', "\"a,b,c", ""},           // unclosed quote: no separator
      {" say \"hi\" ", '"', "say \"hi\"", ""},   // a quote never splits
      {"KEY = value = more", '=', "KEY", "value = more"},
  };
  for (const SplitCase& c : cases) {
    // field starts as "junk" so that each case proves the call overwrites it rather than leaving
    // an old value behind.
    std::string text = c.text, field = "junk";
    EXPECT_TRUE(KV_SplitFirstField(text, field, c.separator)) << c.text;
    EXPECT_EQ(field, c.field) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

// Empty input is the only case shown that returns false; the field is still cleared.
TEST(SplitFirstField, EmptyTextGivesFalseAndEmptyField) {
  std::string text, field = "junk";
  EXPECT_FALSE(KV_SplitFirstField(text, field, ','));
  EXPECT_EQ(field, "");
  EXPECT_EQ(text, "");
}

// Collects fields until the split returns false, which happens once the remaining text is empty.
std::vector<std::string> WalkList(std::string list, char separator) {
  std::vector<std::string> fields;
  std::string field;
  while (KV_SplitFirstField(list, field, separator)) fields.push_back(field);
  return fields;
}

TEST(SplitFirstField, WalksWholeLists) {
  using V = std::vector<std::string>;
  EXPECT_EQ(WalkList("a|b|c", '|'), (V{"a", "b", "c"}));
  EXPECT_EQ(WalkList("a||b", '|'), (V{"a", "", "b"}));
  // "|" yields a single empty field: the cut leaves an empty rest, and the next call stops. "a||b"
  // keeps its empty middle field.
  EXPECT_EQ(WalkList("|", '|'), (V{""}));
  EXPECT_EQ(WalkList("1.20.3", '.'), (V{"1", "20", "3"}));
  EXPECT_EQ(WalkList("", '|'), V{});
}

// Mirrors the forward split from the end: the field is what follows the last separator, and text
// keeps what precedes it. With no separator, as in "noext", the whole text becomes the field and
// text becomes empty. A separator inside quotes is not split.
TEST(SplitLastField, CutsFromTheBack) {
  const SplitCase cases[] = {
      {"C:\\Books\\x.txt", '\\', "x.txt", "C:\\Books"},
      {"x.txt", '.', "txt", "x"},
      {"noext", '.', "noext", ""},
      {"a.", '.', "", "a"},
      {".a", '.', "a", ""},
      {"a.b.c", '.', "c", "a.b"},
      {"\"x.y\"", '.', "\"x.y\"", ""},
  };
  for (const SplitCase& c : cases) {
    std::string text = c.text, field;
    EXPECT_TRUE(KV_SplitLastField(text, field, c.separator)) << c.text;
    EXPECT_EQ(field, c.field) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
  std::string empty, field = "junk";
  // As in the forward split, empty input returns false and clears the field.
  EXPECT_FALSE(KV_SplitLastField(empty, field, '.'));
  EXPECT_EQ(field, "");
}

// Each input goes through four functions. Only space, tab, CR and LF count as blanks, so form
// feed, vertical tab and byte 0xA0 stay. The third column trims the right end only, and the fourth
// removes blanks anywhere in the text.
TEST(Trim, RemovesExactlyBlankTabCrLf) {
  struct Case {
    std::string in, trimmed, right, removed;
  } cases[] = {
      {"  \t a b\r\n", "a b", "  \t a b", "ab"},
      {"   ", "", "", ""},
      {"  a  ", "a", "  a", "a"},
      {"\fa\v", "\fa\v", "\fa\v", "\fa\v"},  // form feed and vertical tab are no whitespace
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string a = c.in, b = c.in, r = c.in, w = c.in;
    KV_Trim(a);
    KV_TrimWhitespace(b);
    KV_TrimRightWhitespace(r);
    KV_RemoveWhitespace(w);
    EXPECT_EQ(a, c.trimmed);
    EXPECT_EQ(b, c.trimmed);
    EXPECT_EQ(r, c.right);
    EXPECT_EQ(w, c.removed);
  }
}

// The return value is the number of replacements. Scanning resumes after each inserted
// replacement, so "aaa" with "a" to "aa" gives 3 and "aaaaaa" instead of looping. In "aabb",
// removing "ab" forms a new "ab" that is not searched again.
TEST(ReplaceAll, NeverSearchesInsertedTextAgain) {
  struct Case {
    std::string text, pattern, replacement;
    // When true, a match whose preceding character is a backslash is skipped. In the three
    // characters backslash, backslash, n, the match starts at the second backslash, so nothing is
    // replaced and the count is 0.
    bool skipEscaped;
    std::string result;
    int count;
  } cases[] = {
      {"a", "a", "aa", false, "aa", 1},
      {"aaa", "a", "aa", false, "aaaaaa", 3},
      {"aabb", "ab", "", false, "ab", 1},
      {"\\\\n", "\\n", "\r\n", true, "\\\\n", 0},
      {"\\\\n", "\\n", "X", false, "\\X", 1},
      {"a\\nb\\\\nc", "\\n", "|", true, "a|b\\\\nc", 1},
      {"\\n\\n", "\\n", "|", true, "||", 2},  // the escape check looks at the text as it is now
      {"xAx", "a", "b", false, "xAx", 0},   // case-sensitive
      {"abc", "", "x", false, "abc", 0},    // empty pattern: nothing to do
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // Count and resulting text are checked separately, so a right text with a wrong count still
    // fails.
    EXPECT_EQ(KV_ReplaceAll(text, c.pattern, c.replacement, c.skipEscaped), c.count) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
  }
}

// Entities and the four spellings <br/>, <BR/>, <br /> and <BR /> are decoded. The last line shows
// that &amp;, a bare <br> and mixed-case <Br/> are left as they are.
TEST(ReplaceHtmlEntities, DecodesInOrder) {
  EXPECT_EQ(KV_ReplaceHtmlEntities("&lt;br/&gt;"), "<br/>");
  EXPECT_EQ(KV_ReplaceHtmlEntities("&quot;Hi&quot;<br/>x<BR/>y<br />z<BR />"),
            "\"Hi\"\nx\ny\nz\n");
  // The literal is split so that each hex escape ends before the letters b and c that follow it;
  // otherwise they would be read as further hex digits. Bytes 0x92, 0x85, 0x97 and 0x96 become the
  // ASCII text in the expected result.
  EXPECT_EQ(KV_ReplaceHtmlEntities("it\x92s\x85 a\x97" "b\x96" "c"), "it's... a--b--c");
  EXPECT_EQ(KV_ReplaceHtmlEntities("&amp; <br> <Br/>"), "&amp; <br> <Br/>");
}

// ToLower folds only A to Z, so '@', '[' and byte 0xC9 stay. EndsWithNoCase is false for an exact
// match and for "X.TXT" against ".TXT"; its only true case has a backslash right before the
// matched name.
TEST(SmallTextFunctions, LowerEndsWithStripQuotes) {
  EXPECT_EQ(KV_ToLower("AbZ@[\xC9"), "abz@[\xC9");
  EXPECT_TRUE(KV_EndsWithNoCase("C:\\Books\\README.TXT", "readme.txt"));
  EXPECT_FALSE(KV_EndsWithNoCase("readme.txt", "readme.txt"));
  EXPECT_FALSE(KV_EndsWithNoCase("X.TXT", ".TXT"));
  EXPECT_FALSE(KV_EndsWithNoCase("a", "abc"));
  EXPECT_TRUE(KV_StartsWithNoCase("HTTPS://x", "https://"));
  EXPECT_TRUE(KV_StartsWithNoCase("text:abc", "TEXT:"));
  EXPECT_TRUE(KV_StartsWithNoCase("abc", ""));
  EXPECT_FALSE(KV_StartsWithNoCase("htt", "http"));
  EXPECT_FALSE(KV_StartsWithNoCase("\xC9t", "\xE9t"));  // only ASCII letters fold

  struct Case {
    std::string in, out;
  } quotes[] = {{"\"", "\""}, {"\"abc", "\"abc"}, {"\"\"", ""}, {"\"a\"b\"", "a\"b"}, {"x", "x"}};
  // One pair of quotes is removed only when the text starts and ends with one and is at least two
  // long. A lone quote and an unmatched opening quote stay, "\"\"" becomes empty, and inner quotes
  // survive.
  for (const Case& c : quotes) {
    std::string text = c.in;
    KV_StripQuotes(text);
    EXPECT_EQ(text, c.out);
  }
}

// An address comes back unchanged or as an empty string. Only http and https with a named host
// pass. A space, a control byte, a byte above 0x7E, a backslash, <, >, ^, `, {, }, |, or a % not
// followed by two hex digits rejects the whole address.
TEST(WebAddressForShell, TakesOnlyPlainWebAddresses) {
  struct Case {
    const char* address;
    bool taken;
  } cases[] = {
      {"http://example.org", true},
      {"HTTPS://example.org/a/b.html", true},
      {"https://example.org/p?q=1&r=two#top", true},
      {"https://user@example.org:8080/a_b-c~d.e/(x)*+,;=!$'[1]", true},
      {"https://example.org/caf%C3%A9%2f", true},
      {"http://", false},
      {"https://", false},
      {"", false},
      {"www.example.org", false},
      {"ftp://example.org/", false},
      {"file:///C:/Windows/win.ini", false},
      {"C:\\Windows\\notepad.exe", false},
      {" http://example.org/", false},
      {"http://example.org/ -x", false},
      {"http://127.0.0.1:1/\" & notepad & \"", false},
      {"http://example.org/\t", false},
      {"http://example.org/\r\nnext", false},
      {"http://example.org/\x7f", false},
      {"http://example.org/caf\xe9", false},
      {"http://example.org/a\\b", false},
      {"http://example.org/<b>", false},
      {"http://example.org/a^b", false},
      {"http://example.org/a`b", false},
      {"http://example.org/{a}|b", false},
      {"http://example.org/%", false},
      {"http://example.org/%4", false},
      {"http://example.org/%PATH%", false},
      // A host must be named.
      {"http://[::1]:8080/", true},
      {"http://example.org:/", true},
      {"http://x?", true},
      {"http:///c:/x", false},
      {"http://?x", false},
      {"https://#top", false},
      {"http://user@/x", false},
      {"http://:80/", false},
      {"http://[]/", false},
  };
  for (const Case& c : cases) {
    // Expects the address itself when it is taken, and the empty string otherwise.
    EXPECT_EQ(c.taken ? std::string(c.address) : std::string(), KV_WebAddressForShell(c.address))
        << c.address;
  }
  // The explicit length of 21 keeps the embedded NUL and the byte after it in the string, so a NUL
  // inside the text must cause rejection rather than cut the text short.
  EXPECT_EQ("", KV_WebAddressForShell(std::string("http://example.org/\0x", 21)));

  // At most as long as Windows' own browser components take.
  const std::string site = "https://example.org/";
  // Tests lengths just below, at and just above the limit, and far above it. Each address is
  // padded with 'a' to exactly that length, and only lengths up to 2083 are expected back.
  for (const size_t length : {kMaxWebAddressLength - 1, kMaxWebAddressLength, kMaxWebAddressLength + 1,
                              size_t{5000}}) {
    const std::string address = site + std::string(length - site.size(), 'a');
    EXPECT_EQ(length <= 2083 ? address : std::string(), KV_WebAddressForShell(address)) << length;
  }
}

// Cuts the C string in place at its first byte outside space to '~'. Tab, CR and byte 0xE9 each
// end the text there, while space and '~' stay.
TEST(CutAtControlChar, EndsAtFirstLowOrHighByte) {
  char crlf[] = "abc\r\n";
  KV_CutAtControlChar(crlf);
  EXPECT_STREQ(crlf, "abc");
  char accented[] = "caf\xE9s";
  KV_CutAtControlChar(accented);
  EXPECT_STREQ(accented, "caf");
  char tab[] = "a\tb c";
  KV_CutAtControlChar(tab);
  EXPECT_STREQ(tab, "a");
  char plain[] = "plain ~text";
  KV_CutAtControlChar(plain);
  EXPECT_STREQ(plain, "plain ~text");
}

// Fields are trimmed before an exact, case-sensitive comparison, but the searched value is not, so
// " b" fails. An empty value matches only an empty field between commas, and an empty list
// contains nothing, not even "".
TEST(IsInCommaList, MatchesTrimmedFieldsExactly) {
  EXPECT_TRUE(KV_IsInCommaList("b", "a, b ,c"));
  EXPECT_FALSE(KV_IsInCommaList(" b", "a,b"));
  EXPECT_FALSE(KV_IsInCommaList("B", "a,b"));
  EXPECT_TRUE(KV_IsInCommaList("", "a,,b"));
  EXPECT_FALSE(KV_IsInCommaList("", ""));
  EXPECT_FALSE(KV_IsInCommaList("a", ""));
}

// The file check is skipped for text without a leading drive letter and colon: plain names, UNC
// paths, a lone letter and a leading backslash. It is not skipped for empty text, "C:" or "C:\\x".
// A UNC path needs two leading backslashes.
TEST(PathText, SkipRuleAndUnc) {
  EXPECT_TRUE(KV_ShouldSkipFileCheck("readme.txt"));
  EXPECT_TRUE(KV_ShouldSkipFileCheck("\\\\server\\share\\x"));
  EXPECT_TRUE(KV_ShouldSkipFileCheck("C"));
  EXPECT_TRUE(KV_ShouldSkipFileCheck("\\x"));
  EXPECT_FALSE(KV_ShouldSkipFileCheck(""));
  EXPECT_FALSE(KV_ShouldSkipFileCheck("C:\\x"));
  EXPECT_FALSE(KV_ShouldSkipFileCheck("C:"));
  EXPECT_TRUE(KV_IsUncPath("\\\\s"));
  EXPECT_FALSE(KV_IsUncPath("\\s"));
  EXPECT_FALSE(KV_IsUncPath(""));
}

// NormalizePath turns slashes into backslashes and drops one trailing separator, so "C:\\" becomes
// "C:" and a doubled backslash keeps one. RemoveTrailingSlash drops one separator of either kind
// without converting, but a lone "\\" stays. AddTrailingSlash appends a backslash only when
// neither kind already ends the text, and it leaves empty text empty.
TEST(PathText, TrailingSeparatorsAndNormalising) {
  struct Case {
    std::string in, normalized, removed, added;
  } cases[] = {
      {"C:/Books/", "C:\\Books", "C:/Books", "C:/Books/"},
      {"C:\\", "C:", "C:", "C:\\"},
      {"C:\\Books\\\\", "C:\\Books\\", "C:\\Books\\", "C:\\Books\\\\"},
      {"C:\\a/", "C:\\a", "C:\\a", "C:\\a/"},
      {"\\", "", "\\", "\\"},
      {"", "", "", ""},
      {"C:\\a", "C:\\a", "C:\\a", "C:\\a\\"},
  };
  for (const Case& c : cases) {
    std::string n = c.in, r = c.in, a = c.in;
    KV_NormalizePath(n);
    KV_RemoveTrailingSlash(r);
    KV_AddTrailingSlash(a);
    EXPECT_EQ(n, c.normalized) << c.in;
    EXPECT_EQ(r, c.removed) << c.in;
    EXPECT_EQ(a, c.added) << c.in;
  }
}

// Entries are split on '|' and matched case-insensitively as whole paths, with slashes, trailing
// separators and surrounding blanks not mattering, so "C:/Books/" matches "c:\\books" but
// "C:\\Bookshelf" does not. A quoted entry keeps its '|'.
TEST(PathText, IsPathInList) {
  EXPECT_TRUE(KV_IsPathInList("D:\\x | C:/Books/", "c:\\books"));
  EXPECT_TRUE(KV_IsPathInList("\"C:\\My|Books\"", "\"c:\\my|books\""));
  EXPECT_FALSE(KV_IsPathInList("D:\\x|C:\\Bookshelf", "C:\\Books"));
  EXPECT_FALSE(KV_IsPathInList("", "C:\\Books"));
  EXPECT_FALSE(KV_IsPathInList("", ""));
}

// Drops one trailing separator of either kind, then cuts the last component, so "C:\\a" gives
// "C:". When no parent remains, as for "C:\\", "\\name", "name" or "", the input comes back
// unchanged.
TEST(PathText, ParentFolder) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\a\\b", "C:\\a"}, {"C:\\a\\b\\", "C:\\a"}, {"C:\\a\\b/", "C:\\a"},
      {"C:\\a", "C:"},       {"C:\\", "C:\\"},       {"\\name", "\\name"},
      {"name", "name"},      {"", ""},               {"C:/a/b", "C:/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(KV_ParentFolder(c.first), c.second) << c.first;
}

}  // namespace
