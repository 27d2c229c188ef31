// The encodings a Windows editor saves text in, for the tests of every reader of
// hand-made text: the same text written as ANSI, UTF-8 with and without its
// byte-order mark, and UTF-16 LE and BE with theirs. Whatever the encoding, a
// reader must hold the text's ANSI form. Header only, any platform.
#pragma once

#include <string>

#include "kvutils/Kvutils_encoding.h"

namespace encodings {

inline std::string Utf8(const std::wstring& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned long c = static_cast<unsigned long>(text[i]) & 0xFFFF;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + ((static_cast<unsigned long>(text[++i]) & 0xFFFF) - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline std::string Utf16(const std::wstring& text, bool little) {
  std::string out;
  for (wchar_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>((unit >> 8) & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
  }
  return out;
}

// The text as the program holds it: its ANSI form.
inline std::string Ansi(const std::wstring& text) { return KV_AnsiFromUtf16(text); }

struct Encoding {
  const char* name;
  std::string (*encode)(const std::wstring& text);
};

// Every encoding a reader takes, each with its byte-order mark where editors write one.
inline const Encoding kEncodings[] = {
    {"ANSI", [](const std::wstring& t) { return Ansi(t); }},
    {"UTF-8 with its mark", [](const std::wstring& t) { return "\xEF\xBB\xBF" + Utf8(t); }},
    {"UTF-8 without a mark", [](const std::wstring& t) { return Utf8(t); }},
    {"UTF-16 LE", [](const std::wstring& t) { return "\xFF\xFE" + Utf16(t, true); }},
    {"UTF-16 BE", [](const std::wstring& t) { return "\xFE\xFF" + Utf16(t, false); }},
};

// "Café “double” — 5 €": letters, quotes, a dash and a sign of the Western code
// page, each a multi-byte sequence in UTF-8.
inline const wchar_t* const kSample = L"Caf\x00e9 \x201c" L"double\x201d \x2014 5 \x20ac";

}  // namespace encodings
