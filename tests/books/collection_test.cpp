#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "books/BookStore.h"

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
