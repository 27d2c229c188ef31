// The Windows side of the book tests' file helpers.
#include "BookTestFiles.h"

#include <windows.h>

// Needs only attribute access and shares reading and writing, so handles already open on the file
// don't block it.
bool SetWriteTime(const std::string& path, unsigned long long ticks) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME time;
  // Splits ticks into FILETIME's low and high halves.
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  BOOL ok = SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return ok != 0;
}
