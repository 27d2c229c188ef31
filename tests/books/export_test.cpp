/*
 * Checks BookStore::ExportQuotes by the exact bytes it writes: lines end in CR LF, the fortune
 * layout turns escaped breaks into real ones, the one-line layout turns real breaks into escapes,
 * and the separator follows each quote. Stores are filled by Fill or loaded from files, and
 * exports are read back with LoadQuoteFile. A failed export must leave the target, the folder's
 * file count and the store as they were. The last test covers GetStatsText.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BookTestFiles.h"
#include "books/BookStore.h"
#include "kvutils/Kvutils_win.h"
#include "tests/support/TextEncodings.h"

namespace {

using Quotes = std::vector<std::string>;

// Written after every quote with its LF as CR LF, so a quote "A" becomes A, CR LF, %, CR LF on
// disk.
const char* const kFortuneSeparator = "\n%\n";

// A loaded store holding exactly `quotes` (as a reader would leave it).
void Fill(BookStore& store, const Quotes& quotes) {
  // Sets what a full load sets, with quoteCount equal to quotes.size(); no path is set, so with
  // loaded true the export works from these quotes alone.
  for (const std::string& quote : quotes) store.quotes.push_back(quote);
  store.quoteCount = static_cast<int>(quotes.size());
  store.loaded = true;
}

// Counts the plain files in `folder`, which the failure tests use to show that no temporary file
// is left behind; a folder that cannot be listed counts 0.
int CountFiles(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  int count = 0;
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return count;
}

}  // namespace

TEST(Export, FortuneExportReadsBackAsFortuneFile) {
  TempFolder folder;
  BookStore store;
  Fill(store, {"A", "B\\nC"});
  std::string target = folder.File("out.txt");
  ASSERT_TRUE(store.ExportQuotes(target, true, kFortuneSeparator));
  // Each quote and each separator line ends in CR LF, and the escape in "B\\nC" became a real line
  // break.
  EXPECT_EQ(ReadBytes(target), "A\r\n%\r\nB\r\nC\r\n%\r\n");

  BookStore back;
  back.LoadQuoteFile(target.c_str(), true, true);
  // Read back as a fortune file, the two lines of the second entry join with a space.
  EXPECT_EQ(Items(back.quotes), (Quotes{"A", "B C"}));
  EXPECT_EQ(CountFiles(folder.Path()), 1);
}

// A book saved in UTF-8 or UTF-16 exports as the text it holds, in the program's
// ANSI text, in both layouts; the export reads back as the same book.
TEST(Export, BookInAnyEncodingExportsItsText) {
  // The first entry runs over two lines, so the loaded book holds the sample joined to " goes on"
  // with a space, as `first` expects.
  const std::wstring book = std::wstring(L"Orvane|T\r\n%\r\n") + encodings::kSample + L"\r\ngoes on\r\n%\r\nlast\r\n";
  const std::string first = encodings::Ansi(std::wstring(encodings::kSample) + L" goes on");
  for (const encodings::Encoding& encoding : encodings::kEncodings) {
    SCOPED_TRACE(encoding.name);
    TempFolder folder;
    const std::string path = folder.Write("book.txt", encoding.encode(book));
    BookStore store;
    store.LoadQuoteFile(path.c_str(), false, false);
    ASSERT_TRUE(store.ExportQuotes(folder.File("fortune.txt"), true, kFortuneSeparator));
    ASSERT_TRUE(store.ExportQuotes(folder.File("lines.txt"), false, "\n"));
    EXPECT_EQ(ReadBytes(folder.File("fortune.txt")), first + "\r\n%\r\nlast\r\n%\r\n");
    EXPECT_EQ(ReadBytes(folder.File("lines.txt")), first + "\r\nlast\r\n");
    BookStore back;
    back.LoadQuoteFile(folder.File("lines.txt").c_str(), true, true);
    EXPECT_EQ(Items(back.quotes), (Quotes{first, "last"}));
  }
}

// One-line layout: CR LF, a lone CR and a lone LF each become one backslash-n escape, and existing
// backslashes stay. Fortune layout: the escapes \r\n, \r and \n each become CR LF, while \t and an
// escaped backslash stay.
TEST(Export, EscapeConversions) {
  struct Case {
    bool multiline;
    std::string quote;
    std::string bytes;
  } cases[] = {
      {false, "x\r\ny", "x\\ny\r\n"},
      {false, "a\rb\nc", "a\\nb\\nc\r\n"},
      {false, "\\\\n\\t", "\\\\n\\t\r\n"},
      {true, "a\\r\\nb\\rc\\nd", "a\r\nb\r\nc\r\nd\r\n%\r\n"},
      {true, "\\\\n", "\\\\n\r\n%\r\n"},  // an escaped backslash before n stays
      {true, "tab\\there", "tab\\there\r\n%\r\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    BookStore store;
    Fill(store, {c.quote});
    std::string target = folder.File("out.txt");
    ASSERT_TRUE(store.ExportQuotes(target, c.multiline, c.multiline ? kFortuneSeparator : "\n"));
    EXPECT_EQ(ReadBytes(target), c.bytes) << c.quote;
  }
}

TEST(Export, UnloadedBookIsLoadedForTheExportAndUnloadedAfter) {
  TempFolder folder;
  BookStore store;
  std::string source = folder.Write("book.txt", "one\ntwo\nthree\n");
  // A header-only read (readAll false) stops early and counts two of the three lines, leaving the
  // book unloaded.
  store.LoadQuoteFile(source.c_str(), false, false);
  ASSERT_EQ(store.quoteCount, 2);
  std::string target = folder.Write("out.txt", "old contents");
  // The export reads the whole file for itself and overwrites the old contents, then unloads the
  // book again and keeps the full count of three.
  ASSERT_TRUE(store.ExportQuotes(target, false, "\n"));
  EXPECT_EQ(ReadBytes(target), "one\r\ntwo\r\nthree\r\n");
  EXPECT_FALSE(store.loaded);
  EXPECT_EQ(store.quoteCount, 3);
}

TEST(Export, EmptyBookWritesAnEmptyFile) {
  TempFolder folder;
  BookStore store;
  store.path = folder.Write("empty.txt", "// no quotes yet\n");
  std::string target = folder.Write("out.txt", "old");
  // Success with zero quotes still replaces "old" with an empty file.
  EXPECT_TRUE(store.ExportQuotes(target, true, kFortuneSeparator));
  EXPECT_EQ(ReadBytes(target), "");
}

// A book that is not in memory and whose file cannot be read now (another program
// holds it without sharing, or it is gone) has nothing to export: the export fails
// and leaves the target and the book as they were.
TEST(Export, UnreadableBookFailsAndLeavesTheTargetAndTheBook) {
  TempFolder folder;
  const std::string held = folder.Write("held.txt", "Orvane|Held Book|About|Site|\none\ntwo\n");
  const std::string gone = folder.Write("gone.txt", "Orvane|Gone Book|About|Site|\none\n");
  const std::string target = folder.Write("out.txt", "the old export");
  BookStore heldBook, goneBook;
  heldBook.LoadQuoteFile(held.c_str(), false, false);
  goneBook.LoadQuoteFile(gone.c_str(), false, false);
  DeleteFileA(gone.c_str());
  // A share mode of 0 keeps any other open of held.txt from succeeding while this handle is open.
  HANDLE lock = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  for (BookStore* book : {&heldBook, &goneBook}) {
    SCOPED_TRACE(book->path);
    const std::string title = book->GetTitle();
    EXPECT_FALSE(book->ExportQuotes(target, true, kFortuneSeparator));
    EXPECT_EQ(ReadBytes(target), "the old export");
    EXPECT_EQ(book->GetTitle(), title);
    EXPECT_EQ(book->GetInfoText(), "About");
    EXPECT_FALSE(book->loaded);
  }
  CloseHandle(lock);
  EXPECT_EQ(CountFiles(folder.Path()), 2);  // no temporary file left behind
  // Once the file is free again the export works.
  EXPECT_TRUE(heldBook.ExportQuotes(target, false, "\n"));
  EXPECT_EQ(ReadBytes(target), "one\r\ntwo\r\n");
  EXPECT_EQ(heldBook.quoteCount, 2);
}

TEST(Export, FailedExportLeavesTheTargetAndTheBookAsTheyWere) {
  TempFolder folder;
  std::string source = folder.Write("book.txt", "one\ntwo\n");
  std::string readOnly = folder.Write("readonly.txt", "keep me");
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string asFolder = folder.MakeFolder("folder.txt");
  std::string locked = folder.Write("locked.txt", "in use");
  // FILE_SHARE_READ without write sharing lets others read locked.txt but not open it for writing.
  HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  // A read-only file, a folder, a file held open and a path whose folder does not exist: each must
  // make the export fail.
  const std::string targets[] = {readOnly, asFolder, locked, folder.File("no such folder\\out.txt")};
  for (const std::string& target : targets) {
    BookStore store;
    store.LoadQuoteFile(source.c_str(), false, false);
    EXPECT_FALSE(store.ExportQuotes(target, false, "\n")) << target;
    EXPECT_FALSE(store.loaded) << target;
    EXPECT_TRUE(store.quotes.empty()) << target;
  }
  CloseHandle(lock);
  EXPECT_EQ(ReadBytes(readOnly), "keep me");
  EXPECT_EQ(ReadBytes(locked), "in use");
  // book.txt, readonly.txt and locked.txt; folder.txt is a folder and is not counted.
  EXPECT_EQ(CountFiles(folder.Path()), 3);  // no temporary file left behind
}

TEST(Export, LongLineOfEscapesExportsWhole) {
  // Ten megabytes of line-break escapes: the replacement must stay linear.
  std::string quote;
  // 5 Mi pairs of backslash and n, 10 MiB in all; each pair becomes CR LF, and the empty separator
  // adds nothing after the x.
  for (int i = 0; i < 5 * 1024 * 1024; ++i) quote += "\\n";
  TempFolder folder;
  BookStore store;
  Fill(store, {quote + "x"});
  std::string target = folder.File("out.txt");
  ASSERT_TRUE(store.ExportQuotes(target, true, ""));
  std::string expected;
  for (int i = 0; i < 5 * 1024 * 1024; ++i) expected += "\r\n";
  // EXPECT_TRUE on == keeps a failure from printing both ten-megabyte strings.
  EXPECT_TRUE(ReadBytes(target) == expected + "x");
}

TEST(Export, StatsText) {
  TempFolder folder;
  // 9 bytes of header and 4 for each of the two lines, with LF line ends only.
  std::string path = folder.Write("b.txt", "Orvane|T\none\ntwo\n");  // 17 bytes
  BookStore store;
  store.LoadQuoteFile(path.c_str(), false, false);
  // The header-only read stopped before the end, so no count is shown.
  EXPECT_EQ(store.GetStatsText(), "(17b) - on disk");
  store.SetLoaded(true);
  EXPECT_EQ(store.GetStatsText(), "(2 entries; 17b) - cached");
  store.SetLoaded(false);
  EXPECT_EQ(store.GetStatsText(), "(2 entries; 17b) - on disk");

  BookStore never;
  never.path = path;
  // A store that was never loaded still shows the count, so GetStatsText takes it from the file.
  EXPECT_EQ(never.GetStatsText(), "(2 entries; 17b) - on disk");

  BookStore empty;
  empty.path = folder.Write("e.txt", "// nothing\n");
  empty.SetLoaded(true);
  EXPECT_EQ(empty.GetStatsText(), "(0 entries; 11b) - cached");

  // A header-only read's count is shown only when that read reached the end.
  struct Case {
    const char* bytes;
    bool readAll;
    const char* stats;
  } cases[] = {
      {"a\nb\nc\nd\ne\n", false, "(10b) - on disk"},
      {"%\na\n%\nb\n%\nc\n", false, "(12b) - on disk"},
      {"a\n", false, "(1 entries; 2b) - on disk"},
      {"a\nb\nc\nd\ne\n", true, "(5 entries; 10b) - on disk"},
  };
  for (const Case& c : cases) {
    BookStore book;
    std::string file = folder.Write("c.txt", c.bytes);
    book.LoadQuoteFile(file.c_str(), false, c.readAll);
    EXPECT_EQ(book.GetStatsText(), c.stats) << c.bytes;
  }
}
