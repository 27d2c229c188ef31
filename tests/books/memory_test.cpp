// A header-only or count-only read of a large collection must not hold the
// file in memory. A process's peak counters only rise, so every read runs in a
// fresh child process of this program and measures there; the parent writes
// the file and checks the child's verdict.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "books/BookStore.h"

namespace {

constexpr SIZE_T kMegabyte = 1024 * 1024;
constexpr SIZE_T kLimit = 16 * kMegabyte;

const char* const kPathVariable = "COLLECTION_MEMORY_PATH";
const char* const kModeVariable = "COLLECTION_MEMORY_MODE";  // "count" or "header"
const char* const kCountVariable = "COLLECTION_MEMORY_COUNT";

const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<ArrayOfQuotePage xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
const char* const kTail = "</ArrayOfQuotePage>\n";
const std::string kOneQuotePage =
    "<QuotePage><Selected>true</Selected><Items><SelectableQuote><Selected>true</Selected>"
    "<Text>Short quote</Text></SelectableQuote></Items></QuotePage>\n";

// Writes the collection in large blocks: head, `repeat` times `block`, tail.
void WriteCollection(const std::string& path, const std::string& head, const std::string& block,
                     int repeat, const std::string& tail) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  for (int i = 0; i < repeat; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  ASSERT_TRUE(out.good()) << path;
}

// About one megabyte of words without markup, dashes or quotes.
std::string FillerBlock() {
  std::string block;
  while (block.size() < kMegabyte) block += "filler words of a long run ";
  return block;
}

PROCESS_MEMORY_COUNTERS_EX Counters() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  return counters;
}

std::string Megabytes(SIZE_T bytes) {
  return std::to_string(bytes / kMegabyte) + "." + std::to_string(bytes % kMegabyte * 10 / kMegabyte) + " MB";
}

struct ChildResult {
  DWORD exitCode = 1;
  std::string output;
};

// Runs this program again with only the measuring test, which reads `path`.
ChildResult RunRead(const std::string& path, const char* mode, int expectedCount) {
  ChildResult result;
  char self[MAX_PATH];
  if (GetModuleFileNameA(nullptr, self, MAX_PATH) == 0) return result;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  SetEnvironmentVariableA(kPathVariable, path.c_str());
  SetEnvironmentVariableA(kModeVariable, mode);
  SetEnvironmentVariableA(kCountVariable, std::to_string(expectedCount).c_str());
  std::string commandLine = "\"" + std::string(self) + "\" --gtest_filter=CollectionMemory.OneRead --gtest_brief=1";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableA(kPathVariable, nullptr);
  SetEnvironmentVariableA(kModeVariable, nullptr);
  SetEnvironmentVariableA(kCountVariable, nullptr);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    result.output = "could not start " + commandLine;
    return result;
  }
  // Reading ends when the child exits and its end of the pipe closes.
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) result.output.append(buffer, got);
  CloseHandle(readEnd);
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
    result.output += "\n(child timed out)";
  }
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

void ExpectSmallReads(const std::string& path, int expectedCount) {
  for (const char* mode : {"count", "header"}) {
    const ChildResult child = RunRead(path, mode, expectedCount);
    if (child.exitCode != 0) {
      ADD_FAILURE() << "the " << mode << " read of " << path << ", run in a process of its own, failed:\n"
                    << child.output;
    }
  }
}

}  // namespace

// The measuring half: runs only in a child started by RunRead.
TEST(CollectionMemory, OneRead) {
  const char* path = std::getenv(kPathVariable);
  const char* mode = std::getenv(kModeVariable);
  const char* expected = std::getenv(kCountVariable);
  if (path == nullptr || mode == nullptr || expected == nullptr) {
    GTEST_SKIP() << "measures one read when started by the other memory tests";
  }
  const bool countOnly = std::string(mode) == "count";
  const PROCESS_MEMORY_COUNTERS_EX before = Counters();
  BookStore store;
  const bool result = store.LoadQuoteFile(path, false, countOnly);
  const PROCESS_MEMORY_COUNTERS_EX after = Counters();
  EXPECT_TRUE(result);
  EXPECT_EQ(store.quoteCount, countOnly ? std::atoi(expected) : 0);
  // Wine keeps the peak working set as a true peak; its peak pagefile usage is
  // the current value, which still shows memory held after the read. On
  // Windows both are true peaks.
  const SIZE_T workingSetGrowth = after.PeakWorkingSetSize - before.PeakWorkingSetSize;
  const SIZE_T pagefileGrowth = after.PeakPagefileUsage > before.PeakPagefileUsage
                                    ? after.PeakPagefileUsage - before.PeakPagefileUsage
                                    : 0;
  EXPECT_LT(workingSetGrowth, kLimit) << "the " << mode << " read raised the peak working set by "
                                      << Megabytes(workingSetGrowth) << " (from "
                                      << Megabytes(before.PeakWorkingSetSize) << ")";
  EXPECT_LT(pagefileGrowth, kLimit) << "the " << mode << " read raised the peak pagefile usage by "
                                    << Megabytes(pagefileGrowth);
}

TEST(CollectionMemory, ManyShortQuotes) {
  std::string page = "<QuotePage><Selected>true</Selected><Items>\n";
  const int quotesPerPage = 10000;
  for (int i = 0; i < quotesPerPage; ++i) {
    page += "<SelectableQuote><Selected>true</Selected><Text>Quote number ";
    page += std::to_string(i);
    page += "</Text></SelectableQuote>\n";
  }
  page += "</Items></QuotePage>\n";
  const int pages = static_cast<int>(64 * kMegabyte / page.size());
  TempFolder folder;
  const std::string path = folder.File("many.xwqs");
  WriteCollection(path, kHead, page, pages, kTail);
  ASSERT_FALSE(HasFatalFailure());
  ExpectSmallReads(path, pages * quotesPerPage);
}

TEST(CollectionMemory, OneHugeText) {
  TempFolder folder;
  const std::string path = folder.File("text.xwqs");
  WriteCollection(path,
                  std::string(kHead) + "<QuotePage><Items><SelectableQuote><Text>", FillerBlock(), 48,
                  "</Text></SelectableQuote></Items></QuotePage>\n" + std::string(kTail));
  ASSERT_FALSE(HasFatalFailure());
  ExpectSmallReads(path, 1);
}

TEST(CollectionMemory, HugeCommentInTheRoot) {
  TempFolder folder;
  const std::string path = folder.File("comment.xwqs");
  WriteCollection(path, std::string(kHead) + "<!-- ", FillerBlock(), 48, " -->\n" + kOneQuotePage + kTail);
  ASSERT_FALSE(HasFatalFailure());
  ExpectSmallReads(path, 1);
}

TEST(CollectionMemory, HugeAttributeInTheRoot) {
  TempFolder folder;
  const std::string path = folder.File("attribute.xwqs");
  WriteCollection(path, "<ArrayOfQuotePage note=\"", FillerBlock(), 48, "\">\n" + kOneQuotePage + kTail);
  ASSERT_FALSE(HasFatalFailure());
  ExpectSmallReads(path, 1);
}
