// Out of memory inside the readers and the export: simulated by making every
// allocation above a limit fail, in this test program only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "BookTestFiles.h"
#include "books/BookStore.h"

namespace {

// The size above which the replaced operator new throws; 0 turns the failure off.
std::size_t g_failAbove = 0;  // 0: allocations never fail

// Sets the limit for its lifetime and clears it in the destructor, so the limit ends with the
// scope even when the scope is left early.
class LargeAllocationsFail {
 public:
  explicit LargeAllocationsFail(std::size_t limit) { g_failAbove = limit; }
  ~LargeAllocationsFail() { g_failAbove = 0; }
};

}  // namespace

// Replaces the global allocator in this test program: a request larger than the limit throws
// std::bad_alloc as real exhaustion would, and a zero-size request asks malloc for one byte so
// that a non-null pointer comes back.
void* operator new(std::size_t size) {
  if (g_failAbove != 0 && size > g_failAbove) throw std::bad_alloc();
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The deletes free with std::free to match the malloc above, the sized forms included.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// 2 MiB, smaller than the 8 MiB and 4 MiB texts the tests use, so holding any of them whole fails.
const std::size_t kLimit = 2 << 20;

}  // namespace

TEST(OutOfMemory, FullLoadKeepsWhatWasReadAndItsInvariants) {
  TempFolder folder;
  const std::string big(8 << 20, 'x');
  const std::string files[] = {"a\nb\n" + big + "\nc\n", "%\na\n%\nb\n" + big + "\n%\nc\n"};
  for (const std::string& bytes : files) {
    std::string path = folder.Write("big.txt", bytes);
    BookStore store;
    bool result;
    {
      // The guard is scoped so that the checks after the load allocate normally.
      LargeAllocationsFail guard(kLimit);
      result = store.LoadQuoteFile(path.c_str(), true, true);
    }
    EXPECT_TRUE(result);
    EXPECT_TRUE(store.loaded);
    // The load still succeeds with the quotes read before the failure, and the count stays equal
    // to the vector's size.
    EXPECT_EQ(store.quoteCount, static_cast<int>(store.quotes.size()));
    ASSERT_GE(store.quotes.size(), 1u);
    EXPECT_LT(store.quotes.size(), 3u);  // the long line could not be kept
    EXPECT_EQ(store.quotes[0], "a");
  }
}

TEST(OutOfMemory, BoundedReadsNeverHoldALongLine) {
  TempFolder folder;
  const std::string big(8 << 20, 'x');
  std::string plain = folder.Write("plain.txt", "a\n" + big + "\n" + big + "\nc\n");
  std::string fortune = folder.Write("fortune.txt", "%\na\n%\n" + big + "\n%\nc\n");
  std::string srt = folder.Write("movie.srt", "1\nHi\n\n2\n" + big + "\n");
  // Reads that store no text must get through 8 MiB lines under the limit: the plain file counts
  // a, two long lines and c as 4, a header-only read stops at 2, the fortune file has 3 entries
  // and the subtitle file 2.
  LargeAllocationsFail guard(kLimit);
  BookStore store;
  EXPECT_TRUE(store.LoadQuoteFile(plain.c_str(), false, true));
  EXPECT_EQ(store.quoteCount, 4);
  EXPECT_TRUE(store.LoadQuoteFile(plain.c_str(), false, false));
  EXPECT_EQ(store.quoteCount, 2);
  EXPECT_TRUE(store.LoadQuoteFile(fortune.c_str(), false, true));
  EXPECT_EQ(store.quoteCount, 3);
  EXPECT_TRUE(store.LoadQuoteFile(srt.c_str(), false, true));
  EXPECT_EQ(store.quoteCount, 2);
}

TEST(OutOfMemory, CollectionThatCannotBeParsedIsALoadError) {
  TempFolder folder;
  std::string path = folder.Write(
      "big.xwqs", "<ArrayOfQuotePage><QuotePage><Items><SelectableQuote><Text>" +
                      std::string(4 << 20, 'x') +
                      "</Text></SelectableQuote></Items></QuotePage></ArrayOfQuotePage>");
  BookStore store;
  bool result;
  {
    LargeAllocationsFail guard(kLimit);
    result = store.LoadQuoteFile(path.c_str(), true, true);
  }
  EXPECT_FALSE(result);
  ASSERT_EQ(store.quotes.size(), 1u);
  EXPECT_EQ(store.quotes[0], "ERROR: Failed to load file doc from zoreruvive file '" + path + "'.");
  // The file was closed: it can be deleted.
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(OutOfMemory, FailedExportLeavesTheTarget) {
  TempFolder folder;
  BookStore store;
  store.quotes.push_back(std::string(4 << 20, 'q'));
  store.quoteCount = 1;
  store.loaded = true;
  std::string target = folder.Write("out.txt", "old");
  bool result;
  {
    LargeAllocationsFail guard(kLimit);
    result = store.ExportQuotes(target, true, "\n%\n");
  }
  // The 4 MiB quote cannot be written under the limit; the export fails, but the old target and
  // the loaded quote remain.
  EXPECT_FALSE(result);
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_TRUE(store.loaded);
  EXPECT_EQ(Items(store.quotes).size(), 1u);
}
