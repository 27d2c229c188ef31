// Start-up, pop-up latency and resident size of the real program, measured from
// outside in one run:
//   runtime_bench <Orvane.exe> <tray_floor.exe> [start-up runs] [pop-ups per size]
// - start-up to tray-ready: process creation until its GUI thread first waits for
//   input (WaitForInputIdle) with the main window and tray icon made, for Orvane
//   with 60 books of 20,000 quotes in all, against a bare program that only adds
//   a tray icon (the floor);
// - pop-up latency: the pop-up hotkey sent until the quote window, fitted to its
//   quote, is visible, with 10 quotes and with 1,000,000 quotes loaded;
// - working set after the trim at the end of the start-up, against the floor's.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// Starts the program and waits until its GUI thread first waits for input; returns
// the milliseconds that took, or -1.
double StartAndWaitReady(TestProcess& process, const std::string& exe, const std::string& folder) {
  double t0 = NowMs();
  if (!process.Start("\"" + exe + "\"", folder)) return -1;
  return WaitForInputIdle(process.Handle(), 120000) == 0 ? NowMs() - t0 : -1;
}

// Sends the exit request to the program's main window; kills it if it does not end.
void Stop(TestProcess& process, const char* className) {
  if (!process.Handle()) return;
  if (HWND w = WindowOf(process.Pid(), className)) PostMessageA(w, WM_USER, 98, 99);
  process.WaitExit(30000);
  process.Kill();
}

double WorkingSetKb(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(process, &counters, sizeof(counters))) return -1;
  return static_cast<double>(counters.WorkingSetSize) / 1024.0;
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

// Median milliseconds from the hotkey to the visible quote window, or -1.
double PopUpLatency(const std::string& folder, int popups) {
  TestProcess program;
  double readyMs = StartAndWaitReady(program, folder + "Orvane.exe", folder);
  HWND form = readyMs >= 0 ? WindowOf(program.Pid(), "OrvaneForm") : nullptr;
  std::vector<double> samples;
  for (int i = 0; form && i < popups; ++i) {
    WaitIdle(form);
    double t0 = NowMs();
    PressShortcut(kPopupShortcut);
    if (!WaitVisible(form, true, 30000)) break;
    samples.push_back(NowMs() - t0);
    PressShortcut(kPopupShortcut);
    if (!WaitVisible(form, false, 30000)) break;
  }
  Stop(program, "OrvaneForm");
  return static_cast<int>(samples.size()) == popups ? Median(samples) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: runtime_bench <Orvane.exe> <tray_floor.exe> [runs] [pop-ups]\n");
    return 2;
  }
  std::string orvane = WindowsPath(argv[1]), floor = WindowsPath(argv[2]);
  int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  int popups = argc > 4 ? std::max(1, std::atoi(argv[4])) : 21;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string base = std::string(temp) + "orvane_bench_" + std::to_string(GetCurrentProcessId());
  std::string sixty = base + "_60\\", ten = base + "_10\\", million = base + "_1m\\";
  std::string floorFolder = base + "_floor\\", empty = base + "_0\\";
  CreateDirectoryA(floorFolder.c_str(), nullptr);

  std::printf("Preparing program folders...\n");
  long long sixtyBytes = MakeProgramFolder(sixty, orvane, 60, 20000);
  MakeProgramFolder(empty, orvane, 0, 0);
  MakeProgramFolder(ten, orvane, 1, 10);
  long long millionBytes = MakeProgramFolder(million, orvane, 10, 1000000);

  // Start-up, interleaved so both see the same machine; the first pair warms the caches.
  std::vector<double> floorMs, orvaneMs, emptyMs, floorKb, orvaneKb;
  for (int run = 0; run <= runs; ++run) {
    TestProcess f, o, e;
    double floorReady = StartAndWaitReady(f, floor, floorFolder);
    double fKb = WorkingSetKb(f.Handle());
    Stop(f, "OrvaneTrayFloor");
    double orvaneReady = StartAndWaitReady(o, sixty + "Orvane.exe", sixty);
    bool ready = orvaneReady >= 0 && WindowOf(o.Pid(), "OrvaneForm");
    double oKb = WorkingSetKb(o.Handle());
    Stop(o, "OrvaneForm");
    double emptyReady = StartAndWaitReady(e, empty + "Orvane.exe", empty);
    Stop(e, "OrvaneForm");
    if (run == 0) continue;
    emptyMs.push_back(emptyReady);
    if (floorReady < 0 || !ready) {
      std::fprintf(stderr, "a program did not become ready\n");
      return 1;
    }
    floorMs.push_back(floorReady);
    orvaneMs.push_back(orvaneReady);
    floorKb.push_back(fKb);
    orvaneKb.push_back(oKb);
  }

  double smallLatency = PopUpLatency(ten, popups);
  double largeLatency = PopUpLatency(million, popups);

  double fMs = Median(floorMs), oMs = Median(orvaneMs);
  double fKb = Median(floorKb), oKb = Median(orvaneKb);
  double bookKb = static_cast<double>(sixtyBytes) / 1024.0;
  std::printf("\nStart-up to tray-ready (median of %d runs)\n", runs);
  std::printf("  bare tray program (floor)            %8.1f ms\n", fMs);
  std::printf("  Orvane, no books                     %8.1f ms\n", Median(emptyMs));
  std::printf("  Orvane, 60 books, 20,000 quotes      %8.1f ms   %.2fx the floor (goal <= 1.50x)\n",
              oMs, fMs > 0 ? oMs / fMs : 0);
  std::printf("Pop-up latency, hotkey to fitted window shown (median of %d)\n", popups);
  std::printf("  10 quotes                            %8.1f ms\n", smallLatency);
  std::printf("  1,000,000 quotes (%5.1f MB of books)  %8.1f ms   %.2fx (goal <= 1.50x)\n",
              static_cast<double>(millionBytes) / 1048576.0, largeLatency,
              smallLatency > 0 ? largeLatency / smallLatency : 0);
  std::printf("Working set after the start-up's trim (median)\n");
  std::printf("  bare tray program (floor)            %8.0f KB\n", fKb);
  std::printf("  Orvane, 60 books (%.0f KB of books)   %8.0f KB   goal <= 1.5 x floor + books = %.0f KB\n",
              bookKb, oKb, 1.5 * fKb + bookKb);

  RemoveTree(sixty);
  RemoveTree(ten);
  RemoveTree(million);
  RemoveTree(floorFolder);
  RemoveTree(empty);
  bool ok = smallLatency > 0 && largeLatency > 0;
  return ok ? 0 : 1;
}
