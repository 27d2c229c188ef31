/*
 * Checks BookStore reading a plain quote file, one quote per line. GetQuote and SetLoaded(true)
 * read the file at path into quotes and set quoteCount and loaded. UnloadQuotes and
 * SetLoaded(false) drop the quotes but keep the count, and ResetQuotes sets it to 0. A bad index
 * or an unreadable file yields a "could not be loaded" text that carries the index. QuoteList is
 * also checked with texts of very mixed length, and with copy and move.
 */
#include <gtest/gtest.h>

#include "BookTestFiles.h"
#include "books/BookStore.h"

TEST(BookStore, NewStoreIsUnreadAndEnabled) {
  BookStore store;
  // A new store has -1 here, unlike the 0 that ResetMeta and a failed read leave.
  EXPECT_EQ(store.quoteCount, -1);
  EXPECT_FALSE(store.loaded);
  EXPECT_TRUE(store.enabled);
  EXPECT_TRUE(store.quotes.empty());
  EXPECT_EQ(store.path + store.title + store.linkUrl + store.linkCaption + store.infoText, "");
}

TEST(BookStore, ResetMetaSetsDefaultsFromThePath) {
  BookStore store;
  store.path = "kept";
  // The title is the text after the last backslash, and path is left as it was ("kept").
  store.ResetMeta("C:\\Books\\Proverbs.txt");
  EXPECT_EQ(store.title, "Proverbs.txt");
  EXPECT_EQ(store.infoText, "No meta info found in this quote file.");
  EXPECT_EQ(store.linkCaption, "No url found for this quote file.");
  EXPECT_EQ(store.linkUrl, "");
  EXPECT_EQ(store.quoteCount, 0);
  EXPECT_EQ(store.path, "kept");
}

TEST(BookStore, GetQuoteLoadsTheBookAndReportsBadIndexes) {
  TempFolder folder;
  BookStore store;
  store.path = folder.Write("three.txt", "one\ntwo\nthree\n");
  EXPECT_EQ(store.GetQuote(0), "one");
  EXPECT_TRUE(store.loaded);
  EXPECT_EQ(store.quoteCount, 3);
  // Both -1 and 3 (equal to quoteCount) fall outside 0..2, and the text repeats the index given.
  EXPECT_EQ(store.GetQuote(-1), "quotes could not be loaded (#-1).");
  EXPECT_EQ(store.GetQuote(3), "quotes could not be loaded (#3).");
  EXPECT_EQ(store.GetQuote(2), "three");

  // Unloading frees the quotes, but quoteCount stays 3.
  store.SetLoaded(false);
  EXPECT_FALSE(store.loaded);
  EXPECT_TRUE(store.quotes.empty());
  EXPECT_EQ(store.quoteCount, 3);
}

TEST(BookStore, GetQuoteOfAMissingFileIsTheNotLoadedText) {
  TempFolder folder;
  BookStore store;
  store.path = folder.File("missing.txt");
  // A missing file leaves loaded false and sets the count to 0, not -1.
  EXPECT_EQ(store.GetQuote(0), "quotes could not be loaded (#0).");
  EXPECT_FALSE(store.loaded);
  EXPECT_EQ(store.quoteCount, 0);
}

TEST(BookStore, SetLoadedTwiceReadsTheFileOnce) {
  TempFolder folder;
  BookStore store;
  store.path = folder.Write("b.txt", "first\n");
  store.SetLoaded(true);
  WriteBytes(store.path, "changed\nmore\n");
  // loaded is already set, so the file is not read again: the rewrite to two lines goes unseen.
  store.SetLoaded(true);
  ASSERT_EQ(store.quoteCount, 1);
  EXPECT_EQ(store.quotes[0], "first");
}

TEST(BookStore, UnloadKeepsTheCountAndResetClearsIt) {
  TempFolder folder;
  std::string text;
  // Forty lines, "quote 0" to "quote 39".
  for (int i = 0; i < 40; ++i) text += "quote " + std::to_string(i) + "\n";
  BookStore store;
  store.path = folder.Write("forty.txt", text);
  store.SetLoaded(true);
  ASSERT_EQ(store.quoteCount, 40);
  store.UnloadQuotes();
  EXPECT_FALSE(store.loaded);
  EXPECT_EQ(store.quoteCount, 40);
  EXPECT_TRUE(store.quotes.empty());
  store.ResetQuotes();
  EXPECT_EQ(store.quoteCount, 0);
}

TEST(BookStore, EscapesInTheFileAreStoredUnchanged) {
  TempFolder folder;
  BookStore store;
  // The literal holds a backslash followed by n, not a newline, and both characters are kept.
  store.path = folder.Write("esc.txt", "A\\nB\n");
  EXPECT_EQ(store.GetQuote(0), "A\\nB");
}

TEST(QuoteList, KeepsEveryTextWhateverItsLength) {
  // Short quotes share blocks; long ones get their own; empty ones are kept.
  std::vector<std::string> texts;
  // Lengths cycle through 0..299, so every 300th text is empty. The later 3 MiB and 200 KiB texts
  // sit among an empty and a short one.
  for (int i = 0; i < 30000; ++i) texts.push_back(std::string(static_cast<size_t>(i % 300), 'a' + i % 26));
  texts.push_back(std::string(3 * 1024 * 1024, 'L'));
  texts.push_back("");
  texts.push_back(std::string(200 * 1024, 'M'));
  texts.push_back("after");
  QuoteList list;
  // The hint of 1000 is far below the millions of characters pushed, so the list must grow past
  // it.
  list.reserve_text(1000);
  for (const std::string& text : texts) list.push_back(text);
  EXPECT_EQ(Items(list), texts);

  QuoteList copy = list;
  // The moved-from list must be empty and still usable, as the push_back below shows.
  QuoteList moved = std::move(list);
  EXPECT_TRUE(list.empty());
  list.push_back("reused");
  EXPECT_EQ(Items(list), std::vector<std::string>{"reused"});
  EXPECT_EQ(Items(copy), texts);
  EXPECT_EQ(Items(moved), texts);
  moved.clear();
  EXPECT_EQ(moved.size(), 0u);
}
