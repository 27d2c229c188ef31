// File existence, reading a file that others may delete, and the full-screen
// test (Win32).
#include "kvutils/Kvutils_mini.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <vector>

bool KV_FileExists(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  // Network and drive-less paths are never probed (a slow or absent share
  // must not stall the caller): they count as present.
  if (KV_ShouldSkipFileCheck(path)) return true;
  return KV_FileExistsOnDisk(path);
}

bool KV_FileExistsOnDisk(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::FILE* KV_OpenForReading(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  // From here on the descriptor, then the stream, owns the handle.
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (descriptor == -1) {
    CloseHandle(file);
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, "rb");
  if (stream == nullptr) _close(descriptor);
  return stream;
}

bool KV_GetMonitorRect(HWND window, RECT& rect) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  rect = info.rcMonitor;  // all zero when the query failed
  return true;
}

namespace {

HWND SystemForeground() { return GetForegroundWindow(); }
HWND SystemDesktop() { return GetDesktopWindow(); }
HWND SystemShell() { return GetShellWindow(); }

const KV_WindowQueries kSystemQueries = {SystemForeground, SystemDesktop, SystemShell};
const KV_WindowQueries* g_queries = &kSystemQueries;

}  // namespace

void KV_SetWindowQueries(const KV_WindowQueries* queries) {
  g_queries = queries != nullptr ? queries : &kSystemQueries;
}

bool KV_IsFullScreenAppActive(HWND window) {
  if (window == nullptr) window = g_queries->foreground();
  if (window == nullptr) return false;
  if (window == g_queries->desktop()) return false;

  // The desktop shell's own window in front.
  int length = GetWindowTextLengthA(window) + 1;
  if (length > 254) length = 254;
  if (length < 1) length = 1;
  std::vector<char> title(static_cast<size_t>(length) + 1, '\0');
  int read = GetWindowTextA(window, title.data(), length);
  title[read > 0 && read <= length ? static_cast<size_t>(read) : 0] = '\0';
  if (std::string(title.data()) == "Program Manager") return false;

  if (window == g_queries->shell()) return false;

  RECT monitor;
  KV_GetMonitorRect(window, monitor);
  RECT own;
  if (!GetWindowRect(window, &own)) return false;
  const LONG monitorWidth = monitor.right - monitor.left;
  const LONG monitorHeight = monitor.bottom - monitor.top;
  return own.right - own.left >= monitorWidth - 1 && own.bottom - own.top >= monitorHeight - 1 &&
         monitorHeight > 10 && monitorWidth > 10;
}
