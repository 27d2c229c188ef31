#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BookTestFiles.h"
#include "books/BookStore.h"
#include "books/TextFileReader.h"
#include "tests/support/TextEncodings.h"

namespace {

using Quotes = std::vector<std::string>;

const std::string kMovie =
    "1\r\n00:00:01,000 --> 00:00:04,000\r\nHello there.\r\n- How are you?\r\n\r\n"
    "2\r\n00:00:05,000 --> 00:00:06,000\r\n<i>Fine</i>\r\n\r\n";

Quotes FullLoad(const std::string& bytes) {
  TempFolder folder;
  std::string path = folder.Write("movie.srt", bytes);
  BookStore store;
  store.LoadQuoteFile(path.c_str(), true, true);
  return Items(store.quotes);
}

}  // namespace

TEST(Subtitles, EachSubtitleIsAQuoteInEveryMode) {
  TempFolder folder;
  std::string path = folder.Write("movie.srt", kMovie);
  BookStore store;
  EXPECT_TRUE(store.LoadQuoteFile(path.c_str(), true, true));
  EXPECT_EQ(Items(store.quotes), (Quotes{"Hello there\\nHow are you?", "Fine"}));
  EXPECT_EQ(store.quoteCount, 2);
  EXPECT_TRUE(store.loaded);
  EXPECT_EQ(store.title, "movie.srt (srt subtitles)");
  EXPECT_EQ(store.infoText + store.linkCaption + store.linkUrl, "");

  BookStore header;
  EXPECT_TRUE(header.LoadQuoteFile(path.c_str(), false, false));
  EXPECT_EQ(header.quoteCount, 0);
  EXPECT_FALSE(header.loaded);
  EXPECT_EQ(header.title, "movie.srt (srt subtitles)");

  BookStore counted;
  EXPECT_TRUE(counted.LoadQuoteFile(path.c_str(), false, true));
  EXPECT_EQ(counted.quoteCount, 2);
  EXPECT_TRUE(counted.quotes.empty());
  EXPECT_FALSE(counted.loaded);
}

// Subtitles saved in any encoding an editor offers read as the same text.
TEST(Subtitles, EveryEncodingReadsAsTheSameText) {
  const std::wstring sample = encodings::kSample;
  const std::wstring movie = L"1\r\n00:00:01,000 --> 00:00:04,000\r\n" + sample +
                             L"\r\nnext\r\n\r\n2\r\n00:00:05,000 --> 00:00:06,000\r\n<i>" + sample +
                             L"</i>\r\n";
  for (const encodings::Encoding& encoding : encodings::kEncodings) {
    SCOPED_TRACE(encoding.name);
    TempFolder folder;
    const std::string path = folder.Write("movie.srt", encoding.encode(movie));
    BookStore store;
    EXPECT_TRUE(store.LoadQuoteFile(path.c_str(), true, true));
    EXPECT_EQ(Items(store.quotes),
              (Quotes{encodings::Ansi(sample) + "\\nnext", encodings::Ansi(sample)}));
    BookStore counted;
    EXPECT_TRUE(counted.LoadQuoteFile(path.c_str(), false, true));
    EXPECT_EQ(counted.quoteCount, 2);
  }
}

TEST(Subtitles, LineCleaningAndBlockEnds) {
  struct Case {
    std::string file;
    Quotes quotes;
  } cases[] = {
      {"One\n2 for 1\nTwo\n", {"One", "Two"}},        // a leading digit ends the block
      {"One\nI\nTwo\n", {"One", "Two"}},              // so does a one-character line
      {"One\n...\nTwo\n", {"One\\nTwo"}},             // a line cleaned to nothing is skipped
      {"One\n// comment\nTwo\n", {"One", "Two"}},
      // A UTF-8 byte-order mark is no text: the number after it ends no block of its own.
      {"\xEF\xBB\xBF" "1\n00:00:01,000 --> 00:00:02,000\nHi\n", {"Hi"}},
      {"\xAB" "Hi\xFF\n\xA9Hi\n", {"Hi\\n\xA9Hi"}},  // bytes from 0xAA up are stripped
      {"<b><i>Bold</I></b>\n-- - x.-\n", {"<b>Bold</b>\\nx"}},
      {"\n1\n00:00:01,000 --> 00:00:02,000\n", {}},
  };
  for (const Case& c : cases) {
    Quotes got = FullLoad(c.file);
    if (c.quotes.empty()) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].rfind("No active quotes found in srt file ", 0), 0u);
    } else {
      EXPECT_EQ(got, c.quotes) << c.file;
    }
  }
}

TEST(Subtitles, FileWithoutText) {
  TempFolder folder;
  std::string path = folder.Write("empty.srt", "1\n00:00:01,000 --> 00:00:02,000\n\n");
  BookStore store;
  EXPECT_TRUE(store.LoadQuoteFile(path.c_str(), true, true));
  EXPECT_EQ(Items(store.quotes), Quotes{"No active quotes found in srt file " + path + "."});
  EXPECT_EQ(store.quoteCount, 1);
  EXPECT_TRUE(store.LoadQuoteFile(path.c_str(), false, true));
  EXPECT_EQ(store.quoteCount, 0);
}

TEST(Subtitles, MissingFile) {
  TempFolder folder;
  std::string path = folder.File("gone.srt");
  BookStore store;
  EXPECT_FALSE(store.LoadQuoteFile(path.c_str(), true, true));
  EXPECT_EQ(store.title, "gone.srt (srt subtitles)");
  EXPECT_EQ(store.path, path);
  EXPECT_EQ(store.quoteCount, 0);
  EXPECT_FALSE(store.loaded);
}

// A count-only read keeps only the start of a long line, yet counts what a full
// load keeps: whether the line has text is known only once its italic tags are
// removed, also where they lie beyond or across the kept start.
TEST(Subtitles, LongLinesCountAsInAFullLoad) {
  struct Case {
    std::string line;
    int subtitles;  // besides the first one
  };
  const size_t keep = books::kBoundedLineKeep;
  const Case cases[] = {
      {std::string(keep, '.') + "<i>", 0},
      {std::string(keep - 2, '.') + "<i>" + std::string(10, '-'), 0},  // tag across the kept start
      {std::string(keep - 1, ' ') + "</I>" + "<I>", 0},
      {std::string(keep, '.') + "<<i>i>", 1},  // the tag the removal leaves is text
      {std::string(keep, '.') + "i", 1},
      {std::string(keep - 1, '.') + "<i" + std::string(5, '.'), 1},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    std::string path =
        folder.Write("long.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n2\n" + c.line + "\r\n\n");
    BookStore count;
    EXPECT_TRUE(count.LoadQuoteFile(path.c_str(), false, true));
    BookStore full;
    EXPECT_TRUE(full.LoadQuoteFile(path.c_str(), true, true));
    EXPECT_EQ(full.quoteCount, 1 + c.subtitles) << c.line.substr(keep - 8);
    EXPECT_EQ(count.quoteCount, full.quoteCount) << c.line.substr(keep - 8);
  }
}
