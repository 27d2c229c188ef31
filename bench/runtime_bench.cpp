// Start-up, memory and pop-up latency of the real program, measured from outside
// in one run:
//   runtime_bench <Orvane.exe> <tray_floor.exe> <installed program folder>
//                 [start-up runs | books] [pop-ups per size]
// - start to idle: process creation until its GUI thread first waits for input
//   (WaitForInputIdle), then its private bytes and working set, interleaved with a
//   bare program that only adds a tray icon (the floor) and with the floor loading
//   one more system library (what that library alone costs): Orvane from a copy of
//   its installed folder with the shipped books, from a portable folder with 60
//   books of 20,000 quotes, and with no books; from a portable copy of the installed
//   folder with the shipped settings, and with 100,000 sections or 100,000 keys in
//   one section added to them;
// - where the program's own start-up goes: startup_profile (the program with a
//   profiler attached) from the same installed folder, per step;
// - the first pop-up after a start (what was left for it), and the pop-up latency
//   with 10 quotes and with 1,000,000 quotes loaded, and with one quote of 100 B,
//   4 KB, 64 KB and 100 MB, and with 1, 500 and 5,000 books ("books" measures only
//   that); "encodings" measures only the pop-up from a book of 10 and of 1,000,000
//   quotes of non-ASCII text saved as ANSI, UTF-8 and UTF-16.
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/support/WinTestTools.h"

namespace {

const WORD kPopupShortcut = 0xE000 | VK_F3;  // Ctrl+Alt+Shift+F3
const WORD kPasteShortcut = 0xE000 | VK_F4;

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A portable program folder with `books` books holding `quotes` quotes in all
// (quotes of similar length). Returns the bytes of the books.
long long MakeProgramFolder(const std::string& folder, const std::string& exe, int books,
                            long long quotes) {
  RemoveTree(folder);
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + "Books").c_str(), nullptr);
  CopyFileA(exe.c_str(), (folder + "Orvane.exe").c_str(), FALSE);
  WriteFileBytes(folder + "ConfigDir.ini", "PORTABLE=true\r\n");
  WriteFileBytes(folder + "Orvane.ini",
                 "[OptionsForm.rsPropSaver1]\r\n"
                 "CheckBoxCheckUpdates.Checked=\"False\"\r\n"
                 "CheckBoxFirstUse.Checked=\"False\"\r\n"
                 "CheckBoxSoundOnPopUp.Checked=\"False\"\r\n"
                 "CheckBoxStartWithWindows.Checked=\"False\"\r\n"
                 "HotKeyTrigger.HotKey=" + std::to_string(kPopupShortcut) + "\r\n"
                 "HotKeyTriggerRandQuote.HotKey=" + std::to_string(kPasteShortcut) + "\r\n\r\n");
  long long bytes = 0, written = 0;
  for (int b = 0; b < books; ++b) {
    long long count = quotes / books + (b < quotes % books ? 1 : 0);
    std::string text = "Orvane|Benchmark book " + std::to_string(b) + "|Generated|Site|\r\n";
    text.reserve(static_cast<size_t>(count) * 72 + 64);
    for (long long q = 0; q < count; ++q, ++written) {
      char line[128];
      std::snprintf(line, sizeof(line),
                    "Quote %08lld: patience and a little wisdom go a long way, %s.\r\n", written,
                    (written % 2) ? "every single day" : "now and then");
      text += line;
    }
    WriteFileBytes(folder + "Books\\Book" + std::to_string(b) + ".txt", text);
    bytes += static_cast<long long>(text.size());
  }
  return bytes;
}

// Copies a folder and the folders in it; `to` is made.
void CopyTree(const std::string& from, const std::string& to) {
  CreateDirectoryA(to.c_str(), nullptr);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((from + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CopyTree(from + name + "\\", to + name + "\\");
    } else {
      CopyFileA((from + name).c_str(), (to + name).c_str(), FALSE);
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

// The settings a user has after the first start: the defaults with the books
// switched on; no update check (it would go to the network), and the benchmark's
// hotkeys.
const std::string kInstalledSettings =
    "[OptionsForm.rsPropSaver1]\r\n"
    "CheckBoxCheckUpdates.Checked=\"False\"\r\n"
    "CheckBoxFirstUse.Checked=\"False\"\r\n"
    "HotKeyTrigger.HotKey=" + std::to_string(kPopupShortcut) + "\r\n"
    "HotKeyTriggerRandQuote.HotKey=" + std::to_string(kPasteShortcut) + "\r\n\r\n";

// A copy of the installed program folder with those settings as its first-run
// template; the settings the program keeps in the user's documents start from it.
std::string MakeInstalledFolder(const std::string& installed, const std::string& folder) {
  RemoveTree(folder);
  CopyTree(installed, folder);
  WriteFileBytes(folder + "Orvane.ini", kInstalledSettings);
  char documents[MAX_PATH] = "";
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, documents))) {
    DeleteFileA((std::string(documents) + "\\Veldmark\\Orvane\\Orvane.ini").c_str());
  }
  return folder;
}

