#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BookTestFiles.h"
#include "books/BookStore.h"
#include "tests/support/TextEncodings.h"

namespace {

using Quotes = std::vector<std::string>;

struct Read {
  bool result;
  int count;
  bool loaded;
  Quotes quotes;
};

// Reads `bytes` as a file called `name` in the given mode.
Read ReadAs(const std::string& name, const std::string& bytes, bool storeText, bool readAll,
            BookStore* keep = nullptr) {
  TempFolder folder;
  std::string path = folder.Write(name, bytes);
  BookStore local;
  BookStore& store = keep != nullptr ? *keep : local;
  bool result = store.LoadQuoteFile(path.c_str(), storeText, readAll);
  return {result, store.quoteCount, store.loaded, Items(store.quotes)};
}

Quotes FullLoad(const std::string& bytes) { return ReadAs("q.txt", bytes, true, true).quotes; }
int CountOnly(const std::string& bytes) { return ReadAs("q.txt", bytes, false, true).count; }
int HeaderOnly(const std::string& bytes) { return ReadAs("q.txt", bytes, false, false).count; }

const std::string kProverbs =
    "Orvane|Proverbs|Old sayings|Read more|http://example.com/proverbs\n"
    "A stitch in time\n"
    "Haste makes waste\n";

}  // namespace

TEST(QuoteFile, HeaderOnlyReadStopsAfterTheHeaderLine) {
  BookStore store;
  Read read = ReadAs("p.txt", kProverbs, false, false, &store);
  EXPECT_TRUE(read.result);
  EXPECT_EQ(store.title, "Proverbs");
  EXPECT_EQ(store.infoText, "Old sayings");
  EXPECT_EQ(store.linkCaption, "Read more");
  EXPECT_EQ(store.linkUrl, "http://example.com/proverbs");
  EXPECT_EQ(read.count, 0);
  EXPECT_FALSE(read.loaded);

  read = ReadAs("p.txt", kProverbs, true, true, &store);
  EXPECT_EQ(read.quotes, (Quotes{"A stitch in time", "Haste makes waste"}));
  EXPECT_EQ(read.count, 2);
  EXPECT_TRUE(read.loaded);
  EXPECT_EQ(store.title, "Proverbs");
}

TEST(QuoteFile, HeaderAfterTheFirstQuoteIsAQuote) {
  BookStore store;
  Read read = ReadAs("p.txt", "A stitch in time\nHaste makes waste\nOrvane|Proverbs|x\n", true,
                     true, &store);
  EXPECT_EQ(read.count, 3);
  EXPECT_EQ(read.quotes[2], "Orvane|Proverbs|x");
  EXPECT_EQ(store.title, "p.txt");
}

TEST(QuoteFile, HeaderFields) {
  struct Case {
    const char* line;
    const char* title;
    const char* info;
    const char* caption;
    const char* url;
  } cases[] = {
      {"VmQuoteFile|Only a title", "Only a title", "", "", ""},
      {"Orvane| T | \"a|b\" |c|d|e|f", "T", "\"a|b\"", "c", "d"},
      {"OrvaneX|T2", "T2", "", "", ""},
      {"Orvane", "", "", "", ""},
  };
  for (const Case& c : cases) {
    BookStore store;
    ReadAs("h.txt", std::string("// comment\n\n") + c.line + "\nq\n", false, false, &store);
    EXPECT_EQ(store.title, c.title) << c.line;
    EXPECT_EQ(store.infoText, c.info) << c.line;
    EXPECT_EQ(store.linkCaption, c.caption) << c.line;
    EXPECT_EQ(store.linkUrl, c.url) << c.line;
  }
}

TEST(QuoteFile, PlainFileCountsInEachMode) {
  const std::string five = "a\nb\nc\nd\ne\n";
  EXPECT_EQ(HeaderOnly(five), 2);
  EXPECT_EQ(CountOnly(five), 5);
  EXPECT_EQ(FullLoad(five).size(), 5u);
}

