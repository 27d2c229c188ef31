// What the size cap on collections guarantees about memory: a collection over
// the cap is refused without being read, in every reading mode, and a read of
// one at the cap holds at most a bounded multiple of it. A process's peak
// counters only rise, so every read runs in a fresh child process of this
// program and measures there; the parent writes the file and requires the
// child's own verdict line (an exit code of 0 alone also comes from a child that
// ran no test, or skipped it).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "BookTestFiles.h"
#include "books/BookStore.h"

namespace {

constexpr SIZE_T kMegabyte = 1024 * 1024;
// A refused read allocates next to nothing.
constexpr SIZE_T kRefusedLimit = 16 * kMegabyte;
// The parser holds the file and then its document tree, about 7-12 times the
// file for dense collections of short quotes.
constexpr SIZE_T kAtTheCapLimit = 16 * static_cast<SIZE_T>(kCollectionMaxFileSize);

const char* const kPathVariable = "COLLECTION_MEMORY_PATH";
const char* const kModeVariable = "COLLECTION_MEMORY_MODE";  // "full", "count" or "header"
const char* const kCountVariable = "COLLECTION_MEMORY_COUNT";  // -1: refused
// A token of the parent's that the child's verdict line must carry.
const char* const kTokenVariable = "COLLECTION_MEMORY_TOKEN";

std::string VerdictLine(const std::string& token) {
  return "memory verdict " + token + ": measured within the limits";
}

const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<ArrayOfQuotePage xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
const char* const kTail = "</ArrayOfQuotePage>\n";
// A page of 10,000 short selected quotes.
std::string ManyQuotesPage() {
  std::string page = "<QuotePage><Selected>true</Selected><Items>\n";
  for (int i = 0; i < 10000; ++i) {
    page += "<SelectableQuote><Selected>true</Selected><Text>Quote number ";
    page += std::to_string(i);
    page += "</Text></SelectableQuote>\n";
  }
  return page + "</Items></QuotePage>\n";
}

// Writes a collection of whole pages, padded with blanks to exactly `size`
// bytes; answers the number of quotes in it.
int WriteCollection(const std::string& path, long long size) {
  const std::string page = ManyQuotesPage();
  const long long room = size - static_cast<long long>(std::strlen(kHead) + std::strlen(kTail));
  const int pages = static_cast<int>(room / static_cast<long long>(page.size()));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << kHead;
  for (int i = 0; i < pages; ++i) out << page;
  out << std::string(static_cast<size_t>(room - pages * static_cast<long long>(page.size())), ' ');
  out << kTail;
  EXPECT_TRUE(out.good()) << path;
  return pages * 10000;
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
  std::string token;  // what its verdict line carries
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
  static int runs = 0;
  result.token = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs) + "-" + mode;
  SetEnvironmentVariableA(kTokenVariable, result.token.c_str());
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
  SetEnvironmentVariableA(kTokenVariable, nullptr);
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

void ExpectReads(const std::string& path, std::initializer_list<const char*> modes, int expectedCount) {
  for (const char* mode : modes) {
    const ChildResult child = RunRead(path, mode, expectedCount);
    if (child.exitCode != 0) {
      ADD_FAILURE() << "the " << mode << " read of " << path << ", run in a process of its own, failed:\n"
                    << child.output;
    } else if (child.output.find(VerdictLine(child.token)) == std::string::npos) {
      ADD_FAILURE() << "the " << mode << " read of " << path
                    << ", run in a process of its own, gave no verdict of its own:\n"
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
  const char* token = std::getenv(kTokenVariable);
  if (path == nullptr || mode == nullptr || expected == nullptr || token == nullptr) {
    GTEST_SKIP() << "measures one read when started by the other memory tests";
  }
  const std::string readMode = mode;
  const bool storeText = readMode == "full";
  const bool readAll = readMode != "header";
  const int expectedCount = std::atoi(expected);
  const PROCESS_MEMORY_COUNTERS_EX before = Counters();
  BookStore store;
  const bool result = store.LoadQuoteFile(path, storeText, readAll);
  const PROCESS_MEMORY_COUNTERS_EX after = Counters();
  if (expectedCount < 0) {
    EXPECT_FALSE(result);
    EXPECT_EQ(store.quoteCount, 1);
    if (storeText) {
      EXPECT_EQ(Items(store.quotes),
                std::vector<std::string>{"ERROR: Failed to load file doc from zoreruvive file '" +
                                         std::string(path) + "'."});
    }
  } else {
    EXPECT_TRUE(result);
    EXPECT_EQ(store.quoteCount, readAll ? expectedCount : 0);
  }
  // Wine keeps the peak working set as a true peak; its peak pagefile usage is
  // the current value, which still shows memory held after the read. On
  // Windows both are true peaks.
  const SIZE_T limit = expectedCount < 0 ? kRefusedLimit : kAtTheCapLimit;
  const SIZE_T workingSetGrowth = after.PeakWorkingSetSize - before.PeakWorkingSetSize;
  const SIZE_T pagefileGrowth = after.PeakPagefileUsage > before.PeakPagefileUsage
                                    ? after.PeakPagefileUsage - before.PeakPagefileUsage
                                    : 0;
  EXPECT_LT(workingSetGrowth, limit) << "the " << mode << " read raised the peak working set by "
                                     << Megabytes(workingSetGrowth) << " (from "
                                     << Megabytes(before.PeakWorkingSetSize) << ")";
  EXPECT_LT(pagefileGrowth, limit) << "the " << mode << " read raised the peak pagefile usage by "
                                   << Megabytes(pagefileGrowth);
  if (!HasFailure()) {
    std::printf("%s (peak working set +%s, peak pagefile usage +%s)\n", VerdictLine(token).c_str(),
                Megabytes(workingSetGrowth).c_str(), Megabytes(pagefileGrowth).c_str());
    std::fflush(stdout);
  }
}

TEST(CollectionMemory, OverTheCapIsRefusedUnread) {
  TempFolder folder;
  const std::string path = folder.File("over.xwqs");
  WriteCollection(path, kCollectionMaxFileSize + 1);
  ASSERT_FALSE(HasFailure());
  ExpectReads(path, {"full", "count", "header"}, -1);
}

TEST(CollectionMemory, AtTheCapStaysBounded) {
  TempFolder folder;
  const std::string path = folder.File("cap.xwqs");
  const int quotes = WriteCollection(path, kCollectionMaxFileSize);
  ASSERT_FALSE(HasFailure());
  ExpectReads(path, {"full"}, quotes);
}