// A copy of the installed program folder that keeps its settings beside it (portable),
// holding the installed settings followed by `extra`.
std::string MakePortableInstalledFolder(const std::string& installed, const std::string& folder,
                                        const std::string& extra) {
  RemoveTree(folder);
  CopyTree(installed, folder);
  WriteFileBytes(folder + "ConfigDir.ini", "PORTABLE=true\r\n");
  WriteFileBytes(folder + "Orvane.ini", kInstalledSettings + extra);
  return folder;
}

// Settings left large by other tools: `count` sections of one key each, or `count`
// keys in the options section itself.
std::string ManySections(int count) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "[Section%06d]\r\nKey=%d\r\n\r\n", i, i);
    text += line;
  }
  return text;
}

std::string ManyOptionKeys(int count) {
  std::string text = "[OptionsForm.rsPropSaver1]\r\n";
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "Key%06d=\"value\"\r\n", i);
    text += line;
  }
  return text + "\r\n";
}

// Bytes of the books a program folder holds (its Books folder, not the user's).
long long BookBytes(const std::string& folder) {
  long long bytes = 0;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "Books\\*.txt").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    bytes += (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return bytes;
}

// Starts the program and waits until its GUI thread first waits for input; returns
// the milliseconds that took, or -1.
double StartAndWaitReady(TestProcess& process, const std::string& commandLine, const std::string& folder) {
  double t0 = NowMs();
  if (!process.Start(commandLine, folder)) return -1;
  return WaitForInputIdle(process.Handle(), 120000) == 0 ? NowMs() - t0 : -1;
}

// Sends the exit request to the program's main window; kills it if it does not end.
void Stop(TestProcess& process, const char* className) {
  if (!process.Handle()) return;
  if (HWND w = WindowOf(process.Pid(), className)) PostMessageA(w, WM_USER, 98, 99);
  process.WaitExit(30000);
  process.Kill();
}

struct Memory {
  double privateMb = -1, workingSetMb = -1;
};



// Under Wine the pagefile figure is the process's private memory (as on Windows).
Memory MemoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  Memory m;
  if (!GetProcessMemoryInfo(process, &counters, sizeof(counters))) return m;
  m.privateMb = static_cast<double>(counters.PagefileUsage) / 1048576.0;
  m.workingSetMb = static_cast<double>(counters.WorkingSetSize) / 1048576.0;
  return m;
}

// Waits until the program's GUI thread has handled everything sent before (a
// hide may keep it busy after the window is already invisible).
void WaitIdle(HWND hwnd) {
  DWORD_PTR result;
  SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
}

bool WaitVisible(HWND hwnd, bool visible, double timeoutMs) {
  double start = NowMs();
  while ((IsWindowVisible(hwnd) != FALSE) != visible) {
    if (NowMs() - start > timeoutMs) return false;
    SwitchToThread();
  }
  return true;
}

// Milliseconds from the pop-up hotkey to the visible quote window, or -1.
double PopUpOnce(HWND form) {
  WaitIdle(form);
  double t0 = NowMs();
  PressShortcut(kPopupShortcut);
  if (!WaitVisible(form, true, 30000)) return -1;
  double ms = NowMs() - t0;
  PressShortcut(kPopupShortcut);
  if (!WaitVisible(form, false, 30000)) return -1;
  return ms;
}

// A portable program folder whose one book holds one quote of `bytes` bytes on one line.
void MakeOneQuoteFolder(const std::string& folder, const std::string& exe, size_t bytes) {
  MakeProgramFolder(folder, exe, 0, 0);
  std::string text = "Orvane|One quote|Generated|Site|\r\n";
  const size_t header = text.size();
  text.reserve(header + bytes + 2);
  const std::string words = "patience and a little wisdom go a long way, now and then; ";
  while (text.size() < header + bytes) text += words;
  text.resize(header + bytes);
  text += "\r\n";
  WriteFileBytes(folder + "Books\\Quote.txt", text);
}

