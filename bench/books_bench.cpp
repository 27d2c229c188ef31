// Reading speed and memory of quote books: generates books of 10,000, 100,000
// and 1,000,000 quotes in the plain and the fortune layout and times every
// reading mode against the floor (reading the file's bytes and finding each LF).
//
//   books_bench [quote counts...]     default: 10000 100000 1000000
//   books_bench encodings [count]     only the encodings' table (default 1000000)
//
// Columns: floor = read the bytes and find each LF; touch = allocate and touch
// as much fresh memory as the file's size (the least that storing the text
// costs); full, count, header = the three reading modes; GetQuote = one random
// quote of the loaded book; priv MB = the process's private bytes with the book
// loaded; load MB = what the full load added; x file = load MB / file MB.
// Times are the best of several runs.
//
// Then header-only reads of books whose header line is 100 B to 40 MB long:
// their time and the meta data each book keeps ("kept meta KB").
//
// Then one book of the largest count with non-ASCII text throughout (accented
// letters, typographic quotes and dashes, the euro sign), saved as ANSI, as UTF-8
// with and without its mark and as UTF-16 LE and BE: the reading modes' times
// ("x ANSI" = against the ANSI file's; the encodings take turns in each of several
// rounds), GetQuote, and the peak working set of a full load in a child process
// above one that reads nothing ("peak +MB", "x book" = that against the book's own
// size).
//
// Then collections (XML) of a tenth as many quotes: the three reading modes'
// times and each mode's peak working set, measured in a child process per
// mode (a process's peak only rises); "base MB" is a child that reads nothing.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "books/BookStore.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
  Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best of `runs`, in milliseconds.
double BestMs(int runs, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best * 1000.0;
}

// Committed private memory of the process (what Windows reports as private
// bytes), summed over the address space: Wine leaves PrivateUsage at zero.
unsigned long long PrivateBytes() {
  unsigned long long total = 0;
  MEMORY_BASIC_INFORMATION info;
  const char* address = nullptr;
  while (VirtualQuery(address, &info, sizeof info) == sizeof info) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
}

// Deterministic quotes of 40 to 200 bytes made of words.
class QuoteMaker {
 public:
  std::string Next() {
    static const char* const kWords[] = {"time", "stitch", "haste",   "waste", "the",   "of",
                                         "a",    "wisdom", "nothing", "every", "never", "man",
                                         "is",   "and",    "without", "light", "world", "mind"};
    size_t length = 40 + Random() % 161;
    std::string quote;
    while (quote.size() < length) {
      if (!quote.empty()) quote += ' ';
      quote += kWords[Random() % (sizeof kWords / sizeof kWords[0])];
    }
    quote[0] = static_cast<char>(quote[0] - 'a' + 'A');
    quote += '.';
    return quote;
  }
  unsigned Random() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) & 0xFFFFFF;
  }

 private:
  unsigned state_ = 12345;
};

// Quotes of non-ASCII words: every quote holds characters that take two or three
// bytes in UTF-8 and one in the Western ANSI code page.
class WideQuoteMaker {
 public:
  std::wstring Next() {
    static const wchar_t* const kWords[] = {
        L"caf\x00e9",        L"na\x00ef" L"ve", L"\x201cquoted\x201d", L"\x2014",        L"5\x20ac",
        L"r\x00e9sum\x00e9", L"\x00fc" L"ber", L"fa\x00e7" L"ade",       L"the",           L"time",
        L"\x00c6sop",        L"\x2018so\x2019", L"wisdom",             L"\x2026" L"and", L"ni\x00f1o"};
    size_t length = 40 + maker_.Random() % 161;
    std::wstring quote;
    while (quote.size() < length) {
      if (!quote.empty()) quote += L' ';
      quote += kWords[maker_.Random() % (sizeof kWords / sizeof kWords[0])];
    }
    quote += L'.';
    return quote;
  }

 private:
  QuoteMaker maker_;
};

std::string EncodeAs(const std::wstring& text, const std::string& encoding) {
  std::string out;
  if (encoding == "ANSI") {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                        nullptr);
  } else if (encoding.compare(0, 5, "UTF-8") == 0) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                      0, nullptr, nullptr);
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                        nullptr);
  } else {
    const bool little = encoding == "UTF-16 LE";
    for (wchar_t c : text) {
      const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>((c >> 8) & 0xFF);
      out += little ? lo : hi;
      out += little ? hi : lo;
    }
  }
  return out;
}

const char* MarkOf(const std::string& encoding) {
  if (encoding == "UTF-8 mark") return "\xEF\xBB\xBF";
  if (encoding == "UTF-16 LE") return "\xFF\xFE";
  if (encoding == "UTF-16 BE") return "\xFE\xFF";
  return "";
}

