// The books that ship in the program folder read as they were written: the
// header line gives each its own title, the fortune books are read as such
// (no "%" line becomes a quote), and every entry becomes one clean quote.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "books/BookStore.h"
#include "resources/resource.h"

namespace {

std::string BooksFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of("\\/") + 1) + "Books\\";
}

struct ShippedBook {
  const char* file;
  const char* title;
  int quotes;
};

const ShippedBook kBooks[] = {
    {"Proverbs.txt", "Old Proverbs", 35},
    {"Reminders.txt", "Daily Reminders", 22},
    {"Weather Lore.txt", "Weather Lore", 10},
    {"Workshop Sayings.txt", "Workshop Sayings", 12},
};

const ShippedBook* Find(const std::string& file) {
  for (const ShippedBook& book : kBooks)
    if (file == book.file) return &book;
  return nullptr;
}

TEST(ShippedBooks, EveryBookReadsAsWritten) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((BooksFolder() + "*.txt").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::set<std::string> titles;
  std::set<std::string> seen;
  do {
    const std::string name = found.cFileName;
    const ShippedBook* expected = Find(name);
    ASSERT_NE(expected, nullptr) << name << " has no row in this test";
    seen.insert(name);
    const std::string path = BooksFolder() + name;

    // What the book list reads at every scan: the header line only.
    BookStore header;
    ASSERT_TRUE(header.LoadQuoteFile(path.c_str(), false, false)) << name;
    EXPECT_EQ(header.GetTitle(), expected->title) << name;
    EXPECT_EQ(header.quoteCount, 0) << name << ": the header line must come first";
    EXPECT_FALSE(header.GetInfoText().empty()) << name;
    EXPECT_EQ(header.GetLinkCaption(), "Orvane home page") << name;
    EXPECT_EQ(header.GetLinkUrl(), ORVANE_HOMEPAGE_URL) << name;
    EXPECT_TRUE(titles.insert(header.GetTitle()).second) << name << ": books are switched by title";

    BookStore book;
    ASSERT_TRUE(book.LoadQuoteFile(path.c_str(), true, true)) << name;
    EXPECT_EQ(book.quoteCount, expected->quotes) << name;
    ASSERT_EQ(int(book.quotes.size()), book.quoteCount) << name;
    for (size_t i = 0; i < book.quotes.size(); ++i) {
      const std::string quote(book.quotes[i]);
      EXPECT_FALSE(quote.empty()) << name;
      EXPECT_EQ(quote.find_first_of("\r\n"), std::string::npos) << name << ": " << quote;
      EXPECT_NE(quote.compare(0, 6, "Orvane"), 0) << name << ": " << quote;
      EXPECT_EQ(quote.find('%'), std::string::npos) << name << ": " << quote;
      EXPECT_NE(quote.compare(0, 2, "//"), 0) << name;
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
  EXPECT_EQ(seen.size(), sizeof kBooks / sizeof kBooks[0]) << "a listed book is missing";
}

TEST(ShippedBooks, FortuneEntriesKeepTheirLineBreaks) {
  BookStore book;
  ASSERT_TRUE(book.LoadQuoteFile((BooksFolder() + "Workshop Sayings.txt").c_str(), true, true));
  ASSERT_GE(book.quotes.size(), 5u);
  // Lines of one entry are joined by a blank; an empty line or an indented
  // line starts a new line.
  EXPECT_EQ(book.quotes[0], "A tool you keep sharp is a tool that keeps you safe.");
  EXPECT_EQ(book.quotes[3],
            "Three rules of the bench:\\n  Clean up before you start.\\n  Clean up before you stop.\\n"
            "  Clean up before you blame the tool.");
  EXPECT_EQ(book.quotes[4],
            "Mistakes in the rough cut are cheap. Mistakes in the finishing cut are lessons.\\n"
            "Learn the cheap ones first.");
}

}  // namespace
