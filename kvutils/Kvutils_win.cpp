// Folders, copying, deleting and file times (Win32).
#include "kvutils/Kvutils_win.h"

#include "kvutils/Kvutils_mini.h"

// A FILETIME counts 100-nanosecond ticks from 1601, so each second adds 10,000,000 ticks and the
// constant moves 1970 onto that count. Example: seconds 0 gives exactly the constant, split into
// its low and high 32 bits.
void KV_UnixTimeToFileTime(int seconds, FILETIME* fileTime) {
  if (fileTime == nullptr) return;
  const long long ticks = static_cast<long long>(seconds) * 10000000LL + 116444736000000000LL;
  fileTime->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFLL);
  fileTime->dwHighDateTime = static_cast<DWORD>(static_cast<unsigned long long>(ticks) >> 32);
}

bool KV_FolderExists(const char* path) {
  // A UNC path is rejected before GetFileAttributesA runs, so a share is never touched.
  if (path == nullptr || KV_IsUncPath(path)) return false;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A leading "\\" is kept as it stands, and the rest is built one name at a time, each ending in a
// backslash. Example: "C:\a\\b" tries "C:\", "C:\a\" and "C:\a\b\". The empty name from the
// doubled separator is skipped.
bool KV_CreateDirectories(const std::string& path) {
  std::string rest = path;
  std::string built;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    rest = path.substr(2);
    built = "\\\\";
  }
  std::string component;
  while (!rest.empty()) {
    KV_SplitFirstField(rest, component, '\\');
    if (component.empty()) continue;
    built += component + "\\";
    if (KV_FolderExists(built.c_str())) continue;
    if (!CreateDirectoryA(built.c_str(), nullptr)) {
      // Someone else may have made it in the meantime.
      if (GetLastError() != ERROR_ALREADY_EXISTS || !KV_FolderExists(built.c_str())) return false;
    }
  }
  return true;
}

bool KV_CopyFile(const std::string& source, const std::string& destination) {
  return CopyFileA(source.c_str(), destination.c_str(), FALSE) != 0;
}

bool KV_DeleteFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool KV_ReplaceFile(const std::string& source, const std::string& target) {
  DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
  return MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

HANDLE KV_OpenFileForAttributes(const char* path, bool forWriting) {
  return CreateFileA(path, forWriting ? FILE_WRITE_ATTRIBUTES : FILE_READ_ATTRIBUTES,
                     forWriting ? FILE_SHARE_WRITE : FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The caller's array is written only on success, so a failed read leaves it unchanged.
bool KV_GetFileTimes(const char* path, FILETIME times[3]) {
  if (path == nullptr || times == nullptr) return false;
  HANDLE file = KV_OpenFileForAttributes(path, false);
  if (file == nullptr || file == INVALID_HANDLE_VALUE) return false;
  FILETIME read[3];
  const bool ok = GetFileTime(file, &read[0], &read[1], &read[2]) != 0;
  CloseHandle(file);
  if (ok) {
    for (int i = 0; i < 3; ++i) times[i] = read[i];
  }
  return ok;
}

FARPROC KV_SystemProc(const char* dll, const char* name) {
  char folder[MAX_PATH];
  const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  // A result of MAX_PATH or more means the folder name did not fit, and no load is attempted.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  // The full system-folder path makes LoadLibraryA skip its search order.
  HMODULE module = LoadLibraryA((std::string(folder, n) + "\\" + dll).c_str());
  return module ? GetProcAddress(module, name) : nullptr;
}
