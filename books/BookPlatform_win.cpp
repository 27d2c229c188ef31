#include "books/BookPlatform.h"

#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_win_mini.h"

namespace books {

FILETIME FileWriteTime(const std::string& path) {
  // Asked of the folder entry, without opening the file: the change pass asks this
  // of every enabled book before each quote.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return FILETIME{};
  return data.ftLastWriteTime;
}

namespace {
void (*g_listingHook)(WIN32_FIND_DATAW&) = nullptr;

// The ending ".ext" that a last pattern component "*.ext" (no wildcard after the
// dot) asks of a name; empty for any other pattern.
std::wstring PatternEnding(const std::wstring& pattern) {
  const size_t cut = pattern.find_last_of(L"\\/:");
  const std::wstring last = pattern.substr(cut == std::wstring::npos ? 0 : cut + 1);
  if (last.size() < 3 || last.compare(0, 2, L"*.") != 0) return std::wstring();
  if (last.find_first_of(L"*?<>\"", 1) != std::wstring::npos) return std::wstring();
  return last.substr(1);
}

wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EndsWithIgnoringCase(const wchar_t* name, const std::wstring& ending) {
  const size_t length = wcslen(name);
  if (length < ending.size()) return false;
  const wchar_t* tail = name + (length - ending.size());
  for (size_t i = 0; i < ending.size(); ++i) {
    if (FoldAscii(tail[i]) != FoldAscii(ending[i])) return false;
  }
  return true;
}
}  // namespace

void SetListingHook(void (*hook)(WIN32_FIND_DATAW&)) { g_listingHook = hook; }

bool AnsiFindData(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA& ansi, std::string& name) {
  ansi = WIN32_FIND_DATAA{};
  ansi.dwFileAttributes = wide.dwFileAttributes;
  ansi.ftCreationTime = wide.ftCreationTime;
  ansi.ftLastAccessTime = wide.ftLastAccessTime;
  ansi.ftLastWriteTime = wide.ftLastWriteTime;
  ansi.nFileSizeHigh = wide.nFileSizeHigh;
  ansi.nFileSizeLow = wide.nFileSizeLow;
  ansi.dwReserved0 = wide.dwReserved0;
  ansi.dwReserved1 = wide.dwReserved1;
  std::string shortName;
  const bool shortUsable = KV_ToAnsiExact(wide.cAlternateFileName, shortName) &&
                           shortName.size() < sizeof ansi.cAlternateFileName;
  if (shortUsable) shortName.copy(ansi.cAlternateFileName, shortName.size());
  // A long name in a double-byte code page may not fit the ANSI record either.
  if (!KV_ToAnsiExact(wide.cFileName, name) || name.size() >= sizeof ansi.cFileName) {
    if (!shortUsable || shortName.empty()) return false;
    name = shortName;
  }
  name.copy(ansi.cFileName, name.size());
  return true;
}

void ListFolder(const std::string& pattern,
                const std::function<void(const WIN32_FIND_DATAA&)>& visit,
                const std::function<void(const std::string& name, DWORD attributes)>& unusable) {
  // Listed through the wide API: the ANSI one gives '?' or a look-alike for a
  // character outside the code page, a name that opens nothing.
  const std::wstring widePattern = KV_WideFromAnsi(pattern);
  if (widePattern.empty()) return;
  // "*.txt" also matches the short (8.3) name of "Tilde.txt~" or "Extra.txtx", on
  // Windows volumes that keep short names and under Wine: the long name must end so.
  const std::wstring ending = PatternEnding(widePattern);
  WIN32_FIND_DATAW wide;
  HANDLE find = FindFirstFileW(widePattern.c_str(), &wide);
  if (find == INVALID_HANDLE_VALUE) return;
  struct Closer {
    HANDLE handle;
    ~Closer() { FindClose(handle); }
  } closer{find};
  WIN32_FIND_DATAA data;
  std::string name;
  do {
    if (g_listingHook != nullptr) g_listingHook(wide);
    if (!ending.empty() && !EndsWithIgnoringCase(wide.cFileName, ending)) continue;
    if (AnsiFindData(wide, data, name)) {
      visit(data);
    } else if (unusable) {
      unusable(name, wide.dwFileAttributes);
    }
  } while (FindNextFileW(find, &wide));
}

bool CreateTempFileBeside(const std::string& target, std::string& tempPath) {
  size_t cut = target.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? "." : target.substr(0, cut == 0 ? 1 : cut);
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  char name[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "orv", 0, name) == 0) return false;
  tempPath = name;
  return true;
}

bool ReplaceFileWith(const std::string& source, const std::string& target) {
  return KV_ReplaceFile(source, target);
}

}  // namespace books
