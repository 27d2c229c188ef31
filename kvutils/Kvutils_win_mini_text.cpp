// Trailing separators. No Win32 here.
#include "kvutils/Kvutils_win_mini.h"

void KV_AddTrailingSlash(std::string& path) {
  if (path.empty() || path.back() == '\\' || path.back() == '/') return;
  path += '\\';
}
