// Fields, trimming, replacing, number texts and path texts. No Win32 here:
// this file also builds with a plain POSIX compiler.
#include "kvutils/Kvutils_mini.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const std::string& text) {
  std::string result = text;
  KV_Trim(result);
  return result;
}

// Reads a decimal or base-0 number the way atol/strtol do, clamped to 32 bits
// so the result is the same whatever the width of long on the platform.
long ReadNumber(const char* text, int base) {
  if (text == nullptr) return 0;
  long value = std::strtol(text, nullptr, base);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return value;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string result;
  if (length > 0) {
    result.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(&result[0], result.size(), format, args);
    result.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return result;
}

}  // namespace

bool KV_SplitFirstField(std::string& text, std::string& field, char separator) {
  field.clear();
  if (text.empty()) return false;
  bool inQuotes = false;
  for (size_t p = 0; p < text.size(); ++p) {
    char c = text[p];
    if (c == '"') {
      inQuotes = !inQuotes;
    } else if (c == separator && !inQuotes) {
      field = Trimmed(text.substr(0, p));
      text = p + 1 < text.size() ? Trimmed(text.substr(p + 1)) : std::string();
      return true;
    }
  }
  field = Trimmed(text);
  text.clear();
  return true;
}

bool KV_SplitLastField(std::string& text, std::string& field, char separator) {
  field.clear();
  if (text.empty()) return false;
  bool inQuotes = false;
  for (size_t i = text.size(); i-- > 0;) {
    char c = text[i];
    if (c == '"') {
      inQuotes = !inQuotes;
    } else if (c == separator && !inQuotes) {
      field = Trimmed(text.substr(i + 1));
      text = Trimmed(text.substr(0, i));
      return true;
    }
  }
  field = Trimmed(text);
  text.clear();
  return true;
}

void KV_Trim(std::string& text) {
  size_t first = 0;
  while (first < text.size() && IsWhitespace(text[first])) ++first;
  size_t last = text.size();
  while (last > first && IsWhitespace(text[last - 1])) --last;
  text = text.substr(first, last - first);
}

void KV_TrimWhitespace(std::string& text) { KV_Trim(text); }

void KV_TrimRightWhitespace(std::string& text) {
  size_t last = text.size();
  while (last > 0 && IsWhitespace(text[last - 1])) --last;
  text.resize(last);
}

void KV_RemoveWhitespace(std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (!IsWhitespace(c)) kept += c;
  }
  text.swap(kept);
}

int KV_ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement,
                  bool skipEscaped) {
  if (pattern.empty()) return 0;
  size_t at = text.find(pattern);
  if (at == std::string::npos) return 0;
  // One pass into a new string: replacing in place moves the rest of the text
  // on every match, which is quadratic for a long text full of matches.
  std::string out;
  out.reserve(text.size());
  int count = 0;
  size_t copied = 0;  // the text before this offset is in `out`
  for (; at != std::string::npos; at = text.find(pattern, at)) {
    out.append(text, copied, at - copied);
    copied = at;
    // The byte before the match is the last one written, as it would be in the
    // text edited in place (it may come from an earlier replacement).
    if (skipEscaped && !out.empty() && pattern[0] == '\\' && out.back() == '\\') {
      ++at;
      continue;
    }
    out += replacement;
    ++count;
    at += pattern.size();
    copied = at;
  }
  out.append(text, copied, std::string::npos);
  text.swap(out);
  return count;
}

std::string KV_ToLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters a URL holds as they are: letters, digits, "-._~" and the
// delimiters ":/?#[]@!$&'()*+,;=". Everything else (quotes, blanks, control
// characters, "<>\^`{|}", bytes past 127) must arrive percent-encoded.
bool IsUrlCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

}  // namespace

