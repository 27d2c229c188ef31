// Off Windows (the native sanitizer build) a stand-in for the system's conversion
// into the ANSI code page: the characters up to U+00FF as one byte each, any other
// as '?'.
#ifndef _WIN32

#include "kvutils/Kvutils_encoding.h"

size_t KV_AnsiBytesPerUnit() { return 1; }

const unsigned char* KV_AnsiByteTable() {
  static const struct Table {
    unsigned char bytes[0x10000];
    Table() {
      for (unsigned long c = 0; c < 0x10000; ++c) bytes[c] = c <= 0xFF ? static_cast<unsigned char>(c) : '?';
    }
  } table;
  return table.bytes;
}

size_t KV_AnsiFromUtf16(const wchar_t* units, size_t count, char* out) {
  size_t written = 0;
  for (size_t i = 0; i < count; ++i) {
    const unsigned long c = static_cast<unsigned long>(units[i]) & 0xFFFF;
    // A surrogate pair is one character.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) ++i;
    out[written++] = c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return written;
}

bool KV_AnsiHoldsUtf16(const std::wstring& units) {
  for (wchar_t unit : units) {
    if ((static_cast<unsigned long>(unit) & 0xFFFF) > 0xFF) return false;
  }
  return true;
}

#endif  // _WIN32
