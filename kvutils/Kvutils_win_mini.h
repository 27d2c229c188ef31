// Trailing separators, the program's own folder, the ANSI form of wide names, and
// the identity of a file whatever path leads to it.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

// Appends a backslash unless the path is empty or already ends in '\' or '/'.
void KV_AddTrailingSlash(std::string& path);

#ifdef _WIN32
// The program's folder (plus `subFolder` when given), ending in a backslash. When
// the program's path has characters outside the ANSI code page, its short (8.3)
// form is used.
std::string KV_GetExeDirectory(const char* subFolder = nullptr);
// The program's full file name, in the same ANSI form.
std::string KV_GetExeFileName();
// False when the program's path has no ANSI form, not even a short one: the
// folder KV_GetExeDirectory gives then holds '?' for those characters and leads
// nowhere.
bool KV_ExeDirectoryUsable();

// The text in the ANSI code page. False when a character has no ANSI form (a
// best-fit look-alike does not count: it names another file); `ansi` then holds
// '?' for it, fit for a message but not for opening.
bool KV_ToAnsiExact(const std::wstring& text, std::string& ansi);
// ANSI text in wide characters, for the system's wide functions.
std::wstring KV_WideFromAnsi(const std::string& text);
// The ANSI form of a path: the path itself when it has one; else each name in it
// that the code page cannot hold is replaced by its short (8.3) name, so that name
// must exist (what follows it need not). False when a name has neither form;
// `ansi` is then as KV_ToAnsiExact left it, with '?' for those characters.
bool KV_AnsiPathOf(const std::wstring& path, std::string& ansi);
// Seam for tests: sees the record of every short name KV_AnsiPathOf asks for (a
// test blanks it, as a volume without 8.3 names gives it). Null: none.
void KV_SetShortNameHook(void (*hook)(WIN32_FIND_DATAW&));

// The text with its %NAME% environment variables expanded as the system expands them
// (an unknown one stays as written); the text itself when it cannot be.
std::string KV_ExpandEnvironmentVariables(const std::string& text);

// What makes a file or folder the same one whatever path leads to it (a short
// name, a junction or a symbolic link included): its volume and its file index there.
struct KV_FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const KV_FileIdentity& other) const {
    return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
  }
  bool operator<(const KV_FileIdentity& other) const {
    if (volume != other.volume) return volume < other.volume;
    if (indexHigh != other.indexHigh) return indexHigh < other.indexHigh;
    return indexLow < other.indexLow;
  }
};
// False when the file or folder cannot be opened or its identity read.
bool KV_GetFileIdentity(const std::string& path, KV_FileIdentity& identity);

// Seams for tests: the program's full file name. Null restores the system's
// (GetModuleFileNameW, in its ANSI form). An ANSI name set here counts as usable.
using KV_ModuleFileNameQuery = std::string (*)();
void KV_SetModuleFileNameQuery(KV_ModuleFileNameQuery query);
using KV_WideModuleFileNameQuery = std::wstring (*)();
void KV_SetWideModuleFileNameQuery(KV_WideModuleFileNameQuery query);
#endif
