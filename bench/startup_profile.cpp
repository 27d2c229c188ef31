// The program's own start-up, step by step: runs the real entry sequence in this
// process (it is Orvane with a profiler attached) and records, at the end of each
// step, the time, the private bytes and the libraries that the step loaded. Once
// the message loop is reached it asks itself to exit, as another program would.
//   startup_profile <result file>
// Placed in a program folder (it reads the books and settings beside itself, like
// Orvane.exe); bench/runtime_bench.cpp runs it and prints the medians.
#include <windows.h>
#include <psapi.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/MainFormUnit.h"
#include "app/StartUpTrace.h"

namespace {

struct Mark {
  std::string step;
  double ms;
  double privateKb;
  std::string libraries;  // loaded during the step, comma-separated
};

std::vector<Mark> g_marks;
std::set<std::string> g_libraries;
double g_last = 0;

double NowMs() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double PrivateKb() {
  // Under Wine the pagefile figure is the process's private memory.
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return static_cast<double>(counters.PagefileUsage) / 1024.0;
}

std::string NewLibraries() {
  HMODULE modules[1024];
  DWORD needed = 0;
  EnumProcessModules(GetCurrentProcess(), modules, sizeof(modules), &needed);
  std::string added;
  for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
    char name[MAX_PATH] = "";
    GetModuleBaseNameA(GetCurrentProcess(), modules[i], name, MAX_PATH);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (g_libraries.insert(lower).second) added += (added.empty() ? "" : ",") + lower;
  }
  return added;
}

void Record(const char* step) {
  // What the recording itself costs is left out of the next step.
  const double now = NowMs();
  Mark mark{step, now - g_last, PrivateKb(), NewLibraries()};
  g_marks.push_back(mark);
  if (std::string(step) == "message loop" && MainForm) PostMessageA(MainForm->Handle(), WM_USER, 98, 99);
  g_last = NowMs();
}

// Milliseconds from the process's creation to now.
double SinceProcessStartMs() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER a, b;
  a.LowPart = created.dwLowDateTime;
  a.HighPart = created.dwHighDateTime;
  b.LowPart = now.dwLowDateTime;
  b.HighPart = now.dwHighDateTime;
  return static_cast<double>(b.QuadPart - a.QuadPart) / 10000.0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  g_last = NowMs();
  const double startMs = SinceProcessStartMs();
  g_marks.push_back({"process start to the entry point (Wine, imports)", startMs, PrivateKb(), ""});
  NewLibraries();
  g_marks.back().libraries = "(" + std::to_string(g_libraries.size()) + " libraries)";
  g_last = NowMs();
  StartUpStepDone = Record;
  RunProgram();
  const double exitMs = NowMs() - g_last;
  FILE* out = std::fopen(commandLine, "w");
  if (!out) return 1;
  for (const Mark& m : g_marks) std::fprintf(out, "%s\t%.3f\t%.0f\t%s\n", m.step.c_str(), m.ms, m.privateKb, m.libraries.c_str());
  std::fprintf(out, "exit\t%.3f\t%.0f\t\n", exitMs, PrivateKb());
  std::fclose(out);
  return 0;
}
