// The few file-system calls of the books code that need the Windows API; the
// rest of the books code is plain C++ and C stdio. The first two build on any
// platform given an implementation; the others use Win32 types.
#pragma once

#include <functional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace books {

// Creates a new, empty, uniquely named file in the folder of `target`.
bool CreateTempFileBeside(const std::string& target, std::string& tempPath);
// Moves `source` over `target`, replacing it in one step; a read-only target stays.
bool ReplaceFileWith(const std::string& source, const std::string& target);

#ifdef _WIN32
// Last-write time of the file; a zero FILETIME when it cannot be read.
FILETIME FileWriteTime(const std::string& path);
// Calls `visit` for every name the folder listing of `pattern` returns, in the
// file system's order; with a pattern "*.ext" only for names whose long name ends
// in ".ext" (any case), not for those only their short (8.3) name matched. A
// listing that fails visits nothing. A name with characters
// outside the ANSI code page is given in its short (8.3) form; one that has no
// short form either cannot be opened through an ANSI path: it goes to `unusable`
// instead (with '?' for those characters, and its attributes), when given.
void ListFolder(const std::string& pattern,
                const std::function<void(const WIN32_FIND_DATAA&)>& visit,
                const std::function<void(const std::string& name, DWORD attributes)>& unusable =
                    nullptr);
// The listing record of one found name as ListFolder hands it on; false when the
// name has no ANSI form and no usable short form (`name` then holds it with '?').
bool AnsiFindData(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA& ansi, std::string& name);
// Seam for tests: sees every listing record before it is used (a test blanks the
// short name, as a volume without 8.3 names gives it). Null: none.
void SetListingHook(void (*hook)(WIN32_FIND_DATAW&));
#endif

}  // namespace books