std::string KV_WebAddressForShell(const std::string& address) {
  size_t start = 0;
  if (KV_StartsWithNoCase(address, "http://")) {
    start = 7;
  } else if (KV_StartsWithNoCase(address, "https://")) {
    start = 8;
  } else {
    return std::string();
  }
  // Longer addresses are more than Windows' own browser components take; handed
  // to the shell, one of a few thousand characters ends the program under Wine.
  if (address.size() > kMaxWebAddressLength) return std::string();
  // A host must follow (not "http:///c:/x" nor "http://?x"): the name after any
  // user part and before any port.
  const size_t authorityEnd = std::min(address.find_first_of("/?#", start), address.size());
  std::string host = address.substr(start, authorityEnd - start);
  const size_t at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  const size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) host.erase(colon);
  if (host.empty() || host == "[]") return std::string();
  for (size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    if (c == '%') {
      if (i + 2 >= address.size() || !IsHexDigit(address[i + 1]) || !IsHexDigit(address[i + 2])) {
        return std::string();
      }
    } else if (!IsUrlCharacter(c)) {
      return std::string();
    }
  }
  return address;
}

bool KV_StartsWithNoCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + ('a' - 'A'));
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + ('a' - 'A'));
    if (a != b) return false;
  }
  return true;
}

void KV_StripQuotes(std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
}

void KV_CutAtControlChar(char* buffer) {
  if (buffer == nullptr) return;
  for (size_t i = std::strlen(buffer); i-- > 0;) {
    if (static_cast<signed char>(buffer[i]) <= 13) buffer[i] = '\0';
  }
}

bool KV_IsInCommaList(const std::string& item, const std::string& list) {
  std::string rest = list;
  std::string field;
  while (KV_SplitFirstField(rest, field, ',')) {
    if (field == item) return true;
  }
  return false;
}

// ---- Numbers ----

int KV_StrToInt(const char* text) { return static_cast<int>(ReadNumber(text, 10)); }

long KV_StrToLong(const char* text) { return ReadNumber(text, 10); }

long KV_StrToLongAutoBase(const char* text) { return ReadNumber(text, 0); }

bool KV_StrToBool(const char* text) {
  if (text == nullptr) return false;
  if (!std::strcmp(text, "true") || !std::strcmp(text, "True") || !std::strcmp(text, "TRUE")) {
    return true;
  }
  if (!std::strcmp(text, "false") || !std::strcmp(text, "False") || !std::strcmp(text, "FALSE")) {
    return false;
  }
  return ReadNumber(text, 10) > 0;
}

std::string KV_IntToStr(int value) { return Format("%d", value); }

std::string KV_LongToStr(long value) { return Format("%ld", value); }

std::string KV_LongIntToStr(long value) { return KV_LongToStr(value); }

std::string KV_ULongToStr(unsigned long value) { return Format("%lu", value); }

std::string KV_IntToZeroPaddedStr(int value, int width) { return Format("%0*d", width, value); }

std::string KV_BoolToStr(bool value) { return value ? "true" : "false"; }

std::string KV_TimeToText(std::time_t time) {
  const char* text = std::ctime(&time);
  return text != nullptr ? std::string(text) : std::string("invalid");
}

double KV_Abs(double value) { return value < 0.0 ? value * -1.0 : value; }

// ---- Paths ----

bool KV_IsUncPath(const char* path) {
  return path != nullptr && path[0] == '\\' && path[1] == '\\';
}

bool KV_ShouldSkipFileCheck(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  return KV_IsUncPath(path) || path[1] != ':';
}

void KV_RemoveTrailingSlash(std::string& path) {
  if (path.size() >= 2 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
}

bool KV_SaveTextToFile(const std::string& text, const std::string& path) {
  if (path.empty()) return false;
  // Binary mode with explicit CR LF: the bytes don't depend on the run time's text mode.
  std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out.good()) return false;
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      bytes += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      bytes += "\r\n";  // a lone LF stays in its line but reaches the file as CR LF
    } else {
      bytes += c;
    }
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

#ifndef _WIN32
// POSIX opens ignore sharing (the Windows side is in Kvutils_mini_win.cpp).
std::FILE* KV_OpenForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }
#endif
