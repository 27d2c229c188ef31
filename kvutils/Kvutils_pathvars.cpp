// Path variables: environment variables, special-folder tokens and the
// program tokens %APPDIR% / %APPDRIVE% (Win32).
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win_mini.h"

namespace {

// Resolves the folder number to a shell item list and then to a file-system path. The item list is
// freed whether or not that works. A folder the shell gives without a file-system path makes
// SHGetPathFromIDListW fail, and an empty string comes back.
std::wstring WideShellFolderPath(int csidl) {
  PIDLIST_ABSOLUTE items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) || items == nullptr) {
    return std::wstring();
  }
  wchar_t path[MAX_PATH + 1] = {};
  const BOOL ok = SHGetPathFromIDListW(items, path);
  CoTaskMemFree(items);
  path[MAX_PATH] = L'\0';
  return ok ? std::wstring(path) : std::wstring();
}

// This is the seam that KV_SetWideSpecialFolderLookup swaps; ShellFolderPath reaches the wide
// lookup only through it.
KV_WideSpecialFolderLookup g_wideFolderLookup = WideShellFolderPath;

// Asked wide, so a profile named outside the code page gives its short name
// rather than '?'; a folder with neither form counts as one without a path.
std::string ShellFolderPath(int csidl) {
  std::string ansi;
  return KV_AnsiPathOf(g_wideFolderLookup(csidl), ansi) ? ansi : std::string();
}

// KV_GetSpecialFolderPath calls this. Replacing it with KV_SetSpecialFolderLookup also bypasses
// the wide lookup, since only the default ShellFolderPath calls that.
KV_SpecialFolderLookup g_folderLookup = ShellFolderPath;

struct FolderRow {
  const char* token;
  int csidl;          // -1: the environment variable named by the token
  int fallbackCsidl;  // -1: none
};

// KV_LaunchFileReplace_Folders walks these rows in this order. The first two rows take the
// environment variable of the same name, and the rest take the shell folder. For the last three,
// the fallback folder is used when their own folder gives an empty path.
const FolderRow kFolderRows[] = {
    {"%SystemRoot%", -1, -1},
    {"%WinDir%", -1, -1},
    {"%SystemDirectory%", CSIDL_SYSTEM, -1},
    {"%MyDocuments%", CSIDL_PERSONAL, -1},
    {"%MyPictures%", CSIDL_MYPICTURES, -1},
    {"%ProgramFiles%", CSIDL_PROGRAM_FILES, -1},
    {"%ProgramFilesX86%", CSIDL_PROGRAM_FILESX86, -1},
    {"%StartMenu%", CSIDL_STARTMENU, -1},
    {"%Favorites%", CSIDL_FAVORITES, -1},
    {"%MYDOCUMENTS%", CSIDL_PERSONAL, -1},
    {"%MYPICTURES%", CSIDL_MYPICTURES, -1},
    {"%APPDATA%", CSIDL_APPDATA, CSIDL_PERSONAL},
    {"%PROFILE%", CSIDL_PROFILE, CSIDL_PERSONAL},
    {"%COMMONAPPDATA%", CSIDL_COMMON_APPDATA, CSIDL_PERSONAL},
    {"%Drives%", CSIDL_DRIVES, -1},
};

}  // namespace

// Null restores the shell lookup, so a test can undo its seam.
void KV_SetSpecialFolderLookup(KV_SpecialFolderLookup lookup) {
  g_folderLookup = lookup != nullptr ? lookup : ShellFolderPath;
}

void KV_SetWideSpecialFolderLookup(KV_WideSpecialFolderLookup lookup) {
  g_wideFolderLookup = lookup != nullptr ? lookup : WideShellFolderPath;
}

// The suffix is appended even to an empty path, so a failed lookup returns the suffix alone.
std::string KV_GetSpecialFolderPath(int csidl, const std::string& suffix) {
  return g_folderLookup(csidl) + suffix;
}

