#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "books/BookStore.h"
#include "books/CollectionScan.h"

namespace {

using Quotes = std::vector<std::string>;

std::string Quote(const std::string& inner) { return "<SelectableQuote>" + inner + "</SelectableQuote>"; }

std::string Page(const std::string& inner) { return "<QuotePage>" + inner + "</QuotePage>"; }

std::string Collection(const std::string& pages) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<ArrayOfQuotePage xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
         pages + "\n</ArrayOfQuotePage>\n";
}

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
  EXPECT_EQ(Items(store.quotes), (Quotes{"Hello\n - Ann", "empty selected", "comment first",
                                  "\"Quoted\" & A<B A", "second page"}));
  EXPECT_EQ(store.quoteCount, 5);
  EXPECT_TRUE(store.loaded);
  EXPECT_EQ(store.title, "ZoreRuvive collection: 'Einstein.xwqs'");
  EXPECT_EQ(store.infoText, "");
  EXPECT_EQ(store.path, path);

  BookStore counted;
  EXPECT_TRUE(counted.LoadQuoteFile(path.c_str(), false, true));
  EXPECT_EQ(counted.quoteCount, 5);
  EXPECT_TRUE(counted.quotes.empty());
  EXPECT_FALSE(counted.loaded);
}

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
  EXPECT_EQ(Items(store.quotes), Quotes{"No active quotes found in zoreruvive file " + path + "."});
  EXPECT_EQ(store.quoteCount, 1);
  EXPECT_TRUE(store.LoadQuoteFile(path.c_str(), false, true));
  EXPECT_EQ(store.quoteCount, 0);
}

TEST(Collection, BrokenFilesBecomeOneErrorQuote) {
  TempFolder folder;
  const std::string loadError = "ERROR: Failed to load file doc from zoreruvive file '";
  const std::string rootError =
      "ERROR: Failed to find expected root node 'ArrayOfQuotePage' from zoreruvive file '";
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
    if (!c.bytes.empty()) WriteBytes(path, c.bytes);
    BookStore store;
    EXPECT_FALSE(store.LoadQuoteFile(path.c_str(), true, true)) << c.name;
    EXPECT_EQ(Items(store.quotes), Quotes{c.error + path + "'."}) << c.name;
    EXPECT_EQ(store.quoteCount, 1) << c.name;
    EXPECT_TRUE(store.loaded) << c.name;
    EXPECT_EQ(store.title, std::string("ZoreRuvive collection: '") + c.name + "'");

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
  const std::string files[] = {
      declaration + "<ArrayOfQuotePage a=\"x\xF0",
      declaration + "<ArrayOfQuotePage a='\xE2",
      declaration + "<ArrayOfQuotePage><QuotePage><Items><SelectableQuote><Text>x\xF0",
      declaration + "<ArrayOfQuotePage><!-- \xC3",
      declaration + "<ArrayOfQuotePage><![CDATA[\xF0",
  };
  for (const std::string& bytes : files) {
    std::string path = folder.Write("cut.xwqs", bytes);
    BookStore store;
    EXPECT_FALSE(store.LoadQuoteFile(path.c_str(), true, true)) << bytes;
    EXPECT_EQ(Items(store.quotes),
              Quotes{"ERROR: Failed to load file doc from zoreruvive file '" + path + "'."})
        << bytes;
  }
}

TEST(Collection, ReasonablyDeepDocumentsStillLoad) {
  // Nesting below the bound, with markup that must not count as elements.
  std::string deep;
  for (int i = 0; i < 900; ++i) deep += "<b x='>' y=\"/>\"><!-- <c> --><![CDATA[<d>]]><?pi <e>?>";
  for (int i = 0; i < 900; ++i) deep += "</b>";
  TempFolder folder;
  std::string path = folder.Write(
      "deep.xwqs", Collection(Page("<Items>" + Quote("<Text>ok</Text>") + "</Items>" + deep)));
  BookStore store;
  EXPECT_TRUE(store.LoadQuoteFile(path.c_str(), true, true));
  EXPECT_EQ(Items(store.quotes), Quotes{"ok"});
}