// Median milliseconds from the hotkey to the visible quote window, or -1; the first
// pop-up after the start is left out (it is measured on its own).
double PopUpLatency(const std::string& folder, int popups) {
  TestProcess program;
  double readyMs = StartAndWaitReady(program, "\"" + folder + "Orvane.exe\"", folder);
  HWND form = readyMs >= 0 ? WindowOf(program.Pid(), "OrvaneForm") : nullptr;
  std::vector<double> samples;
  if (form && PopUpOnce(form) >= 0) {
    for (int i = 0; i < popups; ++i) {
      double ms = PopUpOnce(form);
      if (ms < 0) break;
      samples.push_back(ms);
    }
  }
  Stop(program, "OrvaneForm");
  return static_cast<int>(samples.size()) == popups ? Median(samples) : -1;
}

// Pop-up latency by the number of enabled books (four quotes each): before every
// pick the program asks whether a book's file changed, so that question's cost
// per book shows here. Figures for 1, 500 and 5,000 books.
struct BookCountFigure {
  int books;
  double ms;
};

std::vector<BookCountFigure> PopUpByBookCount(const std::string& base, const std::string& exe,
                                              int popups) {
  std::vector<BookCountFigure> figures;
  for (int books : {1, 500, 5000}) {
    const std::string folder = base + "_books" + std::to_string(books) + "\\";
    MakeProgramFolder(folder, exe, books, 4LL * books);
    figures.push_back({books, PopUpLatency(folder, popups)});
    RemoveTree(folder);
  }
  return figures;
}