TEST(QuoteFile, PlainLineKinds) {
  // Blank-only lines, one-character lines and indented "//" are quotes;
  // empty lines and "//" at the start are not.
  EXPECT_EQ(FullLoad("   \n//note\nx\n // not a comment\n\n/\n%%%\n%x\n//\n"),
            (Quotes{"   ", "x", " // not a comment", "/", "%%%", "%x"}));
}

TEST(QuoteFile, FortuneExampleJoinsLinesExactly) {
  const std::string file =
      "%\nThe first line\ngoes on here.\n%\nSecond\n\n  indented\n%\n";
  EXPECT_EQ(FullLoad(file),
            (Quotes{"The first line goes on here.", "Second\\n\\n  indented"}));
}

TEST(QuoteFile, FortuneJoiningRules) {
  struct Case {
    const char* entry;
    const char* quote;
  } cases[] = {
      {"a\nb  \t\n", "a b"},
      {"a\n\\n\nb\n", "a\\nb"},               // a backslash-n line is a line break
      {"a\n\tb\n", "a\\n\tb"},                // an indented line starts a new line
      {"a\n\n\nb\n", "a\\n\\nb"},             // each empty line is a break
      {"  a\nb\n", "a b"},                    // the quote is trimmed
      {"a\n\n", "a\\n"},                      // a trailing break stays
      {"\\n\nb\n", "\\n b"},                  // a first line is taken as it is
      {"a\r\nb\r\n", "a b"},                  // CR LF reads as LF
      {"a\rx\nb\n", "a\rx b"},                // a lone CR stays in the line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullLoad(std::string("%\n") + c.entry + "%\n"), Quotes{c.quote}) << c.entry;
  }
}

TEST(QuoteFile, FortuneEntriesAtTheEdgesOfTheFile) {
  // Lines before the first "%" form the first entry; the last needs no "%".
  EXPECT_EQ(FullLoad("one\ntwo\n%\nthree\n%%\nfour"), (Quotes{"one two", "three", "four"}));
  // Blank-only entries and separators in a row make no quote.
  EXPECT_EQ(FullLoad("%\n   \n\n\t\n%\n%\n%%\nx\n"), (Quotes{"x"}));
  // A header line is read while no entry was counted.
  BookStore store;
  Read read = ReadAs("f.txt", "%\nVmQuoteFile|Fortunes\none\n%\nVmQuoteFile|Late\n", true, true,
                     &store);
  EXPECT_EQ(store.title, "Fortunes");
  EXPECT_EQ(read.quotes, (Quotes{"one", "VmQuoteFile|Late"}));
}

TEST(QuoteFile, FortuneCountsInEachMode) {
  const std::string four = "a\n%\nb\n%\nc\n%\nd\n";
  EXPECT_EQ(HeaderOnly(four), 2);
  EXPECT_EQ(CountOnly(four), 4);
  EXPECT_EQ(FullLoad(four).size(), 4u);
  // A header-only read that stops before the first "%" counts plain lines.
  EXPECT_EQ(HeaderOnly("a\nb\nc\n%\n"), 2);
}

TEST(QuoteFile, TextModeAsOnWindows) {
  // CR LF reads as LF; a CR before the end of the file and a lone CR stay;
  // Ctrl-Z ends the file.
  EXPECT_EQ(FullLoad("a\r\nb\r\r\nc\rd\r"), (Quotes{"a", "b\r", "c\rd\r"}));
  EXPECT_EQ(FullLoad("a\nb\x1A" "c\nd\n"), (Quotes{"a", "b"}));
  EXPECT_EQ(FullLoad("\x1A" "a\n"), Quotes{});
  EXPECT_EQ(FullLoad(std::string("a\0b\n", 4)), Quotes{std::string("a\0b", 3)});
}

