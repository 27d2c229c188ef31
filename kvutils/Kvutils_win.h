// Size texts, random numbers and the Win32 file operations.
#pragma once

#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

// "1023b", "1.50kb", "1.00mb", "2.00gb"; ">2gb" for a negative count.
// With `inParentheses`: " (1.50kb)".
std::string KV_ByteCountText(double byteCount, bool inParentheses);
// KV_ByteCountText of the file's size; "0b" when the file cannot be opened.
std::string KV_FileSizeText(const std::string& path);
// 32 random bits from rand(), seeded with the time on first use.
std::uint32_t KV_Random32();

#ifdef _WIN32
// Seconds since 1970 as a FILETIME.
void KV_UnixTimeToFileTime(int seconds, FILETIME* fileTime);

// True for an existing folder; network paths are never probed and count as missing.
bool KV_FolderExists(const char* path);
// Creates every missing folder of the backslash-separated path.
bool KV_CreateDirectories(const std::string& path);
// Copies, overwriting an existing destination.
bool KV_CopyFile(const std::string& source, const std::string& destination);
bool KV_DeleteFile(const std::string& path);
// Moves `source` over `target` in one step. A read-only target is refused (last error
// ERROR_ACCESS_DENIED) and stays as it was, as Windows refuses it: Wine would replace it.
bool KV_ReplaceFile(const std::string& source, const std::string& target);
// Creation, last-access and last-write time, in that order.
bool KV_GetFileTimes(const char* path, FILETIME times[3]);
// An attribute-only handle on an existing file (caller closes it), or INVALID_HANDLE_VALUE.
HANDLE KV_OpenFileForAttributes(const char* path, bool forWriting);

// A function of the DLL of that name in the system folder (never one beside the
// program), loaded on this first use, or null: the DLL is not brought in at start-up.
FARPROC KV_SystemProc(const char* dll, const char* name);
// KV_SystemProc as the function's own pointer type, through the generic function
// pointer type, which converts to any other.
template <class Fn>
Fn KV_SystemFn(const char* dll, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(KV_SystemProc(dll, name)));
}
#endif