// The same plain book of non-ASCII quotes in the given encoding.
void MakeEncodedBook(const std::string& path, int quotes, const std::string& encoding) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::string out = MarkOf(encoding);
  std::wstring text = L"Orvane|Caf\x00e9 \x2014 Bench|Generated book|Home|http://localhost/\r\n";
  WideQuoteMaker maker;
  for (int i = 0; i < quotes; ++i) {
    text += maker.Next() + L"\r\n";
    if (text.size() > (1 << 19) || i + 1 == quotes) {
      out += EncodeAs(text, encoding);
      text.clear();
      std::fwrite(out.data(), 1, out.size(), file);
      out.clear();
    }
  }
  std::fclose(file);
}

// A book with a header line; fortune entries span one to three lines.
std::string MakeBook(const std::string& path, int quotes, bool fortune) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "";
  std::string out = "Orvane|Bench|Generated book|Home|http://localhost/\r\n";
  QuoteMaker maker;
  for (int i = 0; i < quotes; ++i) {
    std::string quote = maker.Next();
    if (fortune) {
      size_t cut1 = quote.find(' ', quote.size() / 3);
      size_t cut2 = quote.find(' ', 2 * quote.size() / 3);
      unsigned lines = maker.Random() % 3;
      if (lines >= 1 && cut1 != std::string::npos) quote[cut1] = '\n';
      if (lines == 2 && cut2 != std::string::npos && cut2 != cut1) quote[cut2] = '\n';
      for (char c : quote) {
        if (c == '\n') out += '\r';
        out += c;
      }
      out += "\r\n%\r\n";
    } else {
      out += quote + "\r\n";
    }
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), file);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), file);
  std::fclose(file);
  return path;
}

// Keeps the optimiser from dropping work whose result is otherwise unused.
volatile long long g_sink = 0;

// The floor: read the file's bytes in large blocks and find every LF.
long long ReadAndSplit(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::setvbuf(file, nullptr, _IONBF, 0);
  static std::vector<char> buffer(512 * 1024);
  long long lines = 0;
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    const char* p = buffer.data();
    const char* end = p + got;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) !=
           nullptr) {
      ++lines;
      ++p;
    }
  }
  std::fclose(file);
  g_sink = g_sink + lines;
  return lines;
}

// What storing the text costs at least: allocating as many bytes in 1 MB
// blocks and touching every page (fresh pages are slow to fault in under some
// virtual machines and sandboxes).
void TouchFreshMemory(long long bytes) {
  std::vector<char*> blocks;
  for (long long done = 0; done < bytes; done += 1 << 20) {
    char* block = new char[1 << 20];
    for (size_t i = 0; i < (1u << 20); i += 4096) block[i] = static_cast<char>(i);
    blocks.push_back(block);
  }
  for (char* block : blocks) {
    g_sink = g_sink + block[4096];
    delete[] block;
  }
}

// A collection of `quotes` quotes, ten to a page, every fifth one deselected.
void MakeCollection(const std::string& path, int quotes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ArrayOfQuotePage>\r\n";
  QuoteMaker maker;
  for (int i = 0; i < quotes; ++i) {
    if (i % 10 == 0) out += "<QuotePage><Selected>true</Selected><Items>\r\n";
    out += "<SelectableQuote><Selected>";
    out += i % 5 == 4 ? "false" : "true";
    out += "</Selected><Text>" + maker.Next() + "</Text>";
    out += "<AdditionalInformation>Bench &amp; co</AdditionalInformation></SelectableQuote>\r\n";
    if (i % 10 == 9 || i + 1 == quotes) out += "</Items></QuotePage>\r\n";
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), file);
      out.clear();
    }
  }
  out += "</ArrayOfQuotePage>\r\n";
  std::fwrite(out.data(), 1, out.size(), file);
  std::fclose(file);
}

// Child process: reads `path` in one mode (0 nothing, 1 header-only,
// 2 count-only, 3 full load) and exits with its peak working set in KB.
int PeakChild(const char* path, int mode) {
  if (mode > 0) {
    BookStore store;
    store.LoadQuoteFile(path, mode == 3, mode >= 2);
  }
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<int>(counters.PeakWorkingSetSize / 1024);
}

// Runs PeakChild in a new process; its peak working set in MB.
double PeakMb(const std::string& path, int mode) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = "\"" + std::string(self) + "\" --peak \"" + path + "\" " + std::to_string(mode);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return -1;
  }
  WaitForSingleObject(process.hThread, INFINITE);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code / 1024.0;
}

