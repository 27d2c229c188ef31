// Registry lookup under HKEY_LOCAL_MACHINE (Win32).
#include "kvutils/Kvutils_winvsbcb.h"

#include <windows.h>

#include <vector>

namespace {

// The value as text when it is a string type; false when the key or value is
// missing or of another type.
bool ReadStringValue(REGSAM view, const std::string& keyPath, const std::string& valueName,
                     std::string& result) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE | view, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  bool ok = false;
  DWORD type = 0;
  DWORD size = 0;
  LONG status = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size);
  while (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // One spare byte: the stored data need not end with a NUL.
    std::vector<char> data(static_cast<size_t>(size) + 1, '\0');
    DWORD got = size;
    status = RegQueryValueExA(key, valueName.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &got);
    if (status == ERROR_MORE_DATA) {
      size = got;
      status = ERROR_SUCCESS;
      continue;
    }
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
      size_t length = 0;
      while (length < got && data[length] != '\0') ++length;
      result.assign(data.data(), length);
      ok = true;
    }
    break;
  }
  RegCloseKey(key);
  return ok;
}

}  // namespace

std::string KV_RegistryReadStringHKLM(const std::string& keyPath, const std::string& valueName) {
  // A 32-bit installer registers in the 32-bit view: look there first.
  std::string result;
  if (ReadStringValue(KEY_WOW64_32KEY, keyPath, valueName, result)) return result;
  result.clear();
  if (ReadStringValue(0, keyPath, valueName, result)) return result;
  return std::string();
}
