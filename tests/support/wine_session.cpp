// Holds a test run's Wine session open (scripts/wine-fixture.sh starts it with its
// output going to a log). Under Wine the first program of a prefix starts the
// prefix's background programs (services, devices, RPC), and the first one that
// asks for the desktop starts the desktop's program; each inherits the output of
// the program that started it, and CTest waits for a test until every holder of
// its output has closed it. Started first, this program makes them inherit the
// log instead. It then only waits: Wine closes the desktop (and its program) a
// second after the last program on it ends, so that the next test would start it
// again; while this program lives, it stays. The fixture ends it.
//   wine_session.exe READY-FILE   creates READY-FILE once the desktop is there
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // Wine starts the desktop's program when one is first asked for, and returns
  // once it is up.
  if (GetDesktopWindow() == nullptr) return 1;
  HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  Sleep(INFINITE);
  return 0;
}