long long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Header-only reads of books whose header line's info text is 100 B to 40 MB
// long: the time (the reader still goes through the whole line to find its end)
// and the meta data the book keeps afterwards.
void HeaderLineLengths(const std::string& folder) {
  std::printf("\n%-14s %9s %12s\n", "header line", "header ms", "kept meta KB");
  const struct {
    size_t bytes;
    const char* name;
  } lengths[] = {{100, "100 B"}, {size_t{64} << 10, "64 KB"}, {size_t{1} << 20, "1 MB"},
                 {size_t{16} << 20, "16 MB"}, {size_t{40} << 20, "40 MB"}};
  for (const auto& length : lengths) {
    const std::string path = folder + "\\header.txt";
    {
      std::string text = "Orvane|Title|" + std::string(length.bytes, 'i') + "|Caption|http://example.com/\r\n";
      for (int q = 0; q < 10; ++q) text += "Quote " + std::to_string(q) + "\r\n";
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (file == nullptr) return;
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
    size_t kept = 0;
    const double ms = BestMs(5, [&] {
      BookStore store;
      store.LoadQuoteFile(path.c_str(), false, false);
      kept = store.title.capacity() + store.infoText.capacity() + store.linkCaption.capacity() +
             store.linkUrl.capacity();
    });
    std::printf("%-14s %9.2f %12.1f\n", length.name, ms, static_cast<double>(kept) / 1024.0);
    DeleteFileA(path.c_str());
  }
}

// Full, count-only and header-only reads of the same non-ASCII book in each
// encoding. The encodings take turns in every round, so that each sees the same
// machine; times are the best of the rounds.
void Encodings(const std::string& folder, int count) {
  const char* const kNames[] = {"ANSI", "UTF-8 mark", "UTF-8", "UTF-16 LE", "UTF-16 BE"};
  const int kinds = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  std::vector<std::string> paths;
  std::vector<std::string> expected;
  for (const char* encoding : kNames) {
    const std::string path = folder + "\\encoded_" + std::to_string(paths.size()) + ".txt";
    MakeEncodedBook(path, count, encoding);
    BookStore check;
    check.LoadQuoteFile(path.c_str(), true, true);
    std::vector<std::string> sample;
    for (int i = 0; i < check.quoteCount; i += 9973) sample.push_back(check.GetQuote(i));
    if (check.quoteCount != count || (!expected.empty() && sample != expected)) {
      std::printf("%s: unexpected quotes (%d)\n", encoding, check.quoteCount);
      return;
    }
    if (expected.empty()) expected = sample;
    paths.push_back(path);
  }
  const int rounds = count >= 1000000 ? 5 : 7;
  std::vector<double> fullMs(kinds, 1e30), countMs(kinds, 1e30);
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < kinds; ++k) {
      const char* path = paths[k].c_str();
      fullMs[k] = std::min(fullMs[k], BestMs(1, [&] {
                             BookStore store;
                             store.LoadQuoteFile(path, true, true);
                           }));
      countMs[k] = std::min(countMs[k], BestMs(1, [&] {
                              BookStore store;
                              store.LoadQuoteFile(path, false, true);
                            }));
    }
  }
  std::printf("\n%-12s %9s %9s %9s %7s %9s %7s %9s %10s %9s %9s %7s\n", "encoding", "quotes", "file MB",
              "full ms", "x ANSI", "count ms", "x ANSI", "header ms", "GetQuote", "load MB", "peak +MB",
              "x book");
  for (int k = 0; k < kinds; ++k) {
    const std::string& path = paths[k];
    const double headerMs = BestMs(20, [&] {
      BookStore store;
      store.LoadQuoteFile(path.c_str(), false, false);
    });
    const unsigned long long before = PrivateBytes();
    BookStore store;
    store.LoadQuoteFile(path.c_str(), true, true);
    const unsigned long long after = PrivateBytes();
    const int draws = 1000000;
    QuoteMaker pick;
    size_t sink = 0;
    const double getMs = BestMs(3, [&] {
      for (int i = 0; i < draws; ++i) sink += store.GetQuote(static_cast<int>(pick.Random() % count)).size();
    });
    store.ResetQuotes();
    const double fileMb = static_cast<double>(FileSize(path)) / (1024.0 * 1024.0);
    const double peak = PeakMb(path, 3) - PeakMb(path, 0);
    std::printf("%-12s %9d %9.1f %9.2f %7.2f %9.2f %7.2f %9.3f %7.0f ns %9.1f %9.1f %7.2f%s\n", kNames[k], count,
                fileMb, fullMs[k], fullMs[k] / fullMs[0], countMs[k], countMs[k] / countMs[0], headerMs,
                getMs * 1e6 / draws, static_cast<double>(after - before) / (1024.0 * 1024.0), peak,
                peak / fileMb, sink == 0 ? "!" : "");
  }
  for (const std::string& path : paths) DeleteFileA(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) return PeakChild(argv[2], std::atoi(argv[3]));
  // "encodings [count]": only the encodings' table.
  const bool encodingsOnly = argc >= 2 && std::strcmp(argv[1], "encodings") == 0;
  std::vector<int> counts;
  for (int i = encodingsOnly ? 2 : 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10000, 100000, 1000000};

  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "orvane_books_bench_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  if (encodingsOnly) {
    Encodings(folder, *std::max_element(counts.begin(), counts.end()));
    RemoveDirectoryA(folder.c_str());
    return 0;
  }

  std::printf("Columns are explained at the top of bench/books_bench.cpp.\n");
  std::printf("%-8s %9s %9s %9s %9s %9s %7s %9s %9s %10s %9s %9s %7s\n", "layout", "quotes",
              "file MB", "floor ms", "touch ms", "full ms", "x floor", "count ms", "header ms", "GetQuote", "priv MB", "load MB",
              "x file");
  for (bool fortune : {false, true}) {
    for (int count : counts) {
      std::string path = folder + "\\" + (fortune ? "fortune_" : "plain_") +
                         std::to_string(count) + ".txt";
      MakeBook(path, count, fortune);
      const long long size = FileSize(path);
      const int runs = count >= 1000000 ? 3 : 5;

      if (ReadAndSplit(path) < count) {  // also warms the file cache
        std::printf("cannot read %s\n", path.c_str());
        return 1;
      }
      double floorMs = BestMs(runs, [&] { ReadAndSplit(path); });
      double touchMs = BestMs(runs, [&] { TouchFreshMemory(size); });
      double fullMs = BestMs(runs, [&] {
        BookStore store;
        store.LoadQuoteFile(path.c_str(), true, true);
      });
      double countMs = BestMs(runs, [&] {
        BookStore store;
        store.LoadQuoteFile(path.c_str(), false, true);
      });
      double headerMs = BestMs(20, [&] {
        BookStore store;
        store.LoadQuoteFile(path.c_str(), false, false);
      });

      unsigned long long before = PrivateBytes();
      BookStore store;
      store.LoadQuoteFile(path.c_str(), true, true);
      unsigned long long after = PrivateBytes();
      if (store.quoteCount != count) {
        std::printf("unexpected quote count %d (wanted %d)\n", store.quoteCount, count);
        return 1;
      }
      const int draws = 1000000;
      QuoteMaker pick;
      size_t sink = 0;
      double getMs = BestMs(3, [&] {
        for (int i = 0; i < draws; ++i) sink += store.GetQuote(static_cast<int>(pick.Random() % count)).size();
      });
      double memMb = static_cast<double>(after - before) / (1024.0 * 1024.0);
      double fileMb = static_cast<double>(size) / (1024.0 * 1024.0);
      std::printf("%-8s %9d %9.1f %9.2f %9.2f %9.2f %7.2f %9.2f %9.3f %7.0f ns %9.1f %9.1f %7.2f%s\n",
                  fortune ? "fortune" : "plain", count, fileMb, floorMs, touchMs, fullMs, fullMs / floorMs,
                  countMs, headerMs, getMs * 1e6 / draws, after / (1024.0 * 1024.0), memMb, memMb / fileMb,
                  sink == 0 ? "!" : "");
      store.ResetQuotes();
      DeleteFileA(path.c_str());
    }
  }

  HeaderLineLengths(folder);
  Encodings(folder, *std::max_element(counts.begin(), counts.end()));

  std::printf("\n%-10s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "collection", "quotes", "file MB",
              "full ms", "count ms", "header ms", "base MB", "full MB", "count MB", "header MB");
  for (int count : counts) {
    const int quotes = count / 10;
    std::string path = folder + "\\collection_" + std::to_string(quotes) + ".xwqs";
    MakeCollection(path, quotes);
    const int runs = quotes >= 100000 ? 3 : 5;
    BookStore check;
    check.LoadQuoteFile(path.c_str(), false, true);
    if (check.quoteCount != quotes - quotes / 5) {
      std::printf("unexpected collection count %d\n", check.quoteCount);
      return 1;
    }
    double fullMs = BestMs(runs, [&] {
      BookStore store;
      store.LoadQuoteFile(path.c_str(), true, true);
    });
    double countMs = BestMs(runs, [&] {
      BookStore store;
      store.LoadQuoteFile(path.c_str(), false, true);
    });
    double headerMs = BestMs(runs, [&] {
      BookStore store;
      store.LoadQuoteFile(path.c_str(), false, false);
    });
    std::printf("%-10s %9d %9.1f %9.2f %9.2f %9.2f %9.1f %9.1f %9.1f %9.1f\n", "xml", quotes,
                static_cast<double>(FileSize(path)) / (1024.0 * 1024.0), fullMs, countMs, headerMs,
                PeakMb(path, 0), PeakMb(path, 3), PeakMb(path, 2), PeakMb(path, 1));
    DeleteFileA(path.c_str());
  }
  RemoveDirectoryA(folder.c_str());
  std::printf("private bytes at the end: %.1f MB\n", PrivateBytes() / (1024.0 * 1024.0));
  return 0;
}
