// The few file-system calls of the books code that need the Windows API.
// BookPlatform_win.cpp makes them for the program; BookPlatform_posix.cpp gives
// the export's two calls a POSIX side for the native sanitizer build (fuzz/).
#pragma once

#include <functional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace books {

#ifdef _WIN32
// Last-write time of the file; a zero FILETIME when it cannot be read.
FILETIME FileWriteTime(const std::string& path);
// True when the path names an existing file (not a folder); always asks the disk.
bool IsExistingFile(const std::string& path);
// Calls `visit` for every name the folder listing of `pattern` returns, in the
// file system's order. A listing that fails visits nothing.
void ListFolder(const std::string& pattern,
                const std::function<void(const WIN32_FIND_DATAA&)>& visit);
#endif

// Creates a new, empty, uniquely named file in the folder of `target`.
bool CreateTempFileBeside(const std::string& target, std::string& tempPath);
// Moves `source` over `target`, replacing it in one step; a read-only target stays.
bool ReplaceFileWith(const std::string& source, const std::string& target);

}  // namespace books