namespace {

// Documents for the agreement table below.
std::string Items1(const std::string& quotes, const std::string& itemsTag = "<Items>") {
  return itemsTag + quotes + "</Items>";
}
std::string OneQuote(const std::string& inner) { return Collection(Page(Items1(Quote(inner)))); }
std::string TextQuote(const std::string& text) { return OneQuote("<Text>" + text + "</Text>"); }
// Without a declaration the parser reads byte by byte (no UTF-8 sequences).
std::string Bare(const std::string& pages) { return "<ArrayOfQuotePage>" + pages + "</ArrayOfQuotePage>"; }
std::string BareText(const std::string& text) {
  return Bare(Page(Items1(Quote("<Text>" + text + "</Text>"))));
}
const std::string kPageA = Page(Items1(Quote("<Text>a</Text>")));
// An attribute value whose last byte leads a three-byte UTF-8 sequence: read as
// UTF-8, the sequence takes the closing quote and the value runs on.
const std::string kLeadByteAttribute = Bare(Page(Items1(Quote("<Text>a</Text>"), "<Items a=\"x\xE0\">")));
std::string Declared(const std::string& encoding, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + body;
}
std::string WithLineEnds(std::string text, const std::string& lineEnd) {
  std::string out;
  for (char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
  return out;
}

constexpr int kAnyCount = -1;
constexpr int kLoadFails = -2;  // the first error text
constexpr int kNoRoot = -3;     // the second error text

}  // namespace

// Past the parser's bounds (nesting, name length, attributes per element) a
// collection is refused in every reading mode, also where simple tag counting
// would see less nesting than the parser does.
TEST(Collection, DocumentsPastTheParsersBoundsAreRefused) {
  auto repeat = [](const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  auto nested = [&](const std::string& open, int levels, const std::string& before = "",
                    const std::string& inner = "") {
    return before + "<ArrayOfQuotePage>" + Page("<Items>" + Quote("<Text>ok</Text>") + "</Items>") +
           repeat(open, levels) + inner + repeat("</b>", levels) + "</ArrayOfQuotePage>";
  };
  auto attributes = [&](int count) {
    std::string tag = "<ArrayOfQuotePage";
    for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "='1'";
    return tag + ">" + Page("<Items>" + Quote("<Text>ok</Text>") + "</Items>") + "</ArrayOfQuotePage>";
  };
  const std::string bom = "\xEF\xBB\xBF";
  const std::string longName(kCollectionMaxNameLength, 'n');
  struct Case {
    const char* name;
    std::string document;
    bool loads;
  } cases[] = {
      {"just deep enough", nested("<b>", kCollectionMaxDepth - 1), true},
      {"one level too deep", nested("<b>", kCollectionMaxDepth), false},
      {"an empty element one level too deep", nested("<b>", kCollectionMaxDepth - 1, "", "<e/>"), false},
      // A UTF-8 lead byte takes the '<' of "</z>" into the text.
      {"end tags hidden in UTF-8 text", nested("<b>\xC3</z>", kCollectionMaxDepth, bom), false},
      {"end tags hidden in UTF-8 text, far too deep", nested("<b>\xC3</z>", 200000, bom), false},
      // A declaration's quoted value hides a '>' and an end tag.
      {"end tags hidden in a declaration", nested("<b><?xml version='></z>'?>", kCollectionMaxDepth), false},
      {"longest name", nested("<" + longName + "/><b>", 1), true},
      {"name too long", nested("<" + longName + "n/><b>", 1), false},
      {"attribute name too long", nested("<b " + longName + "n='1'>", 1), false},
      {"most attributes", attributes(kCollectionMaxAttributes), true},
      {"too many attributes", attributes(kCollectionMaxAttributes + 1), false},
  };
  TempFolder folder;
  const std::string loadError = "ERROR: Failed to load file doc from zoreruvive file '";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write("bounds.xwqs", c.document);
    BookStore full, count, header;
    EXPECT_EQ(full.LoadQuoteFile(path.c_str(), true, true), c.loads);
    EXPECT_EQ(count.LoadQuoteFile(path.c_str(), false, true), c.loads);
    EXPECT_EQ(header.LoadQuoteFile(path.c_str(), false, false), c.loads);
    EXPECT_EQ(Items(full.quotes), c.loads ? Quotes{"ok"} : Quotes{loadError + path + "'."});
    EXPECT_EQ(count.quoteCount, 1);
    EXPECT_EQ(header.quoteCount, c.loads ? 0 : 1);
  }
}

#ifdef _WIN32
// The parser takes a file's size as a long, 32 bits on Windows: a collection
// of 2 GB or more does not load, in any reading mode.
TEST(Collection, CollectionOf2GbDoesNotLoad) {
  if (sizeof(long) != 4) GTEST_SKIP() << "long holds the size here";
  TempFolder folder;
  const std::string path = folder.Write("huge.xwqs", TextQuote("ok"));
  {
    // Extended past 2 GB without writing (the file system leaves it sparse).
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 0x80000000LL + 16;
    EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
  }
  BookStore full, count;
  EXPECT_FALSE(full.LoadQuoteFile(path.c_str(), true, true));
  EXPECT_EQ(Items(full.quotes), Quotes{"ERROR: Failed to load file doc from zoreruvive file '" + path + "'."});
  EXPECT_FALSE(count.LoadQuoteFile(path.c_str(), false, true));
  EXPECT_EQ(count.quoteCount, 1);
}
#endif


// The header-only and count-only reads must decide exactly what the full load
// decides: whether the file loads, whether it has the root element, and (for
// the count) how many quotes the full load stores. The rows are the places
// where the XML parser's own reading is easy to get wrong.
TEST(Collection, CountAndHeaderReadsAgreeWithTheFullLoad) {
  using namespace std::string_literals;
  struct Row {
    const char* name;
    std::string bytes;
    int count;  // count-only result, or kAnyCount / kLoadFails / kNoRoot
  } rows[] = {
      // Entities.
      {"named entities", TextQuote("&amp; &lt; &gt; &quot; &apos;"), 1},
      {"unknown entity loses its ampersand", TextQuote("&foo;"), 1},
      {"lone ampersand is dropped", TextQuote("&"), 0},
      {"ampersand and blank", TextQuote("& "), 0},
      {"decimal entity", TextQuote("&#65;"), 1},
      {"hex entity", TextQuote("&#x41;"), 1},
      {"capital X reads as decimal: error", TextQuote("&#X41;"), kLoadFails},
      {"empty hex entity is a NUL", TextQuote("&#x;"), 0},
      {"empty decimal entity is a NUL", TextQuote("&#;"), 0},
      {"NUL entity ends the text", TextQuote("a&#;b"), 1},
      {"bad hex digit", TextQuote("&#xZZ;"), kLoadFails},
      {"no semicolon anywhere after", TextQuote("&#12"), kLoadFails},
      {"semicolon in a later quote", Collection(Page(Items1(Quote("<Text>&#12</Text>") + Quote("<Text>a;</Text>")))),
       kLoadFails},
      {"hex digits after a later x", TextQuote("&#x1x41;"), 1},
      {"hex entity takes markup in", TextQuote("&#x<b/>x41;"), 1},
      {"hex entity takes a quote in",
       Collection(Page(Items1(Quote("<Text>&#x</Text>") + Quote("<Text>x41;</Text>")))), 1},
      // The parser sums the digits in an unsigned long: 32 bits on Windows.
      {"decimal wraps at 32 bits", TextQuote("&#4294967361;"), sizeof(unsigned long) == 4 ? 1 : kAnyCount},
      {"code point too large is dropped", TextQuote("&#2097152;"), 0},
      {"entity 256 read as UTF-8", TextQuote("&#256;"), 1},
      {"entity 256 read by byte is a NUL", BareText("&#256;"), 0},
      {"entity 288 read by byte is a blank", BareText("&#288;"), 0},
      {"entities in an attribute", Collection(Page(Items1(Quote("<Text>x</Text>"), "<Items a=\"&amp;&#65;&foo;&\">"))), 1},
      {"bad entity in an attribute", Collection(Page(Items1(Quote("<Text>x</Text>"), "<Items a='&#xZZ;'>"))),
       kLoadFails},
      {"blank entity only", TextQuote("&#32;"), 0},
      {"blank entity with extra information",
       OneQuote("<Text>&#32;</Text><AdditionalInformation>x</AdditionalInformation>"), 0},
      {"entity in Selected", OneQuote("<Selected>tru&#101;</Selected><Text>x</Text>"), 1},
      {"break tag from numeric entities", TextQuote("&#60;br/&#62;"), 0},
      {"break tag with two blanks", TextQuote("&lt;br  /&gt;"), 0},
      {"break tags mixed", TextQuote("&lt;br/&gt;&lt;BR /&gt;\n&lt;br /&gt;"), 0},
      {"bR is no break tag", TextQuote("&lt;bR/&gt;"), 1},
      {"br without slash", TextQuote("&lt;br&gt;"), 1},
      {"doubly escaped break tag", TextQuote("&amp;lt;br/&amp;gt;"), 1},
      {"break tag with extra information",
       OneQuote("<Text>&lt;br/&gt;</Text><AdditionalInformation>x</AdditionalInformation>"), 1},
      {"vertical tab and form feed", TextQuote("\v\f"), 0},
      // CDATA.
      {"empty CDATA", TextQuote("<![CDATA[]]>"), 0},
      {"blank CDATA", TextQuote("<![CDATA[ \n ]]>"), 0},
      {"CDATA with markup", TextQuote("<![CDATA[<b>x</b> & ]]>"), 1},
      {"CDATA break tag", TextQuote("<![CDATA[<br/>]]>"), 0},
      {"unterminated CDATA", TextQuote("<![CDATA[x"), kLoadFails},
      {"unterminated CDATA after the root", "<ArrayOfQuotePage/><![CDATA[x", 0},
      {"CDATA true in Selected", OneQuote("<Selected><![CDATA[true]]></Selected><Text>x</Text>"), 1},
      {"CDATA keeps blanks in Selected", OneQuote("<Selected><![CDATA[ true]]></Selected><Text>x</Text>"), 0},
      // Whitespace and the first child.
      {"Selected with blanks", OneQuote("<Selected> true </Selected><Text>x</Text>"), 1},
      {"Selected with a line end", OneQuote("<Selected>\n</Selected><Text>x</Text>"), 1},
      {"Selected false then element", OneQuote("<Selected>false<x/></Selected><Text>x</Text>"), 0},
      {"Selected element then false", OneQuote("<Selected><x/>false</Selected><Text>x</Text>"), 1},
      {"comment first in Text", TextQuote("  <!--c-->x"), 0},
      {"element first in Text", TextQuote("<b/>x"), 0},
      {"text then element in Text", TextQuote("x<b/>y"), 1},
      {"blank after < is no element", TextQuote("< b/>x"), 0},
      {"CR LF only", TextQuote("\r\n"), 0},
      {"lone CR only", TextQuote("\r"), 0},
      {"CR inside", TextQuote("a\rb"), 1},
      {"BOM bytes as UTF-8 text are blank", TextQuote("\xEF\xBB\xBF"), 0},
      {"BOM bytes as byte text", BareText("\xEF\xBB\xBF"), 1},
      // Structure.
      {"second Items ignored", Collection(Page(Items1(Quote("<Text>a</Text>")) + Items1(Quote("<Text>b</Text>") + Quote("<Text>c</Text>")))), 1},
      {"Selected after Items", Collection(Page(Items1(Quote("<Text>a</Text>")) + "<Selected>false</Selected>")), 0},
      {"only the first Selected counts",
       Collection(Page("<Selected>true</Selected><Selected>false</Selected>" +
                       Items1(Quote("<Selected>false</Selected><Selected>true</Selected><Text>a</Text>") +
                              Quote("<Selected>true</Selected><Selected>false</Selected><Text>b</Text>")))),
       1},
      {"Selected inside Items", Collection(Page(Items1("<Selected>false</Selected>" + Quote("<Text>a</Text>")))), 1},
      {"only the first Text counts", OneQuote("<Text></Text><Text>b</Text>"), 0},
      {"page deeper than the root", Collection("<x>" + kPageA + "</x>" + Page(kPageA)), 0},
      {"two roots", "<ArrayOfQuotePage/>" + Bare(kPageA), 0},
      {"two roots, the first counts", Bare(kPageA) + Bare(kPageA + kPageA), 1},
      {"other top-level element first", "<Other>" + kPageA + "</Other>" + Bare(kPageA + kPageA), 2},
      {"text after the root", "<ArrayOfQuotePage/>junk", 0},
      {"text after the root ends the reading", Bare(kPageA) + "junk<x>", 1},
      {"broken element after the root", Bare(kPageA) + "<x>", kLoadFails},
      {"duplicate attribute after the root", Bare(kPageA) + "<x a='1' a='2'/>", kLoadFails},
      {"text before the root", "junk" + Bare(kPageA), kLoadFails},
      {"text between a comment and the root", "<!--c-->junk" + Bare(kPageA), kNoRoot},
      {"empty root", "<ArrayOfQuotePage/>", 0},
      {"blank after < hides the root", "< ArrayOfQuotePage>" + kPageA + "</ArrayOfQuotePage>", kNoRoot},
      {"top-level end tag", "</x>" + Bare(kPageA), 1},
      {"root name compares exactly", "<ArrayOfQuotePages/><arrayofquotepage/>", kNoRoot},
      {"only a comment", "<!--c-->", kNoRoot},
      {"root inside an unterminated comment", "<!-- " + Bare(kPageA), kNoRoot},
      // Syntax.
      {"end tag with blanks", OneQuote("<Text>a</Text  >"), 1},
      {"end tag with a blank before the name", OneQuote("<Text>a</ Text>"), kLoadFails},
      {"mismatched end tag", OneQuote("<Text>a</Txt>"), kLoadFails},
      {"end tag with a longer name", OneQuote("<Text>a</Textx>"), kLoadFails},
      {"unquoted attribute", Collection(Page(Items1(Quote("<Text>a</Text>"), "<Items a=1>"))), 1},
      {"duplicate attribute", Collection(Page(Items1(Quote("<Text>a</Text>"), "<Items a='1' a='2'>"))), kLoadFails},
      {"quote in an unquoted value", Collection(Page(Items1(Quote("<Text>a</Text>"), "<Items a=x\"y>"))), kLoadFails},
      {"both quote kinds", Collection(Page(Items1(Quote("<Text>a</Text>"), "<Items b='1' c=\"2\" d='\"' e=\"'>\">"))), 1},
      {"attribute without value", Collection(Page(Items1(Quote("<Text>a</Text>"), "<Items a>"))), kLoadFails},
      {"blanks around =", Collection(Page(Items1(Quote("<Text>a</Text>"), "<Items a = '1'>"))), 1},
      {"unterminated comment at the end", Bare(kPageA) + "<!-- x", 1},
      {"unterminated comment in an element", "<ArrayOfQuotePage>" + kPageA + "<!-- x</ArrayOfQuotePage>", kLoadFails},
      {"<!--> opens a comment only", TextQuote("a<!-->b"), kLoadFails},
      {"doctype", "<!DOCTYPE x>" + Bare(kPageA), 1},
      {"doctype with an internal subset", "<!DOCTYPE x [<!ENTITY e 'v'>]>" + Bare(kPageA), kNoRoot},
      {"processing instruction", "<?pi?>" + Bare("<?pi?>" + kPageA), 1},
      {"processing instruction with > inside", "<?pi x='>'?>" + Bare(kPageA), kNoRoot},
      {"element name starting with a digit", Bare(kPageA + "<1a/>"), 1},
      {"element name starting with a high byte", Bare(kPageA + "<\xC3\xA9t\xC3\xA9>1</\xC3\xA9t\xC3\xA9>"), 1},
      {"element name starting with DEL", Bare(kPageA + "<\x7F/>"), 1},
      {"lead byte before a quote, no declaration", kLeadByteAttribute, 1},
      {"lead byte before a quote, UTF-8", Declared("UTF-8", kLeadByteAttribute), kLoadFails},
      {"lead byte before a quote, utf8", Declared("utf8", kLeadByteAttribute), kLoadFails},
      {"lead byte before a quote, utf-8x", Declared("utf-8x", kLeadByteAttribute), kLoadFails},
      {"lead byte before a quote, empty encoding", Declared("", kLeadByteAttribute), kLoadFails},
      {"lead byte before a quote, ISO-8859-1", Declared("ISO-8859-1", kLeadByteAttribute), 1},
      {"lead byte before a quote, UTF-16", Declared("UTF-16", kLeadByteAttribute), 1},
      {"lead byte before a quote, BOM and ISO-8859-1", "\xEF\xBB\xBF" + Declared("ISO-8859-1", kLeadByteAttribute),
       kLoadFails},
      {"lead byte before a quote, stylesheet declaration",
       "<?xml-stylesheet href='a'?>" + kLeadByteAttribute, kLoadFails},
      {"lead byte before a quote, declaration after a comment",
       "<!--c-->" + Declared("ISO-8859-1", kLeadByteAttribute), 1},
      {"declaration after the root sets UTF-8 for the rest",
       Bare(kPageA) + Declared("utf-8", "<x a='\xE0'/>"), kLoadFails},
      {"lead byte before < in text, UTF-8", TextQuote("x\xE0"), kLoadFails},
      {"lead byte before < in text, no declaration", BareText("x\xE0"), 1},
      {"declaration that never ends", "<?xml version=\"1.0\"", kNoRoot},
      {"declaration that takes the root in", "<?xml version='1.0' " + Bare(kPageA), kNoRoot},
      {"declaration inside an element", Bare("<?xml version='1.0'?>" + kPageA), 1},
      {"unterminated declaration inside an element", Bare("<?xml version='1.0' " + kPageA), kLoadFails},
      {"byte-order mark", "\xEF\xBB\xBF" + Collection(kPageA), 1},
      {"blank before the byte-order mark", " \xEF\xBB\xBF" + Bare(kPageA), kLoadFails},
      {"NUL after the root ends the file", Bare(kPageA) + "\0<x>"s, 1},
      {"NUL inside the root", "<ArrayOfQuotePage>" + kPageA + "\0</ArrayOfQuotePage>"s, kLoadFails},
      {"CR line ends", WithLineEnds(Collection(kPageA + Page(Items1(Quote("<Text>\n</Text>")))), "\r"), 1},
      {"CR LF line ends", WithLineEnds(Collection(kPageA + Page(Items1(Quote("<Text>\n</Text>")))), "\r\n"), 1},
      {"empty file", "", kLoadFails},
      {"only whitespace", " \r\n\t ", kLoadFails},
      {"ends after < in text", "<ArrayOfQuotePage>x<", kLoadFails},
      {"ends after < in Text", "<ArrayOfQuotePage><QuotePage><Items><SelectableQuote><Text>x<", kLoadFails},
      {"ends after < behind the root", "<ArrayOfQuotePage/><", 0},
  };
  const std::string loadError = "ERROR: Failed to load file doc from zoreruvive file '";
  const std::string rootError = "ERROR: Failed to find expected root node 'ArrayOfQuotePage'";
  TempFolder folder;
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = folder.Write("case" + std::to_string(index++) + ".xwqs", row.bytes);
    BookStore full, header, count;
    const bool fullResult = full.LoadQuoteFile(path.c_str(), true, true);
    const bool headerResult = header.LoadQuoteFile(path.c_str(), false, false);
    const bool countResult = count.LoadQuoteFile(path.c_str(), false, true);
    EXPECT_EQ(headerResult, fullResult);
    EXPECT_EQ(countResult, fullResult);
    EXPECT_TRUE(header.quotes.empty());
    EXPECT_TRUE(count.quotes.empty());
    const Quotes stored = Items(full.quotes);
    ASSERT_EQ(full.quoteCount, static_cast<int>(stored.size()));
    if (!fullResult) {
      ASSERT_EQ(stored.size(), 1u);
      const bool rootMissing = stored[0].compare(0, rootError.size(), rootError) == 0;
      EXPECT_TRUE(rootMissing || stored[0].compare(0, loadError.size(), loadError) == 0) << stored[0];
      EXPECT_EQ(header.quoteCount, 1);
      EXPECT_EQ(count.quoteCount, 1);
      if (row.count == kLoadFails) {
        EXPECT_FALSE(rootMissing) << stored[0];
      }
      if (row.count == kNoRoot) {
        EXPECT_TRUE(rootMissing) << stored[0];
      }
      EXPECT_TRUE(row.count == kLoadFails || row.count == kNoRoot || row.count == kAnyCount);
    } else {
      EXPECT_EQ(header.quoteCount, 0);
      const bool noneActive =
          stored == Quotes{"No active quotes found in zoreruvive file " + path + "."};
      EXPECT_EQ(count.quoteCount, noneActive ? 0 : full.quoteCount);
      if (row.count != kAnyCount) {
        EXPECT_EQ(count.quoteCount, row.count);
      }
    }
  }
}
