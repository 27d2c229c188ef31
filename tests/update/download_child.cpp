// Downloads the address on its command line as the update check does, holds the
// copy open as a caller that reads its tags, and then ends as its second word
// says: "wait" (until it is ended from outside) or "exit" (ExitProcess, which
// runs no destructor of the program's own). Used by the download tests.
#include <windows.h>

#include <cstdio>
#include <string>

#include "kvutils/Kvutils_mini.h"
#include "update/Zezariv_ezudevaduda.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const std::string words = commandLine;
  const size_t blank = words.find(' ');
  if (blank == std::string::npos) return 2;
  const std::string address = words.substr(0, blank);
  const std::string end = words.substr(blank + 1);
  std::string final, message, local;
  if (KV_DownloadVersionFile("Orvane", address, &final, &message, &local) != 1) return 1;
  std::FILE* reading = KV_OpenForReading(local);
  if (reading == nullptr) return 1;
  if (end == "exit") ExitProcess(0);
  Sleep(INFINITE);
  return 0;
}
