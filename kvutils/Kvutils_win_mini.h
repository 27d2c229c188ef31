// Trailing separators and the program's own folder.
#pragma once

#include <string>

// Appends a backslash unless the path is empty or already ends in '\' or '/'.
void KV_AddTrailingSlash(std::string& path);

#ifdef _WIN32
// The program's folder (plus `subFolder` when given), ending in a backslash.
std::string KV_GetExeDirectory(const char* subFolder = nullptr);

// Seam for tests: the program's full file name. Null restores GetModuleFileNameA.
using KV_ModuleFileNameQuery = std::string (*)();
void KV_SetModuleFileNameQuery(KV_ModuleFileNameQuery query);
#endif