// The name is the token without its first and last character: "%WinDir%" gives "WinDir". The
// function returns true whenever the token occurs, and an unset variable replaces it with an empty
// string.
bool KV_ReplaceEnvVarToken(std::string& text, const std::string& token) {
  if (token.empty() || text.find(token) == std::string::npos) return false;
  if (token.size() < 3 || token.size() > 2023) return false;
  const std::string name = token.substr(1, token.size() - 2);
  std::string value;
  // Sized from what the system reports, so a long value is never cut.
  std::vector<char> buffer(2023, '\0');
  // GetEnvironmentVariableA returns the size needed, terminator included, when the value does not
  // fit. So a length at least the buffer size means one retry with exactly that room.
  DWORD length = GetEnvironmentVariableA(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length >= buffer.size()) {
    buffer.assign(static_cast<size_t>(length) + 1, '\0');
    length = GetEnvironmentVariableA(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  }
  // A length still not below the buffer size means the variable grew between the two calls, and
  // the value is then left empty.
  if (length > 0 && length < buffer.size()) value.assign(buffer.data(), length);
  KV_ReplaceAll(text, token, value, false);
  return true;
}

// The token is replaced even when both lookups give an empty path. True means only that the token
// was found.
bool KV_ReplaceSpecialFolderToken(std::string& text, const std::string& token, int csidl,
                                  int fallbackCsidl) {
  if (token.empty() || text.find(token) == std::string::npos) return false;
  std::string path = KV_GetSpecialFolderPath(csidl, std::string());
  if (path.empty() && fallbackCsidl != -1) path = KV_GetSpecialFolderPath(fallbackCsidl, std::string());
  KV_ReplaceAll(text, token, path, false);
  return true;
}

// Example: with the exe folder "C:\Tools\", %APPDIR% becomes the folder without its trailing
// separator and %APPDRIVE% becomes "C:\". A folder lacking "X:" at the start gives an empty drive,
// which stops the loop.
bool KV_LaunchFileReplace_Specials(std::string& text) {
  if (text.find('%') == std::string::npos) return false;
  const std::string exeFolder = KV_GetExeDirectory(nullptr);
  std::string appDir = exeFolder;
  KV_RemoveTrailingSlash(appDir);
  const std::string appDrive =
      exeFolder.size() >= 4 && exeFolder[1] == ':' ? exeFolder.substr(0, 3) : std::string();

  int count = 0;
  for (;;) {
    // Only the first percent pair of the whole text is looked at.
    const size_t first = text.find('%');
    if (first == std::string::npos) break;
    const size_t second = text.find('%', first + 1);
    if (second == std::string::npos) break;
    const std::string candidate = text.substr(first, second - first + 1);
    const std::string* value = nullptr;
    if (candidate == "%APPDIR%") value = &appDir;
    else if (candidate == "%APPDRIVE%") value = &appDrive;
    // An unknown pair, or an empty value, ends all substitution, so any later %APPDIR% stays as
    // written.
    if (value == nullptr || value->empty()) break;
    // The text is rebuilt around the value, and the next pass searches again from its start.
    text = text.substr(0, first) + *value + text.substr(second + 1);
    if (++count >= 26) break;  // a value holding its own token would loop forever
  }
  return count > 0;
}

// Every row runs even after a hit, because the results are OR-ed. The program tokens go last.
bool KV_LaunchFileReplace_Folders(std::string& text) {
  if (text.find('%') == std::string::npos) return false;
  bool replaced = false;
  for (const FolderRow& row : kFolderRows) {
    if (row.csidl == -1) {
      replaced |= KV_ReplaceEnvVarToken(text, row.token);
    } else {
      replaced |= KV_ReplaceSpecialFolderToken(text, row.token, row.csidl, row.fallbackCsidl);
    }
  }
  replaced |= KV_LaunchFileReplace_Specials(text);
  return replaced;
}

// Text without '%' is returned without any system call. The system expansion runs first and leaves
// unknown names as written, so the folder and program tokens are still present for
// KV_LaunchFileReplace_Folders.
std::string KV_LaunchFileReplaceEnvVars(const char* text) {
  if (text == nullptr) return std::string();
  if (std::strchr(text, '%') == nullptr) return text;
  std::string result = KV_ExpandEnvironmentVariables(text);
  KV_LaunchFileReplace_Folders(result);
  return result;
}
