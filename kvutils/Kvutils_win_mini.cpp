// The program's own folder and the ANSI form of wide names (Win32).
#include "kvutils/Kvutils_win_mini.h"

#include <windows.h>

#include <vector>

namespace {

std::wstring SystemWideModuleFileName() {
  // Grow the buffer until the whole name fits: a cut name would be a wrong folder.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    if (buffer.size() >= 32768 * 2) return std::wstring();
    buffer.resize(buffer.size() * 2);
  }
}

KV_WideModuleFileNameQuery g_wideModuleFileName = SystemWideModuleFileName;

std::string SystemModuleFileName() {
  std::string ansi;
  KV_AnsiPathOf(g_wideModuleFileName(), ansi);
  return ansi;
}

KV_ModuleFileNameQuery g_moduleFileName = SystemModuleFileName;

}  // namespace

std::wstring KV_WideFromAnsi(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, &wide[0], n);
  return wide;
}

bool KV_ToAnsiExact(const std::wstring& text, std::string& ansi) {
  ansi.clear();
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  // A UTF-8 code page holds every character; it takes neither the best-fit flag
  // nor the default-character report, only the refusal of broken surrogates.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* report = utf8 ? nullptr : &usedDefault;
  const int bytes = WideCharToMultiByte(CP_ACP, flags, text.data(), length, nullptr, 0, nullptr, report);
  if (bytes <= 0) {
    // Broken text: the plain conversion, for a message only.
    const int lossy = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (lossy > 0) {
      ansi.resize(static_cast<size_t>(lossy));
      WideCharToMultiByte(CP_ACP, 0, text.data(), length, &ansi[0], lossy, nullptr, nullptr);
    }
    return false;
  }
  ansi.resize(static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_ACP, flags, text.data(), length, &ansi[0], bytes, nullptr, report);
  return !usedDefault;
}

namespace {
void (*g_shortNameHook)(WIN32_FIND_DATAW&) = nullptr;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Where the components of a path begin: after "C:\", "\\server\share\" or a
// leading separator (the root is kept as it stands).
size_t RootLength(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t at = 2;
    for (int part = 0; part < 2 && at < path.size(); ++part) {
      while (at < path.size() && !IsSeparator(path[at])) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}
}  // namespace

void KV_SetShortNameHook(void (*hook)(WIN32_FIND_DATAW&)) { g_shortNameHook = hook; }

bool KV_AnsiPathOf(const std::wstring& path, std::string& ansi) {
  if (KV_ToAnsiExact(path, ansi)) return true;
  const size_t root = RootLength(path);
  std::string built;
  if (!KV_ToAnsiExact(path.substr(0, root), built)) return false;
  for (size_t at = root; at < path.size();) {
    size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::wstring name = path.substr(at, end - at);
    std::string part;
    if (!KV_ToAnsiExact(name, part)) {
      // A name the code page cannot hold: the file system's short name of it (a
      // wildcard would find another file's).
      if (name.find_first_of(L"*?") != std::wstring::npos) return false;
      WIN32_FIND_DATAW found;
      HANDLE find = FindFirstFileW(path.substr(0, end).c_str(), &found);
      if (find == INVALID_HANDLE_VALUE) return false;
      FindClose(find);
      if (g_shortNameHook != nullptr) g_shortNameHook(found);
      if (found.cAlternateFileName[0] == L'\0' || !KV_ToAnsiExact(found.cAlternateFileName, part)) {
        return false;
      }
    }
    built += part;
    if (end < path.size()) built += static_cast<char>(path[end]);
    at = end + 1;
  }
  ansi = built;
  return true;
}

bool KV_GetFileIdentity(const std::string& path, KV_FileIdentity& identity) {
  // Opening follows a link to its target; attribute access is enough, and backup
  // semantics let a folder be opened as well as a file.
  HANDLE handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(handle, &info) != FALSE;
  CloseHandle(handle);
  if (!ok) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.indexHigh = info.nFileIndexHigh;
  identity.indexLow = info.nFileIndexLow;
  return true;
}

void KV_SetModuleFileNameQuery(KV_ModuleFileNameQuery query) {
  g_moduleFileName = query != nullptr ? query : SystemModuleFileName;
}

void KV_SetWideModuleFileNameQuery(KV_WideModuleFileNameQuery query) {
  g_wideModuleFileName = query != nullptr ? query : SystemWideModuleFileName;
}

std::string KV_GetExeFileName() { return g_moduleFileName(); }

std::string KV_GetExeDirectory(const char* subFolder) {
  std::string folder = g_moduleFileName();
  size_t cut = folder.rfind('\\');
  if (cut != std::string::npos) folder.resize(cut);
  if (subFolder != nullptr && subFolder[0] != '\0') {
    folder += '\\';
    folder += subFolder;
  }
  KV_AddTrailingSlash(folder);
  return folder;
}

bool KV_ExeDirectoryUsable() {
  if (g_moduleFileName != SystemModuleFileName) return true;
  std::string ansi;
  return KV_AnsiPathOf(g_wideModuleFileName(), ansi);
}

std::string KV_ExpandEnvironmentVariables(const std::string& text) {
  if (text.find('%') == std::string::npos) return text;
  // Sized from what the system reports: an expansion is never cut short.
  std::vector<char> buffer(4095, '\0');
  DWORD needed = ExpandEnvironmentStringsA(text.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  if (needed > buffer.size()) {
    buffer.assign(static_cast<size_t>(needed) + 1, '\0');
    needed = ExpandEnvironmentStringsA(text.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  }
  if (needed == 0 || needed > buffer.size()) return text;
  buffer.back() = '\0';
  return buffer.data();
}
