/*
 * Checks BookStore::LoadQuoteFile on XML quote collections in three modes. Full load (true, true)
 * stores the quotes. Count-only (false, true) sets quoteCount without storing. Header-only (false,
 * false) sets the title and link fields. Quotes are filtered by the Selected values of the quote
 * and its page; Text has its entities decoded and is trimmed, and AdditionalInformation is
 * appended. A broken file becomes one error quote. The tests pin the parser's bounds on nesting,
 * attributes and file size, and require the two cheaper modes to agree with the full load.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "BookTestFiles.h"
#include "books/BookStore.h"

namespace {

using Quotes = std::vector<std::string>;

// Quote, Page and Collection wrap their argument in the three levels of the format, the last with
// the XML declaration and root.
std::string Quote(const std::string& inner) { return "<SelectableQuote>" + inner + "</SelectableQuote>"; }

std::string Page(const std::string& inner) { return "<QuotePage>" + inner + "</QuotePage>"; }

std::string Collection(const std::string& pages) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<ArrayOfQuotePage xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
         pages + "\n</ArrayOfQuotePage>\n";
}

// Traced by the test below: page one keeps "Hello" (true), the empty Selected, "comment first" and
// the entity quote. It drops "True", "false", the br-only text, the quote with no Text and the
// empty Text. Page two is off and page three has no Items. Page four gives the trimmed "second
// page": five quotes in all.
const std::string kSample = Collection(
    Page("<Selected>true</Selected><Items>" +
         Quote("<Selected>true</Selected><Text>Hello</Text>"
               "<AdditionalInformation>Ann</AdditionalInformation>") +
         Quote("<Selected>True</Selected><Text>capital True</Text>") +
         Quote("<Selected>false</Selected><Text>deselected</Text>") +
         Quote("<Selected></Selected><Text>empty selected</Text>") +
         Quote("<Selected><!-- note -->false</Selected><Text>comment first</Text>") +
         Quote("<Text>&lt;br/&gt;</Text>") + Quote("<AdditionalInformation>x</AdditionalInformation>") +
         Quote("<Text></Text>") +
         Quote("<Text>&quot;Quoted&quot; &amp; A&lt;B &#65;</Text><AdditionalInformation/>") +
         "</Items>") +
    Page("<Selected>false</Selected><Items>" + Quote("<Text>page off</Text>") + "</Items>") +
    Page("<Text>no items</Text>") + Page("<Items>" + Quote("<Text>  second page  </Text>") + "</Items>"));

}  // namespace

TEST(Collection, FullLoadTakesTheSelectedQuotesOfTheSelectedPages) {
  TempFolder folder;
  std::string path = folder.Write("Einstein.xwqs", kSample);
  BookStore store;
  EXPECT_TRUE(store.LoadQuoteFile(path.c_str(), true, true));
  // Ann is appended after a newline and " - ", and &#65; decodes to A.
  EXPECT_EQ(Items(store.quotes), (Quotes{"Hello\n - Ann", "empty selected", "comment first",
                                  "\"Quoted\" & A<B A", "second page"}));
  EXPECT_EQ(store.quoteCount, 5);
  EXPECT_TRUE(store.loaded);
  // The title holds the file name, not the folder, and a collection leaves infoText empty.
  EXPECT_EQ(store.title, "ZoreRuvive collection: 'Einstein.xwqs'");
  EXPECT_EQ(store.infoText, "");
  EXPECT_EQ(store.path, path);

  // Count-only reaches the same five without storing quotes or setting loaded.
  BookStore counted;
  EXPECT_TRUE(counted.LoadQuoteFile(path.c_str(), false, true));
  EXPECT_EQ(counted.quoteCount, 5);
  EXPECT_TRUE(counted.quotes.empty());
  EXPECT_FALSE(counted.loaded);
}

// Header-only leaves quoteCount at 0 even though the file holds five selected quotes.
TEST(Collection, HeaderOnlyReadSetsTheMetaDataOnly) {
  TempFolder folder;
  std::string path = folder.Write("c.xwqs", kSample);
  BookStore store;
  EXPECT_TRUE(store.LoadQuoteFile(path.c_str(), false, false));
  EXPECT_EQ(store.quoteCount, 0);
  EXPECT_FALSE(store.loaded);
  EXPECT_EQ(store.title, "ZoreRuvive collection: 'c.xwqs'");
  EXPECT_FALSE(store.linkCaption.empty());
  EXPECT_FALSE(store.linkUrl.empty());
}

TEST(Collection, NoSelectedQuote) {
  TempFolder folder;
  std::string path = folder.Write(
      "off.xwqs", Collection(Page("<Selected>false</Selected><Items>" + Quote("<Text>a</Text>") +
                                  "</Items>")));
  BookStore store;
  EXPECT_TRUE(store.LoadQuoteFile(path.c_str(), true, true));
  // With nothing selected, the full load stores one notice quote naming the path and counts it as
  // 1.
  EXPECT_EQ(Items(store.quotes), Quotes{"No active quotes found in zoreruvive file " + path + "."});
  EXPECT_EQ(store.quoteCount, 1);
  // Count-only gives the true count, 0, not the notice.
  EXPECT_TRUE(store.LoadQuoteFile(path.c_str(), false, true));
  EXPECT_EQ(store.quoteCount, 0);
}

TEST(Collection, BrokenFilesBecomeOneErrorQuote) {
  TempFolder folder;
  const std::string loadError = "ERROR: Failed to load file doc from zoreruvive file '";
  const std::string rootError =
      "ERROR: Failed to find expected root node 'ArrayOfQuotePage' from zoreruvive file '";
  // 100000 nested elements, far past the nesting bound tested below, so this file is refused as a
  // load error.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  struct Case {
    const char* name;
    std::string bytes;  // empty name part: no file
    std::string error;
  } cases[] = {
      {"missing.xwqs", "", loadError},
      {"empty.xwqs", " ", loadError},
      {"truncated.xwqs", kSample.substr(0, kSample.size() / 2), loadError},
      {"deep.xwqs", Collection(Page(deep)), loadError},
      {"otherroot.xwqs", "<Quotes><QuotePage/></Quotes>", rootError},
  };
  for (const Case& c : cases) {
    std::string path = folder.File(c.name);
    // An empty byte string writes no file, so "missing.xwqs" does not exist, while "empty.xwqs"
    // holds one space.
    if (!c.bytes.empty()) WriteBytes(path, c.bytes);
    BookStore store;
    // The full load returns false but still stores the error as the one quote, counts it and sets
    // loaded.
    EXPECT_FALSE(store.LoadQuoteFile(path.c_str(), true, true)) << c.name;
    EXPECT_EQ(Items(store.quotes), Quotes{c.error + path + "'."}) << c.name;
    EXPECT_EQ(store.quoteCount, 1) << c.name;
    EXPECT_TRUE(store.loaded) << c.name;
    // The title is set from the file name even when the file is missing.
    EXPECT_EQ(store.title, std::string("ZoreRuvive collection: '") + c.name + "'");

    // Header-only on a broken file also returns false and counts 1, but stores nothing and stays
    // unloaded.
    BookStore header;
    EXPECT_FALSE(header.LoadQuoteFile(path.c_str(), false, false)) << c.name;
    EXPECT_EQ(header.quoteCount, 1) << c.name;
    EXPECT_TRUE(header.quotes.empty()) << c.name;
    EXPECT_FALSE(header.loaded) << c.name;
  }
}

// A file that ends inside a UTF-8 character (its lead byte last) is a load
// error; the parser must not step over the end of the text to finish the
// character (the sanitizer build sees such a read past the end).
TEST(Collection, FileEndingInsideAUtf8CharacterIsALoadError) {
  TempFolder folder;
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  // Each file ends on a UTF-8 lead byte: in a double- and a single-quoted attribute, in element
  // text, in a comment and in CDATA.
  const std::string files[] = {
      declaration + "<ArrayOfQuotePage a=\"x\xF0",
      declaration + "<ArrayOfQuotePage a='\xE2",
      declaration + "<ArrayOfQuotePage><QuotePage><Items><SelectableQuote><Text>x\xF0",
      declaration + "<ArrayOfQuotePage><!-- \xC3",
      declaration + "<ArrayOfQuotePage><![CDATA[\xF0",
  };
  for (const std::string& bytes : files) {
    // Each case overwrites the same file name.
    std::string path = folder.Write("cut.xwqs", bytes);
    BookStore store;
    EXPECT_FALSE(store.LoadQuoteFile(path.c_str(), true, true)) << bytes;
    EXPECT_EQ(Items(store.quotes),
              Quotes{"ERROR: Failed to load file doc from zoreruvive file '" + path + "'."})
        << bytes;
  }
}

namespace {

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The start tag can be replaced, so the duplicate-attribute row can put attributes on Items.
std::string Items1(const std::string& quotes, const std::string& itemsTag = "<Items>") {
  return itemsTag + quotes + "</Items>";
}
std::string OneQuote(const std::string& inner) { return Collection(Page(Items1(Quote(inner)))); }
std::string TextQuote(const std::string& text) { return OneQuote("<Text>" + text + "</Text>"); }
std::string Bare(const std::string& pages) { return "<ArrayOfQuotePage>" + pages + "</ArrayOfQuotePage>"; }
// A page with the one quote "ok" and no Selected, so the quote is kept.
const std::string kPageA = Page(Items1(Quote("<Text>ok</Text>")));

// Reads `path` in the three modes and checks that they agree with `loads`:
// a collection of the one quote "ok", or refused with the first error text.
void ExpectOkOrRefused(const std::string& path, bool loads) {
  // Each mode uses its own store, so no earlier read can leave state behind.
  BookStore full, count, header;
  EXPECT_EQ(full.LoadQuoteFile(path.c_str(), true, true), loads);
  EXPECT_EQ(count.LoadQuoteFile(path.c_str(), false, true), loads);
  EXPECT_EQ(header.LoadQuoteFile(path.c_str(), false, false), loads);
  EXPECT_EQ(Items(full.quotes),
            loads ? Quotes{"ok"} : Quotes{"ERROR: Failed to load file doc from zoreruvive file '" + path + "'."});
  // Count-only gives 1 either way: the one quote "ok", or the one error quote.
  EXPECT_EQ(count.quoteCount, 1);
  // Header-only counts 0 on success but 1 on refusal.
  EXPECT_EQ(header.quoteCount, loads ? 0 : 1);
}

}  // namespace

// The parser recurses once per nesting level and compares each attribute's
// name with the earlier ones: past its bounds a collection is refused in every
// reading mode.
TEST(Collection, DocumentsPastTheParsersBoundsAreRefused) {
  // The b levels follow kPageA, so the "ok" quote comes before the depth is exceeded, yet the
  // whole file is refused.
  auto nested = [](int levels, const std::string& inner = "") {
    return "<ArrayOfQuotePage>" + kPageA + Repeat("<b>", levels) + inner + Repeat("</b>", levels) +
           "</ArrayOfQuotePage>";
  };
  // Gives the root `count` distinct attributes a0, a1 and so on, so every name is compared with
  // the earlier ones.
  auto attributes = [](int count) {
    std::string tag = "<ArrayOfQuotePage";
    for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "='1'";
    return tag + ">" + kPageA + "</ArrayOfQuotePage>";
  };
  // The root is the first level.
  constexpr int kDeepest = ORVANE_TIXML_MAX_DEPTH - 1;
  // With the root as level 1, nested(kDeepest) puts the innermost b at level
  // ORVANE_TIXML_MAX_DEPTH. One more level, even a self-closing e, is refused.
  struct Case {
    const char* name;
    std::string document;
    bool loads;
  } cases[] = {
      {"just deep enough", nested(kDeepest), true},
      {"one level too deep", nested(kDeepest + 1), false},
      {"an empty element one level too deep", nested(kDeepest, "<e/>"), false},
      {"most attributes", attributes(ORVANE_TIXML_MAX_ATTRIBUTES), true},
      {"too many attributes", attributes(ORVANE_TIXML_MAX_ATTRIBUTES + 1), false},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOkOrRefused(folder.Write("bounds.xwqs", c.document), c.loads);
  }
}

// Every mode parses the whole file: a collection larger than the cap is refused
// in every mode, before it is read. The files are a collection followed by
// zero bytes, where the parser's text ends; the file system keeps them sparse.
TEST(Collection, CollectionsLargerThanTheCapAreRefused) {
  // The sizes past 2 GB and 4 GB exceed what a 32-bit size holds, and they must still be refused.
  struct Case {
    const char* name;
    long long size;
    bool loads;
  } cases[] = {
      {"at the cap", kCollectionMaxFileSize, true},
      {"one byte over", kCollectionMaxFileSize + 1, false},
      {"past 2 GB", 0x80000000LL + 16, false},
      {"past 4 GB", 0x100000000LL + 16, false},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is written afresh each time, because the previous case resized it.
    const std::string path = folder.Write("large.xwqs", Bare(kPageA));
    std::error_code error;
    // Padding with zero bytes grows the file to the exact size without changing the collection
    // ahead of them.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(c.size), error);
    ASSERT_FALSE(error) << error.message();
    ExpectOkOrRefused(path, c.loads);
  }
}

// The header-only and count-only reads decide what the full load decides:
// whether the file loads, whether it has the root element, and how many
// quotes the full load stores.
TEST(Collection, CountAndHeaderReadsAgreeWithTheFullLoad) {
  using namespace std::string_literals;
  // Negative codes mark rows that must fail; 0 and above give the count-only result.
  constexpr int kLoadFails = -2;  // the first error text
  constexpr int kNoRoot = -3;     // the second error text
  // For example, "other top-level element first" counts 2: the parser skips Other and takes the
  // later root with two pages. "text before the root" fails outright.
  struct Row {
    const char* name;
    std::string bytes;
    int count;  // count-only result, or kLoadFails / kNoRoot
  } rows[] = {
      {"named and numeric entities", TextQuote("&amp; &lt; &quot; &#65; &#x41;"), 1},
      {"bad entity", TextQuote("&#xZZ;"), kLoadFails},
      {"NUL entity leaves nothing", TextQuote("&#;"), 0},
      {"break tag only", TextQuote("&lt;br/&gt;&lt;BR /&gt;"), 0},
      {"break tag with extra information",
       OneQuote("<Text>&lt;br/&gt;</Text><AdditionalInformation>x</AdditionalInformation>"), 1},
      {"blank CDATA", TextQuote("<![CDATA[ \n ]]>"), 0},
      {"CDATA with markup", TextQuote("<![CDATA[<b>x</b>]]>"), 1},
      {"Selected with blanks", OneQuote("<Selected> true </Selected><Text>x</Text>"), 1},
      {"Selected element then false", OneQuote("<Selected><x/>false</Selected><Text>x</Text>"), 1},
      {"element first in Text", TextQuote("<b/>x"), 0},
      {"second Items ignored", Collection(Page(Items1(Quote("<Text>a</Text>")) + Items1(Quote("<Text>b</Text>")))), 1},
      {"two roots, the first counts", Bare(kPageA) + Bare(kPageA + kPageA), 1},
      {"other top-level element first", "<Other>" + kPageA + "</Other>" + Bare(kPageA + kPageA), 2},
      {"text before the root", "junk" + Bare(kPageA), kLoadFails},
      {"root name compares exactly", "<ArrayOfQuotePages/><arrayofquotepage/>", kNoRoot},
      {"mismatched end tag", OneQuote("<Text>a</Txt>"), kLoadFails},
      {"duplicate attribute", Collection(Page(Items1(Quote("<Text>a</Text>"), "<Items a='1' a='2'>"))), kLoadFails},
      {"byte-order mark and CR LF", "\xEF\xBB\xBF" + Collection(kPageA + "\r\n" + kPageA), 2},
      {"NUL after the root ends the file", Bare(kPageA) + "\0<x>"s, 1},
      {"only whitespace", " \r\n\t ", kLoadFails},
  };
  const std::string loadError = "ERROR: Failed to load file doc from zoreruvive file '";
  const std::string rootError = "ERROR: Failed to find expected root node 'ArrayOfQuotePage' from zoreruvive file '";
  TempFolder folder;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = folder.Write("case.xwqs", row.bytes);
    BookStore full, header, count;
    // All three modes read the same file, each into its own store.
    const bool fullResult = full.LoadQuoteFile(path.c_str(), true, true);
    const bool headerResult = header.LoadQuoteFile(path.c_str(), false, false);
    const bool countResult = count.LoadQuoteFile(path.c_str(), false, true);
    // Only the negative codes may fail, and the other modes must return what the full load
    // returns.
    EXPECT_EQ(fullResult, row.count >= 0);
    EXPECT_EQ(headerResult, fullResult);
    EXPECT_EQ(countResult, fullResult);
    EXPECT_TRUE(header.quotes.empty());
    EXPECT_TRUE(count.quotes.empty());
    if (row.count < 0) {
      const std::string& error = row.count == kLoadFails ? loadError : rootError;
      EXPECT_EQ(Items(full.quotes), Quotes{error + path + "'."});
      // A failure counts 1 in header-only and count-only modes, matching the full load's one error
      // quote.
      EXPECT_EQ(header.quoteCount, 1);
      EXPECT_EQ(count.quoteCount, 1);
    } else {
      EXPECT_EQ(header.quoteCount, 0);
      EXPECT_EQ(count.quoteCount, row.count);
      // A count of 0, as in "blank CDATA", still gives the full load 1, the no-active-quotes
      // notice.
      EXPECT_EQ(full.quoteCount, row.count == 0 ? 1 : row.count);
    }
  }
}