// Whatever encoding an editor saved a book in, every reading mode holds the same
// ANSI text, in both layouts (the fortune layout reads the file again).
TEST(QuoteFile, EveryEncodingReadsAsTheSameText) {
  using encodings::Ansi;
  const std::wstring sample = encodings::kSample;
  const std::wstring header = L"Orvane|" + sample + L"|Info " + sample + L"\r\n";
  struct Layout {
    std::wstring text;
    Quotes quotes;
  } layouts[] = {
      {header + sample + L"\r\n// note\r\nSecond\r\n", {Ansi(sample), "Second"}},
      {header + L"%\r\n" + sample + L"\r\ngoes on\r\n%\r\nlast\r\n", {Ansi(sample + L" goes on"), "last"}},
  };
  for (const encodings::Encoding& encoding : encodings::kEncodings) {
    for (const Layout& layout : layouts) {
      SCOPED_TRACE(encoding.name);
      const std::string bytes = encoding.encode(layout.text);
      struct Mode {
        bool storeText, readAll;
        int count;
      } modes[] = {{false, false, 0}, {false, true, 2}, {true, true, 2}};
      for (const Mode& mode : modes) {
        BookStore store;
        Read read = ReadAs("enc.txt", bytes, mode.storeText, mode.readAll, &store);
        EXPECT_EQ(store.title, Ansi(sample));
        EXPECT_EQ(store.infoText, Ansi(L"Info " + sample));
        EXPECT_EQ(read.count, mode.count);
        if (mode.storeText) {
          EXPECT_EQ(read.quotes, layout.quotes);
        }
      }
    }
  }
  // The letter is the code page's own byte, not two bytes of UTF-8.
  EXPECT_EQ(FullLoad("\xEF\xBB\xBF" "Caf\xC3\xA9\n"), Quotes{"Caf\xE9"});
}

// The edges of the decision: marks without text, cut marks, broken text after a
// mark, and ANSI text that looks like UTF-8 in places.
TEST(QuoteFile, EncodingEdges) {
  using encodings::Ansi;
  const std::string utf8Mark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string bytes;
    Quotes quotes;
  } cases[] = {
      {"a UTF-8 mark alone", utf8Mark, {}},
      {"a UTF-16 LE mark alone", "\xFF\xFE", {}},
      {"a UTF-16 BE mark alone", "\xFE\xFF", {}},
      {"a mark and a line end", utf8Mark + "\r\n", {}},
      {"a UTF-16 mark and a line end", std::string("\xFF\xFE\r\0\n\0", 6), {}},
      {"a cut UTF-8 mark", "\xEF\xBBq\n", {"\xEF\xBBq"}},
      {"half a UTF-16 mark", "\xFFq\n", {"\xFFq"}},
      {"broken UTF-8 after a mark", utf8Mark + "a\xE9" "b\nc\xC3\n", {Ansi(L"a\xFFFD" L"b"), Ansi(L"c\xFFFD")}},
      {"a mark further on is text", "a\n" + utf8Mark + "b\n", {"a", Ansi(L"\xFEFF" L"b")}},
      {"UTF-8-looking ANSI", "Caf\xC3\xA9\nna\xEFve\n", {"Caf\xC3\xA9", "na\xEFve"}},
      {"ANSI with no UTF-8 at all", "Caf\xE9\n", {"Caf\xE9"}},
      {"a character past U+FFFF", encodings::Utf8(L"x\xD83D\xDE00y\n"), {Ansi(L"x\xD83D\xDE00y")}},
      {"an overlong form is no UTF-8", "\xC0\xAFx\n\xC3\xA9\n", {"\xC0\xAFx", "\xC3\xA9"}},
      {"an odd byte at the end of UTF-16", std::string("\xFF\xFEq\0\n\0r", 7), {"q", Ansi(L"\xFFFD")}},
      {"a lone surrogate in UTF-16", std::string("\xFF\xFE\x3D\xD8q\0", 6), {Ansi(L"\xFFFDq")}},
      {"0x1A ends UTF-16 text", std::string("\xFF\xFEq\0\n\0\x1A\0r\0", 10), {"q"}},
      {"0x1A inside a UTF-16 character does not", std::string("\xFF\xFE\x1A\x04\n\0", 6), {Ansi(L"\x041A")}},
      {"0x1A ends unmarked UTF-8 before a broken byte", "\xC3\xA9\n\x1A\xE9\n", {"\xE9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FullLoad(c.bytes), c.quotes);
    EXPECT_EQ(CountOnly(c.bytes), static_cast<int>(c.quotes.size()));
  }
}

// A book that is UTF-8 for its first megabytes and then shows a byte that is no
// UTF-8 is ANSI throughout: every mode that reads so far starts again as ANSI.
TEST(QuoteFile, LateBrokenByteMakesTheWholeBookAnsi) {
  std::string bytes = "Orvane|Caf\xC3\xA9|x\n";
  Quotes expected;
  for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
    const std::string line = "line " + std::to_string(i) + " caf\xC3\xA9";
    bytes += line + "\n";
    expected.push_back(line);
  }
  bytes += "na\xEFve\n";
  expected.push_back("na\xEFve");
  for (const std::string& book : {bytes, "%\n" + bytes}) {
    BookStore store;
    Read read = ReadAs("late.txt", book, true, true, &store);
    EXPECT_EQ(store.title, "Caf\xC3\xA9");
    if (book[0] == '%') {
      EXPECT_EQ(read.count, 1);
    } else {
      EXPECT_EQ(read.quotes, expected);
    }
    EXPECT_EQ(CountOnly(book), book[0] == '%' ? 1 : static_cast<int>(expected.size()));
  }
  // A header-only read judges the book by its first block: here UTF-8.
  BookStore header;
  ReadAs("late.txt", bytes, false, false, &header);
  EXPECT_EQ(header.title, "Caf\xE9");
}