// The text in the ANSI code page, as UTF-8 with its mark, or as UTF-16 LE with its mark.
std::string Encoded(const std::wstring& text, const std::string& encoding) {
  if (encoding == "UTF-16 LE") {
    std::string out = "\xFF\xFE";
    out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return out;
  }
  const UINT page = encoding == "ANSI" ? CP_ACP : CP_UTF8;
  const int n = WideCharToMultiByte(page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(page, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return encoding == "UTF-8" ? "\xEF\xBB\xBF" + out : out;
}

// Pop-up latency from one book of `quotes` quotes of non-ASCII text in each encoding.
struct EncodingFigure {
  std::string encoding;
  long long quotes;
  double mb, ms;
};

std::vector<EncodingFigure> PopUpByEncoding(const std::string& base, const std::string& exe, int popups) {
  std::vector<EncodingFigure> figures;
  for (long long quotes : {10LL, 1000000LL}) {
    for (const char* encoding : {"ANSI", "UTF-8", "UTF-16 LE"}) {
      const std::string folder = base + "_enc\\";
      MakeProgramFolder(folder, exe, 0, 0);
      std::wstring text = L"Orvane|Caf\x00e9 \x201c" L"Bench\x201d|Generated|Site|\r\n";
      for (long long q = 0; q < quotes; ++q) {
        wchar_t line[160];
        std::swprintf(line, 160, L"Quote %08lld: caf\x00e9, na\x00efve \x201cwisdom\x201d \x2014 worth 5 \x20ac, %ls.\r\n",
                      q, (q % 2) ? L"every single day" : L"now and then");
        text += line;
      }
      const std::string bytes = Encoded(text, encoding);
      WriteFileBytes(folder + "Books\\Book.txt", bytes);
      figures.push_back({encoding, quotes, static_cast<double>(bytes.size()) / 1048576.0,
                         PopUpLatency(folder, popups)});
      RemoveTree(folder);
    }
  }
  return figures;
}

// True when every figure was measured.
bool PrintEncodings(const std::vector<EncodingFigure>& figures, int popups) {
  std::printf("\nPop-up latency from one book of non-ASCII quotes by its encoding (median of %d, after the first)\n",
              popups);
  bool ok = !figures.empty();
  for (const EncodingFigure& figure : figures) {
    double ansi = 0;
    for (const EncodingFigure& other : figures)
      if (other.quotes == figure.quotes && other.encoding == "ANSI") ansi = other.ms;
    std::printf("  %9lld quotes, %-9s (%6.1f MB)   %8.1f ms   %.2fx ANSI\n", figure.quotes,
                figure.encoding.c_str(), figure.mb, figure.ms, ansi > 0 ? figure.ms / ansi : 0);
    ok = ok && figure.ms > 0;
  }
  return ok;
}

// True when every figure was measured.
bool PrintBookCounts(const std::vector<BookCountFigure>& figures, int popups) {
  std::printf("\nPop-up latency by the number of books, four quotes each (median of %d, after the first)\n",
              popups);
  bool ok = !figures.empty();
  for (const BookCountFigure& figure : figures) {
    const double one = figures.front().ms;
    std::printf("  %5d books                          %8.1f ms   %.2fx one book (goal for 5,000: <= 8x)\n",
                figure.books, figure.ms, one > 0 ? figure.ms / one : 0);
    ok = ok && figure.ms > 0;
  }
  return ok;
}

// One kind of process started in the interleaved start-up runs.
struct Subject {
  std::string label;
  std::string commandLine;
  std::string folder;
  const char* windowClass;
  std::vector<double> ms, privateMb, workingSetMb;
};

// One start: time to idle and memory at idle; false when it never became ready.
bool StartOnce(Subject& subject) {
  TestProcess process;
  double ms = StartAndWaitReady(process, subject.commandLine, subject.folder);
  bool ready = ms >= 0 && WindowOf(process.Pid(), subject.windowClass);
  Memory memory = MemoryOf(process.Handle());
  Stop(process, subject.windowClass);
  if (!ready) return false;
  subject.ms.push_back(ms);
  subject.privateMb.push_back(memory.privateMb);
  subject.workingSetMb.push_back(memory.workingSetMb);
  return true;
}

// The first pop-up after a start: what the start-up left for it to make.
double FirstPopUp(const std::string& folder) {
  TestProcess program;
  double readyMs = StartAndWaitReady(program, "\"" + folder + "Orvane.exe\"", folder);
  HWND form = readyMs >= 0 ? WindowOf(program.Pid(), "OrvaneForm") : nullptr;
  double ms = form ? PopUpOnce(form) : -1;
  Stop(program, "OrvaneForm");
  return ms;
}

struct StepFigures {
  std::vector<double> ms, privateKb;
  std::string libraries;
};

// Runs the profiler from the program folder `runs` times; the steps in their order
// with all their figures.
bool ProfileStartUp(const std::string& profiler, const std::string& folder, int runs,
                    std::vector<std::string>& order, std::map<std::string, StepFigures>& steps) {
  const std::string exe = folder + "startup_profile.exe", result = folder + "profile.txt";
  if (!CopyFileA(profiler.c_str(), exe.c_str(), FALSE)) return false;
  for (int run = 0; run <= runs; ++run) {
    DeleteFileA(result.c_str());
    TestProcess process;
    if (!process.Start("\"" + exe + "\" " + result, folder) || process.WaitExit(120000) != 0) return false;
    std::istringstream lines(ReadFileBytes(result));
    std::string line;
    double previousKb = -1;
    while (std::getline(lines, line)) {
      std::vector<std::string> fields;
      std::istringstream cells(line);
      std::string cell;
      while (std::getline(cells, cell, '\t')) fields.push_back(cell);
      if (fields.size() < 3) continue;
      const double kb = std::atof(fields[2].c_str());
      if (run > 0) {  // the first run warms the caches
        StepFigures& step = steps[fields[0]];
        if (step.ms.empty() && run == 1) order.push_back(fields[0]);
        step.ms.push_back(std::atof(fields[1].c_str()));
        step.privateKb.push_back(previousKb < 0 ? kb : kb - previousKb);
        if (fields.size() > 3 && step.libraries.empty()) step.libraries = fields[3];
      }
      previousKb = kb;
    }
  }
  DeleteFileA(exe.c_str());
  DeleteFileA(result.c_str());
  return true;
}

std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: runtime_bench <Orvane.exe> <tray_floor.exe> <installed folder> [runs] [pop-ups]\n");
    return 2;
  }
  std::string orvane = WindowsPath(argv[1]), floor = WindowsPath(argv[2]);
  std::string installed = WindowsPath(argv[3]);
  if (!installed.empty() && installed.back() != '\\') installed += '\\';
  int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
  int popups = argc > 5 ? std::max(1, std::atoi(argv[5])) : 21;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string base = std::string(temp) + "orvane_bench_" + std::to_string(GetCurrentProcessId());
  // "books" in place of the start-up runs: only the pop-up by the number of books.
  if (argc > 4 && std::string(argv[4]) == "books") {
    return PrintBookCounts(PopUpByBookCount(base, orvane, popups), popups) ? 0 : 1;
  }
  if (argc > 4 && std::string(argv[4]) == "encodings") {
    return PrintEncodings(PopUpByEncoding(base, orvane, popups), popups) ? 0 : 1;
  }
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string profiler = FolderOf(self) + "startup_profile.exe";
  std::string sixty = base + "_60\\", ten = base + "_10\\", million = base + "_1m\\";
  std::string floorFolder = base + "_floor\\", empty = base + "_0\\", shipped = base + "_installed\\";
  CreateDirectoryA(floorFolder.c_str(), nullptr);

  std::printf("Preparing program folders...\n");
  long long sixtyBytes = MakeProgramFolder(sixty, orvane, 60, 20000);
  MakeProgramFolder(empty, orvane, 0, 0);
  MakeProgramFolder(ten, orvane, 1, 10);
  long long millionBytes = MakeProgramFolder(million, orvane, 10, 1000000);
  MakeInstalledFolder(installed, shipped);
  long long shippedBytes = BookBytes(shipped);
  const std::string portable = base + "_p\\", sections = base + "_ps\\", keys = base + "_pk\\";
  MakePortableInstalledFolder(installed, portable, "");
  const std::string manySections = ManySections(100000), manyKeys = ManyOptionKeys(100000);
  MakePortableInstalledFolder(installed, sections, manySections);
  MakePortableInstalledFolder(installed, keys, manyKeys);

  // Start-up, interleaved so all see the same machine; the first round warms the caches.
  const std::string floorExe = "\"" + floor + "\"";
  std::vector<Subject> subjects = {
      {"bare tray program (floor)", floorExe, floorFolder, "OrvaneTrayFloor", {}, {}, {}},
      {"Orvane, installed, shipped books", "\"" + shipped + "Orvane.exe\"", shipped, "OrvaneForm", {}, {}, {}},
      {"Orvane, 60 books, 20,000 quotes", "\"" + sixty + "Orvane.exe\"", sixty, "OrvaneForm", {}, {}, {}},
      {"Orvane, no books", "\"" + empty + "Orvane.exe\"", empty, "OrvaneForm", {}, {}, {}},
      // The shipped books and settings kept beside the program, then with large settings.
      {"Orvane, portable, shipped settings", "\"" + portable + "Orvane.exe\"", portable, "OrvaneForm", {}, {}, {}},
      {"  + 100,000 sections", "\"" + sections + "Orvane.exe\"", sections, "OrvaneForm", {}, {}, {}},
      {"  + 100,000 keys in one section", "\"" + keys + "Orvane.exe\"", keys, "OrvaneForm", {}, {}, {}},
  };
  const size_t kPortable = 4;
  // The floor with one more library each: what loading that library alone costs.
  for (const char* library : {"comctl32.dll", "riched20.dll", "ole32.dll", "oleaut32.dll"}) {
    subjects.push_back({std::string("  floor + ") + library, floorExe + " " + library, floorFolder,
                        "OrvaneTrayFloor", {}, {}, {}});
  }
  std::vector<double> firstPopUp;
  for (int run = 0; run <= runs; ++run) {
    for (Subject& subject : subjects) {
      if (!StartOnce(subject)) {
        std::fprintf(stderr, "%s did not become ready\n", subject.label.c_str());
        return 1;
      }
      if (run == 0) {
        subject.ms.clear();
        subject.privateMb.clear();
        subject.workingSetMb.clear();
      }
    }
    if (run > 0) firstPopUp.push_back(FirstPopUp(shipped));
  }

  std::vector<std::string> order;
  std::map<std::string, StepFigures> steps;
  bool profiled = ProfileStartUp(profiler, shipped, runs, order, steps);

  double smallLatency = PopUpLatency(ten, popups);
  double largeLatency = PopUpLatency(million, popups);

  // One quote of each length (the first pop-up, left out, also reads the book).
  const struct { size_t bytes; const char* name; } lengths[] = {
      {100, "100 B"}, {4096, "4 KB"}, {65536, "64 KB"}, {size_t{100} << 20, "100 MB"}};
  std::vector<double> lengthMs;
  for (const auto& length : lengths) {
    std::string folder = base + "_q\\";
    MakeOneQuoteFolder(folder, orvane, length.bytes);
    lengthMs.push_back(PopUpLatency(folder, popups));
    RemoveTree(folder);
  }
  const std::vector<BookCountFigure> bookCounts = PopUpByBookCount(base, orvane, popups);

  const Subject& bare = subjects[0];
  const double fMs = Median(bare.ms), fPrivate = Median(bare.privateMb);
  std::printf("\nStart to idle, private bytes and working set at idle (medians of %d runs)\n", runs);
  std::printf("  %-34s %8s %7s %11s %7s %11s\n", "", "ms", "x floor", "private MB", "+floor", "work set MB");
  for (const Subject& subject : subjects) {
    const double ms = Median(subject.ms), privateMb = Median(subject.privateMb);
    std::printf("  %-34s %8.1f %7.2f %11.2f %+7.2f %11.2f\n", subject.label.c_str(), ms, fMs > 0 ? ms / fMs : 0,
                privateMb, privateMb - fPrivate, Median(subject.workingSetMb));
  }
  const Subject& main = subjects[1];
  const double bookMb = static_cast<double>(shippedBytes) / 1048576.0;
  std::printf("  goals, installed with the shipped books: start to idle <= 1.50x the floor (%.2fx);\n"
              "  private bytes <= floor + 4 MB + books = %.2f MB (%.2f MB)\n",
              fMs > 0 ? Median(main.ms) / fMs : 0, fPrivate + 4 + bookMb, Median(main.privateMb));
  const double portableMs = Median(subjects[kPortable].ms);
  std::printf("  goal, large settings files (%.1f MB of sections, %.1f MB of keys): each <= 2x the start\n"
              "  with the shipped settings (%.2fx, %.2fx)\n",
              static_cast<double>(manySections.size()) / 1048576.0, static_cast<double>(manyKeys.size()) / 1048576.0,
              portableMs > 0 ? Median(subjects[kPortable + 1].ms) / portableMs : 0,
              portableMs > 0 ? Median(subjects[kPortable + 2].ms) / portableMs : 0);
  std::printf("First pop-up after the start, installed (median of %d)  %8.1f ms\n", runs, Median(firstPopUp));

  if (profiled) {
    std::printf("\nThe program's own start-up, per step (installed, shipped books; medians of %d runs)\n", runs);
    std::printf("  %-62s %8s %10s  %s\n", "step", "ms", "private KB", "libraries loaded");
    for (const std::string& name : order) {
      const StepFigures& step = steps[name];
      std::printf("  %-62s %8.1f %+10.0f  %s\n", name.c_str(), Median(step.ms), Median(step.privateKb),
                  step.libraries.c_str());
    }
  } else {
    std::printf("\n(the start-up profiler could not run from %s)\n", shipped.c_str());
  }

  std::printf("\nPop-up latency, hotkey to fitted window shown (median of %d, after the first)\n", popups);
  std::printf("  10 quotes                            %8.1f ms\n", smallLatency);
  std::printf("  1,000,000 quotes (%5.1f MB of books)  %8.1f ms   %.2fx (goal <= 1.50x)\n",
              static_cast<double>(millionBytes) / 1048576.0, largeLatency,
              smallLatency > 0 ? largeLatency / smallLatency : 0);
  std::printf("(60 books: %.0f KB)\n", static_cast<double>(sixtyBytes) / 1024.0);
  std::printf("One book of one quote on one line (median of %d, after the first)\n", popups);
  for (size_t i = 0; i < lengthMs.size(); ++i)
    std::printf("  %-6s                               %8.1f ms   %.2fx the 100 B figure (goal <= 2x)\n",
                lengths[i].name, lengthMs[i], lengthMs[0] > 0 ? lengthMs[i] / lengthMs[0] : 0);
  const bool bookCountsOk = PrintBookCounts(bookCounts, popups);

  RemoveTree(sixty);
  RemoveTree(ten);
  RemoveTree(million);
  RemoveTree(floorFolder);
  RemoveTree(empty);
  RemoveTree(shipped);
  RemoveTree(portable);
  RemoveTree(sections);
  RemoveTree(keys);
  bool ok = smallLatency > 0 && largeLatency > 0 && bookCountsOk;
  for (double ms : lengthMs) ok = ok && ms > 0;
  return ok ? 0 : 1;
}
