// Tag lines, version comparison, what's-new extraction and redirect addresses:
// pure text functions without Win32, also run natively under the sanitizers (fuzz/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "update/Zezariv_ezudevaduda.h"

namespace {

// One row of the tag-line table: the line searched, the tag asked for, whether a value is expected
// and, when one is, that value.
struct TagLineCase {
  const char* line;
  const char* tag;
  bool found;
  const char* value;
};

// The cases expect the value to be the raw text between the first opening tag and the closing tag
// after it, with blanks kept. Tag names must match exactly, letter case included. A closing tag
// before the opening one fails the line, and so does an opening tag with no closing tag on the
// same line.
TEST(TagLine, FirstOpeningAndFirstClosingDecide) {
  const TagLineCase cases[] = {
      {"<Version>1.2</Version>\n", "Version", true, "1.2"},
      {"<Version> 1.2 </Version>", "Version", true, " 1.2 "},
      {"<WebPage></WebPage>", "WebPage", true, ""},
      {"</Version> <Version>2</Version>", "Version", false, ""},
      {"<VersionFileRemote>x</VersionFileRemote>", "Version", false, ""},
      {"<Version>x</Version>", "VersionFileRemote", false, ""},
      {"<version>1</version>", "Version", false, ""},
      {"free text <Version>3</Version> more", "Version", true, "3"},
      {"<Version>1\r\n", "Version", false, ""},
      {"<Version>1</Version><Version>2</Version>", "Version", true, "1"},
  };
  for (const TagLineCase& c : cases) {
    // Seeded so that a hit is seen to write its value. On a miss the value is not compared, so a
    // miss may leave it or clear it.
    std::string value = "untouched";
    EXPECT_EQ(c.found, KV_TagValueInLine(c.line, c.tag, &value)) << c.line;
    if (c.found) {
      EXPECT_EQ(c.value, value) << c.line;
    }
  }
}

// One row of the version table. A result of 0 means equal, 1 means the remote is newer and 2 means
// the installed version is newer, as the message test below also shows.
struct VersionCase {
  const char* installed;
  const char* remote;
  int result;
};

TEST(CompareVersions, FieldsCompareAsNumbers) {
  // "1.2" against "1.10" gives 1 because 10 > 2, and a missing field counts as 0, so "1.2" equals
  // "1.2.0". Letters, a blank or an empty field read as a number or 0: "V1.2" against "1.2" gives
  // 1, so "V1" reads lower than 1.
  const VersionCase cases[] = {
      {"1.2", "1.10", 1},  {"1.2", "1.2.0", 0}, {"1.2", "1.2.1", 1}, {"1.2.1", "1.2", 2},
      {"1.2b", "1.2", 0},  {"V1.2", "1.2", 1},  {"1..5", "1..7", 0}, {"2.-1", "1.0", 2},
      {"1. 2", "1.2", 0},  {"a.b", "0.0", 0},   {"1.2", "1.2", 0},   {"10", "9.9", 2},
  };
  for (const VersionCase& c : cases) {
    std::string message = "before";
    EXPECT_EQ(c.result, KV_CompareVersions("Orvane", c.installed, c.remote, &message))
        << c.installed << " vs " << c.remote;
    // Only equal versions are expected to leave the message untouched; the other results may write
    // one.
    if (c.result == 0) {
      EXPECT_EQ("before", message);
    }
  }
}

TEST(CompareVersions, Messages) {
  std::string message;
  // -1 marks a failed comparison. An empty remote string, an empty installed string or a negative
  // installed field each gives its own message naming the program.
  EXPECT_EQ(-1, KV_CompareVersions("Orvane", "1.0", "", &message));
  EXPECT_EQ("Remote version information for Orvane not found.", message);
  EXPECT_EQ(-1, KV_CompareVersions("Orvane", "", "1.0", &message));
  EXPECT_EQ("Local version information for Orvane not found.", message);
  EXPECT_EQ(-1, KV_CompareVersions("Orvane", "1.-1", "1.0", &message));
  EXPECT_EQ("Version information for Orvane in wrong format.", message);
  // A negative remote field also gives -1; its message is not checked.
  EXPECT_EQ(-1, KV_CompareVersions("Orvane", "1.0", "-1", &message));
  EXPECT_EQ(2, KV_CompareVersions("Orvane", "1.3", "1.2", &message));
  EXPECT_EQ("You have a newer version of Orvane (v1.3) than what's on the web (v1.2).", message);
  // The message quotes the remote string as given, blanks included, after the "v".
  EXPECT_EQ(1, KV_CompareVersions("Orvane", "1.2", " 1.3 ", &message));
  EXPECT_EQ("A new version of Orvane is available (v 1.3 ).", message);
}

// One what's-new row: a name for the failure output, the text, the installed and published
// versions, and the expected extract.
struct WhatsNewCase {
  const char* name;
  const char* text;
  const char* installed;
  const char* published;
  const char* expected;
};

TEST(WhatsNew, ExtractionFollowsTheFileOrder) {
  // In newest-first order the extract runs from the top of the text, header included, down to the
  // installed version's marker. In oldest-first order it runs from the line after the installed
  // section to the end. A missing marker gives the whole text, a marker counts only at a line
  // start, and CR alone also ends a line.
  const WhatsNewCase cases[] = {
      {"newest first", "Changes\n@1.3 new\nthree\n@1.2\ntwo\n@1.1\none\n", "1.2", "1.3",
       "Changes\n@1.3 new\nthree\n"},
      {"oldest first", "@1.1\none\n@1.2\ntwo\n@1.3\nthree\n", "1.2", "1.3", "@1.3\nthree\n"},
      {"oldest first, later sections too", "@1.1\none\n@1.2\ntwo\n@1.3\nthree\n@1.4\nfour",
       "1.2", "1.3", "@1.3\nthree\n@1.4\nfour"},
      {"installed absent", "@1.3\nthree\n", "1.2", "1.3", "@1.3\nthree\n"},
      {"published absent", "@1.2\ntwo\n", "1.2", "1.3", "@1.2\ntwo\n"},
      {"prefix marker, newest first", "@1.2.1\nx\n@1.2\ny\n", "1.2", "1.2.1", ""},
      {"v markers", "@v1.1\none\n@v1.2\ntwo\n@v1.3\nthree", "1.2", "1.3", "@v1.3\nthree"},
      {"plain form wins", "@v1.2\nold\n@1.2\ntwo\n@1.3\nthree", "1.2", "1.3", "@1.3\nthree"},
      {"marker inside a line", "@1.2\ntwo and @1.3 inline\n", "1.2", "1.3",
       "@1.2\ntwo and @1.3 inline\n"},
      {"any @ line ends the section", "@1.2\ntwo\n@ note\n@1.3\nthree", "1.2", "1.3",
       "@ note\n@1.3\nthree"},
      {"CR line ends", "@1.1\rone\r@1.2\rtwo\r@1.3\rthree", "1.2", "1.3", "@1.3\rthree"},
      {"empty text", "", "1.2", "1.3", ""},
  };
  for (const WhatsNewCase& c : cases) {
    const std::string text = c.text;
    std::string out = "untouched";
    const int r = KV_ExtractWhatsNewSection(&text, c.installed, c.published, &out);
    EXPECT_EQ(c.expected, out) << c.name;
    // The return is 1 when something was extracted and -1 when the extract is empty. The cases
    // expect out to be replaced every time, by an empty string too.
    EXPECT_EQ(out.empty() ? -1 : 1, r) << c.name;
  }
}

// A redirect's Location against the address asked: every example of RFC 3986
// section 5.4, the normal and the abnormal ones, for a strict parser.
TEST(ResolveWebAddress, Rfc3986Examples) {
  const wchar_t kBase[] = L"http://a/b/c/d;p?q";
  const struct {
    const wchar_t* reference;
    const wchar_t* target;
  } cases[] = {
      {L"g:h", L"g:h"},
      {L"g", L"http://a/b/c/g"},
      {L"./g", L"http://a/b/c/g"},
      {L"g/", L"http://a/b/c/g/"},
      {L"/g", L"http://a/g"},
      {L"//g", L"http://g"},
      {L"?y", L"http://a/b/c/d;p?y"},
      {L"g?y", L"http://a/b/c/g?y"},
      {L"#s", L"http://a/b/c/d;p?q#s"},
      {L"g#s", L"http://a/b/c/g#s"},
      {L"g?y#s", L"http://a/b/c/g?y#s"},
      {L";x", L"http://a/b/c/;x"},
      {L"g;x", L"http://a/b/c/g;x"},
      {L"g;x?y#s", L"http://a/b/c/g;x?y#s"},
      {L"", L"http://a/b/c/d;p?q"},
      {L".", L"http://a/b/c/"},
      {L"./", L"http://a/b/c/"},
      {L"..", L"http://a/b/"},
      {L"../", L"http://a/b/"},
      {L"../g", L"http://a/b/g"},
      {L"../..", L"http://a/"},
      {L"../../", L"http://a/"},
      {L"../../g", L"http://a/g"},
      // Abnormal: more ".." than segments, dots inside names, dot segments in a
      // query or a fragment, the scheme of the base in the reference.
      {L"../../../g", L"http://a/g"},
      {L"../../../../g", L"http://a/g"},
      {L"/./g", L"http://a/g"},
      {L"/../g", L"http://a/g"},
      {L"g.", L"http://a/b/c/g."},
      {L".g", L"http://a/b/c/.g"},
      {L"g..", L"http://a/b/c/g.."},
      {L"..g", L"http://a/b/c/..g"},
      {L"./../g", L"http://a/b/g"},
      {L"./g/.", L"http://a/b/c/g/"},
      {L"g/./h", L"http://a/b/c/g/h"},
      {L"g/../h", L"http://a/b/c/h"},
      {L"g;x=1/./y", L"http://a/b/c/g;x=1/y"},
      {L"g;x=1/../y", L"http://a/b/c/y"},
      {L"g?y/./x", L"http://a/b/c/g?y/./x"},
      {L"g?y/../x", L"http://a/b/c/g?y/../x"},
      {L"g#s/./x", L"http://a/b/c/g#s/./x"},
      {L"g#s/../x", L"http://a/b/c/g#s/../x"},
      {L"http:g", L"http:g"},
  };
  // Each wide character becomes one char in the failure output; every reference here is plain
  // ASCII.
  for (const auto& c : cases) {
    EXPECT_EQ(std::wstring(c.target), KV_ResolveWebAddress(kBase, c.reference))
        << std::string(c.reference, c.reference + std::wcslen(c.reference));
  }
  // A base with a host and no path; an absolute reference loses its dot segments too.
  EXPECT_EQ(L"http://h/g", KV_ResolveWebAddress(L"http://h", L"g"));
  // A base with no path gains a "/" before the query.
  EXPECT_EQ(L"http://h/?y", KV_ResolveWebAddress(L"http://h", L"/?y"));
  // An absolute reference keeps its own scheme and host, but its path still loses dot segments:
  // "/a/../b/./g" becomes "/b/g".
  EXPECT_EQ(L"https://x/b/g", KV_ResolveWebAddress(kBase, L"https://x/a/../b/./g"));
}

// Only http and https are accepted, in any letter case. Blanks around the address are ignored, but
// any other text before the scheme makes the check fail.
TEST(IsWebAddress, HttpAndHttpsOnlyBlanksAside) {
  EXPECT_TRUE(KV_IsWebAddress("HTTP://a/"));
  EXPECT_TRUE(KV_IsWebAddress(" \thttps://a/ "));
  EXPECT_FALSE(KV_IsWebAddress("ftp://a/"));
  EXPECT_FALSE(KV_IsWebAddress("file:///C:/x"));
  EXPECT_FALSE(KV_IsWebAddress("x http://a/"));
}

}  // namespace