TEST(QuoteFile, MissingFile) {
  TempFolder folder;
  BookStore store;
  store.path = "before";
  std::string path = folder.File("Missing Book.txt");
  EXPECT_FALSE(store.LoadQuoteFile(path.c_str(), true, true));
  EXPECT_EQ(store.title, "Missing Book.txt");
  EXPECT_EQ(store.infoText, "No meta info found in this quote file.");
  EXPECT_EQ(store.linkCaption, "No url found for this quote file.");
  EXPECT_EQ(store.quoteCount, 0);
  EXPECT_FALSE(store.loaded);
  EXPECT_EQ(store.path, "before");
}

TEST(QuoteFile, ExtensionDispatchIsCaseSensitive) {
  const std::string srtLike = "1\n00:00:01,000 --> 00:00:02,000\nHello\n";
  for (const char* name : {"notes.SRT", "notes", "Quotes.XWQS", "x.srt.txt"}) {
    Read read = ReadAs(name, srtLike, true, true);
    EXPECT_EQ(read.quotes, (Quotes{"1", "00:00:01,000 --> 00:00:02,000", "Hello"})) << name;
  }
}

TEST(QuoteFile, LongLinesKeepTheirCountsInBoundedReads) {
  // Lines far longer than what header-only and count-only reads keep.
  const std::string huge(3 * 1024 * 1024, 'x');
  const std::string blanks(3 * 1024 * 1024, ' ');
  const std::string plain = huge + "\n%%x\n" + huge + "\n" + blanks + "\n";
  EXPECT_EQ(CountOnly(plain), 4);
  EXPECT_EQ(HeaderOnly(plain), 2);
  Quotes full = FullLoad(plain);
  ASSERT_EQ(full.size(), 4u);
  EXPECT_EQ(full[0], huge);

  // A fortune entry whose only text lies past the kept prefix is a quote;
  // one of blanks and CRs only is not.
  const std::string fortune = "%\n" + blanks + "y\n%\n" + blanks + "\r\r\n%\n" + huge + "\n";
  EXPECT_EQ(CountOnly(fortune), 2);
  EXPECT_EQ(FullLoad(fortune).size(), 2u);
  // A header line longer than the prefix still counts as the header.
  EXPECT_EQ(CountOnly("Orvane|" + huge + "\na\n"), 1);
}

