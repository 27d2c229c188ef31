// Parent folder and registry lookup.
#pragma once

#include <string>

// The path before its last separator ('\' or '/'), a trailing separator passed over;
// unchanged when there is none ("C:\", "name", "\name").
std::string KV_ParentFolder(const std::string& path);

#ifdef _WIN32
// A string value (REG_SZ / REG_EXPAND_SZ, unexpanded) under HKEY_LOCAL_MACHINE;
// empty for a missing key or value or any other type. The 32-bit view is read
// first, then the native one.
std::string KV_RegistryReadStringHKLM(const std::string& keyPath, const std::string& valueName);
#endif
