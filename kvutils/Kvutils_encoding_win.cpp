// The conversion of decoded text into the program's ANSI text: the system's own.
#include <windows.h>

#include <climits>

#include "kvutils/Kvutils_encoding.h"

size_t KV_AnsiBytesPerUnit() {
  static const size_t bytes = [] {
    CPINFO info;
    // A code page of up to four bytes a character (UTF-8, GB18030) when unknown.
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 0 ? static_cast<size_t>(info.MaxCharSize)
                                                            : size_t{4};
  }();
  return bytes;
}

size_t KV_AnsiFromUtf16(const wchar_t* units, size_t count, char* out) {
  size_t written = 0;
  const size_t room = KV_AnsiBytesPerUnit();
  while (count > 0) {
    // In pieces the system's int lengths hold, never splitting a surrogate pair.
    size_t piece = count < (INT_MAX / 4) ? count : INT_MAX / 4;
    if (piece < count && units[piece - 1] >= 0xD800 && units[piece - 1] <= 0xDBFF) --piece;
    const int got = WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(piece), out + written,
                                        static_cast<int>(piece * room), nullptr, nullptr);
    if (got <= 0) break;
    written += static_cast<size_t>(got);
    units += piece;
    count -= piece;
  }
  return written;
}