TEST(QuoteFile, LongHeaderLineGivesTheSameMetaDataInEveryMode) {
  // Longer than a bounded read keeps: the whole line's meta data, in both layouts
  // (the fortune layout reads the header line again after it rewinds). Longer
  // than the header bound: the bound's part of it, in every mode, the full load
  // too; both layouts reach that cut by the same road, and a read of a line of
  // 16 MiB takes most of a second here, so that case is read in one layout.
  // Every book keeps at most 64 KB of each text (an address that long is dropped,
  // not cut into another address).
  const size_t bound = 16u << 20;
  const size_t keep = 64u << 10;
  const std::string longTitle(keep + 100, 'T');
  const std::string longUrl = "http://example.com/" + std::string(keep, 'u');
  struct Case {
    std::string title;
    size_t infoSize;
    std::string caption, url;
    std::string keptTitle, keptCaption, keptUrl;
    bool bothLayouts;
  } cases[] = {
      {"Title", 3 * 1024 * 1024 / 2, "Caption", "http://example.com/", "Title", "Caption",
       "http://example.com/", true},
      {longTitle, 1000, longTitle, longUrl, longTitle.substr(0, keep), longTitle.substr(0, keep), "",
       true},
      {"Title", bound + 1024, "Caption", "http://example.com/", "Title", "", "", false},
  };
  for (const Case& c : cases) {
    const std::string info(c.infoSize, 'i');
    const std::string header = "Orvane|" + c.title + "|" + info + "|" + c.caption + "|" + c.url + "\r\n";
    const std::string keptInfo = info.substr(0, keep);
    std::vector<std::string> files = {"// c\n" + header + "a\nb\nc\n"};
    if (c.bothLayouts) files.push_back(header + "a\n%\nb\n%\nc\n");
    for (const std::string& bytes : files) {
      // Written once, read in every mode.
      TempFolder folder;
      const std::string path = folder.Write("q.txt", bytes);
      struct Mode {
        bool storeText, readAll;
        int count;
      } modes[] = {{false, false, 0}, {false, true, 3}, {true, true, 3}};
      for (const Mode& mode : modes) {
        BookStore store;
        store.LoadQuoteFile(path.c_str(), mode.storeText, mode.readAll);
        EXPECT_EQ(store.quoteCount, mode.count);
        EXPECT_TRUE(store.GetTitle() == c.keptTitle) << store.GetTitle().size();
        EXPECT_TRUE(store.GetInfoText() == keptInfo) << c.infoSize << " " << store.GetInfoText().size();
        EXPECT_TRUE(store.GetLinkCaption() == c.keptCaption) << store.GetLinkCaption().size();
        EXPECT_TRUE(store.GetLinkUrl() == c.keptUrl) << store.GetLinkUrl().size();
        EXPECT_LE(store.infoText.capacity(), 2 * keep);
      }
    }
  }
}

TEST(QuoteFile, LinesAcrossReadBlocks) {
  // Lines straddling the reader's block edges, CR LF split between blocks.
  std::string file;
  Quotes expected;
  for (int i = 0; file.size() < 2 * 1024 * 1024; ++i) {
    std::string line(static_cast<size_t>(i * 37 % 5000 + 1), static_cast<char>('a' + i % 26));
    file += line + "\r\n";
    expected.push_back(line);
  }
  EXPECT_EQ(FullLoad(file), expected);
  EXPECT_EQ(CountOnly(file), static_cast<int>(expected.size()));
}

// Characters cut by the reader's block edges (UTF-8 sequences, UTF-16 units and
// surrogate pairs, CR LF) decode whole, in every encoding.
TEST(QuoteFile, CharactersAcrossReadBlocks) {
  const std::wstring pieces[] = {L"\x00e9", L"\x20ac", L"\xD83D\xDE00", L"a", L"\x201c"};
  std::wstring text;
  Quotes expected;
  for (int i = 0; text.size() < 700 * 1024; ++i) {
    std::wstring line;
    for (int j = 0; j < i * 37 % 3000 + 1; ++j) line += pieces[(i + j) % 5];
    text += line + L"\r\n";
    expected.push_back(encodings::Ansi(line));
  }
  for (const encodings::Encoding& encoding : encodings::kEncodings) {
    if (std::string(encoding.name) == "ANSI") continue;
    SCOPED_TRACE(encoding.name);
    const std::string bytes = encoding.encode(text);
    EXPECT_EQ(FullLoad(bytes), expected);
    EXPECT_EQ(CountOnly(bytes), static_cast<int>(expected.size()));
  }
}
