// The conversion of decoded text into the program's ANSI text: the system's own.
#include <windows.h>

#include <climits>
#include <vector>

#include "kvutils/Kvutils_encoding.h"
#include "kvutils/Kvutils_win_mini.h"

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

const unsigned char* KV_AnsiByteTable() {
  // Built once from the system's own conversion of every code unit at once (a
  // single-byte code page gives one byte for each, whatever the unit).
  static const std::vector<unsigned char> table = [] {
    std::vector<unsigned char> bytes;
    if (KV_AnsiBytesPerUnit() != 1) return bytes;
    std::vector<wchar_t> units(0x10000);
    for (size_t c = 0; c < units.size(); ++c) {
      units[c] = static_cast<wchar_t>(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    bytes.resize(units.size());
    const int got = WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(units.size()),
                                        reinterpret_cast<char*>(bytes.data()),
                                        static_cast<int>(bytes.size()), nullptr, nullptr);
    if (got != static_cast<int>(bytes.size())) bytes.clear();
    return bytes;
  }();
  return table.empty() ? nullptr : table.data();
}

bool KV_AnsiHoldsUtf16(const std::wstring& units) {
  std::string ansi;
  return KV_ToAnsiExact(units, ansi);
}
