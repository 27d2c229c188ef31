#include "platform/StorageCodec.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <string_view>
#include <unordered_map>

#include "kvutils/Kvutils_encoding.h"
#include "kvutils/Kvutils_mini.h"

namespace {

unsigned char FoldUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// The codec keeps its own case folding: it builds without the utility library too.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size() || FoldUpper(s[i]) != FoldUpper(prefix[i])) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Optional sign, then decimal digits only; false when anything else or overflow.
bool ParseDecimal(const std::string& s, long long& out) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  for (size_t j = i; j < s.size(); ++j)
    if (s[j] < '0' || s[j] > '9') return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno == ERANGE || end != s.c_str() + s.size()) return false;
  out = v;
  return true;
}

// Digits with an optional sign and at most one decimal separator.
bool LooksNumeric(const std::string& s, bool& hasSeparator) {
  size_t i = 0, digits = 0, seps = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') ++digits;
    else if (s[i] == '.') ++seps;
    else return false;
  }
  hasSeparator = seps == 1;
  return digits > 0 && seps <= 1;
}

std::string DecodeText(const std::string& s) {
  std::string out;
  size_t i = 0;
  if (!s.empty() && s[0] == '"') i = 1;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"' && i + 1 == s.size()) break;  // closing quote at the line's end
    if (c == '$') {
      if (i + 1 < s.size() && s[i + 1] == '$') {
        out += '$';
        i += 2;
        continue;
      }
      if (i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
        out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
        i += 3;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

bool IsTrimmable(unsigned char c) { return c <= ' ' || c == 127; }

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimmable(s[b])) ++b;
  while (e > b && IsTrimmable(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string TrimLine(const std::string& s) { return std::string(TrimView(s)); }

// Names compared without ASCII letter case.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldUpper(a[i]) != FoldUpper(b[i])) return false;
  return true;
}

}  // namespace

// ---- TrsValue --------------------------------------------------------------

TrsValue TrsValue::FromString(std::string s) {
  TrsValue v;
  v.kind = String;
  v.text = std::move(s);
  return v;
}

TrsValue TrsValue::FromInt(long long n) {
  TrsValue v;
  v.kind = Integer;
  v.number = n;
  return v;
}

TrsValue TrsValue::FromLiteral(std::string s) {
  TrsValue v;
  v.kind = Literal;
  v.text = std::move(s);
  return v;
}

bool TrsValue::ToInteger(long long& out) const {
  if (kind == Integer) {
    out = number;
    return true;
  }
  return ParseDecimal(TrimLine(text), out);
}

bool TrsValue::ToBool(bool& out) const {
  if (kind == Integer) {
    if (number != 0 && number != 1) return false;
    out = number == 1;
    return true;
  }
  if (TrsNameEqual(text, "True")) {
    out = true;
    return true;
  }
  if (TrsNameEqual(text, "False")) {
    out = false;
    return true;
  }
  return false;
}

std::string TrsValue::ToText() const { return kind == Integer ? std::to_string(number) : text; }

bool TrsValue::operator==(const TrsValue& o) const {
  return kind == o.kind && (kind == Integer ? number == o.number : text == o.text);
}

// ---- Sections --------------------------------------------------------------

bool TrsNameLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldUpper(a[i]), y = FoldUpper(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool TrsNameEqual(const std::string& a, const std::string& b) { return SameName(a, b); }

const TrsValue* TrsSection::Find(const std::string& key) const {
  for (const TrsKey& k : keys)
    if (TrsNameEqual(k.name, key)) return &k.value;
  return nullptr;
}

void TrsSection::Set(const std::string& key, const TrsValue& value) {
  for (TrsKey& k : keys) {
    if (TrsNameEqual(k.name, key)) {
      k.value = value;
      return;
    }
  }
  keys.push_back({key, value});
}

bool TrsSection::Remove(const std::string& key) {
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (TrsNameEqual(it->name, key)) {
      keys.erase(it);
      return true;
    }
  }
  return false;
}

// ---- Codec -----------------------------------------------------------------

TrsValue TrsParseValue(const std::string& text) {
  if (text.empty()) return TrsValue::FromString("");
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return TrsValue::FromString(text.substr(1, text.size() - 2));
  bool hasSeparator = false;
  if (LooksNumeric(text, hasSeparator)) {
    long long n = 0;
    if (!hasSeparator && ParseDecimal(text, n)) return TrsValue::FromInt(n);
    return TrsValue::FromLiteral(text);  // a float, or digits beyond 64 bits
  }
  if (StartsWithNoCase(text, "text:")) return TrsValue::FromString(DecodeText(text.substr(5)));
  static const char* const literalPrefixes[] = {"curr:", "date:",  "fxdate:", "hex:",
                                                "int64:", "point:"};
  for (const char* p : literalPrefixes)
    if (StartsWithNoCase(text, p)) return TrsValue::FromLiteral(text);
  if (TrsNameEqual(text, "True") || TrsNameEqual(text, "False")) return TrsValue::FromLiteral(text);
  return TrsValue::FromString(text);
}

std::string TrsFormatValue(const TrsValue& value) {
  switch (value.kind) {
    case TrsValue::Integer: {
      char buffer[32];
      if (value.number >= INT_MIN && value.number <= INT_MAX)
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value.number));
      else
        std::snprintf(buffer, sizeof buffer, "%lld", value.number);
      return buffer;
    }
    case TrsValue::Literal:
      return value.text;
    case TrsValue::String:
      break;
  }
  const std::string& s = value.text;
  if (s.empty()) return "";
  bool control = false;
  for (unsigned char c : s)
    if (c < 32) control = true;
  if (!control) return "\"" + s + "\"";
  std::string out = "text:\"";
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if (c == '$') {
      out += "$$";
    } else if (c < 32) {
      out += '$';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

namespace {

// Names compared as TrsNameEqual compares them -> their places in a list, so that
// reading a file of many sections, or a section of many keys, stays linear. Open
// addressing in one array: no allocation per name.
class NameIndex {
 public:
  // The place of `name` when it is in the index; otherwise it is added at `newPlace`,
  // which is returned. `nameAt(place)` gives the name held at a place.
  template <class NameAt>
  size_t FindOrAdd(std::string_view name, size_t newPlace, const NameAt& nameAt) {
    if (2 * (count_ + 1) > slots_.size()) Grow(nameAt);
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(name) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == 0) {
        slots_[i] = newPlace + 1;
        ++count_;
        return newPlace;
      }
      if (SameName(nameAt(slots_[i] - 1), name)) return slots_[i] - 1;
    }
  }

  bool Empty() const { return count_ == 0; }

 private:
  static size_t Hash(std::string_view name) {
    unsigned long long h = 14695981039346656037ULL;  // FNV-1a
    for (char c : name) h = (h ^ FoldUpper(static_cast<unsigned char>(c))) * 1099511628211ULL;
    return static_cast<size_t>(h ^ (h >> 29));
  }

  template <class NameAt>
  void Grow(const NameAt& nameAt) {
    std::vector<size_t> old(slots_.empty() ? 16 : 2 * slots_.size(), 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (size_t place : old) {
      if (place == 0) continue;
      size_t i = Hash(nameAt(place - 1)) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = place;
    }
  }

  std::vector<size_t> slots_;  // place + 1; 0: empty
  size_t count_ = 0;
};

// Sections with up to this many keys are searched key by key; larger ones get an index.
const size_t kKeysSearchedInOrder = 16;

}  // namespace

namespace {

// The byte order of UTF-16 text that has no byte-order mark, judged by its NUL bytes
// (an ANSI settings file holds none): the settings are mostly ASCII, which UTF-16
// writes with a NUL in every other byte. 0: no NUL, not UTF-16; 1: little-endian;
// 2: big-endian; -1: NULs in no such pattern.
int Utf16OrderWithoutMark(const std::string& text) {
  size_t atEven = 0, atOdd = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\0') ++(i % 2 ? atOdd : atEven);
  if (atEven + atOdd == 0) return 0;
  const size_t units = text.size() / 2;
  if (text.size() % 2 != 0) return -1;
  if (atOdd >= 4 * atEven && 4 * atOdd >= units) return 1;
  if (atEven >= 4 * atOdd && 4 * atEven >= units) return 2;
  return -1;
}

// The value of a "key=value" line as UTF-16, read as the ANSI line's value is read;
// empty when the wide line does not give the same key.
std::wstring WideValue(const std::wstring& line, std::string_view key) {
  auto trim = [](std::wstring s) {
    auto trimmable = [](wchar_t c) { return c <= L' ' || c == 127; };
    size_t b = 0, e = s.size();
    while (b < e && trimmable(s[b])) ++b;
    while (e > b && trimmable(s[e - 1])) --e;
    return s.substr(b, e - b);
  };
  const size_t eq = line.find(L'=');
  if (eq == std::wstring::npos || KV_AnsiFromUtf16(trim(line.substr(0, eq))) != key) return std::wstring();
  std::wstring value = trim(line.substr(eq + 1));
  if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') value = value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

bool TrsDecodeFileText(std::string& text, TrsWideLines* wideLines) {
  size_t mark = 0;
  const KV_TextEncoding marked = KV_MarkedEncoding(text.data(), text.size(), mark);
  std::wstring units;
  if (marked == KV_TextEncoding::Utf16Le || marked == KV_TextEncoding::Utf16Be) {
    KV_DecodeTextUnits(text, units);
  } else {
    const int order = Utf16OrderWithoutMark(text);
    if (order < 0) return false;
    const KV_TextEncoding utf16 = order == 1 ? KV_TextEncoding::Utf16Le : KV_TextEncoding::Utf16Be;
    // ANSI text is the file's bytes as they are.
    if (!KV_DecodeTextUnits(text, units, order > 0 ? &utf16 : nullptr)) return true;
  }
  if (units.find(L'\0') != std::wstring::npos) return false;
  text = KV_AnsiFromUtf16(units);
  if (wideLines == nullptr || KV_AnsiHoldsUtf16(units)) return true;
  // The lines with characters the code page lacks, for the values that name files.
  size_t number = 0;
  for (size_t pos = 0, next = 0; pos <= units.size(); pos = next, ++number) {
    const size_t end = KV_LineEnd(units, pos, next);
    std::wstring line = units.substr(pos, end - pos);
    if (!KV_AnsiHoldsUtf16(line)) wideLines->emplace_back(number, std::move(line));
  }
  return true;
}

TrsSections TrsParseIni(const std::string& fileText, const TrsWideLines* wideLines) {
  TrsSections sections;
  NameIndex sectionIndex;
  auto sectionName = [&sections](size_t place) -> const std::string& { return sections[place].name; };
  std::unordered_map<size_t, NameIndex> keyIndex;  // by section place, for the large sections
  size_t current = std::string::npos;
  const std::string_view text(fileText);
  size_t nextWide = 0;
  for (size_t pos = 0, next = 0, number = 0; pos <= text.size(); pos = next, ++number) {
    // A line ends at CR LF, at LF or at a lone CR (an old Mac editor's save).
    const size_t end = KV_LineEnd(text, pos, next);
    const std::string_view raw = text.substr(pos, end - pos);
    const std::wstring* wideLine = nullptr;
    if (wideLines != nullptr && nextWide < wideLines->size() && (*wideLines)[nextWide].first == number) {
      wideLine = &(*wideLines)[nextWide++].second;
    }
    // Blanks and tabs before a section header are no part of it, as Windows'
    // own reader takes them; the lines before the first header set nothing.
    const std::string_view line = TrimView(raw);
    if (line.empty()) continue;
    if (line.front() == '[') {
      // "[name] ; comment" and "[ name ]" are headers too, as Windows' reader takes them.
      const size_t close = line.find(']');
      std::string_view name;
      bool header = false;
      if (close != std::string_view::npos) {
        const std::string_view rest = TrimView(line.substr(close + 1));
        if (rest.empty() || rest.front() == ';' || rest.front() == '#') {
          name = line.substr(1, close - 1);
          header = true;
        }
      }
      if (!header && line.size() >= 2 && line.back() == ']') {
        name = line.substr(1, line.size() - 2);
        header = true;
      }
      if (header) {
        name = TrimView(name);
        current = sectionIndex.FindOrAdd(name, sections.size(), sectionName);
        if (current == sections.size()) sections.push_back({std::string(name), {}});
        continue;
      }
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    char first = line.front();
    if (first == '#' || first == '/' || first == ';' || first == '\\') continue;
    if (current == std::string::npos) continue;
    std::vector<TrsKey>& keys = sections[current].keys;
    // "key = value": the blanks around "=" belong to neither (Windows' reader).
    const std::string_view key = TrimView(line.substr(0, eq));
    auto keyName = [&keys](size_t place) -> const std::string& { return keys[place].name; };
    size_t at = keys.size();
    if (keys.size() <= kKeysSearchedInOrder) {
      for (size_t i = 0; i < keys.size() && at == keys.size(); ++i)
        if (SameName(keys[i].name, key)) at = i;
    } else {
      NameIndex& index = keyIndex[current];
      if (index.Empty())  // the section just grew past the bound
        for (size_t i = 0; i < keys.size(); ++i) index.FindOrAdd(keys[i].name, i, keyName);
      at = index.FindOrAdd(key, keys.size(), keyName);
    }
    TrsValue value = TrsParseValue(std::string(TrimView(line.substr(eq + 1))));
    if (wideLine != nullptr && value.kind == TrsValue::String) value.wide = WideValue(*wideLine, key);
    if (at == keys.size())
      keys.push_back({std::string(key), std::move(value)});
    else
      keys[at].value = std::move(value);  // a repeated key: the later one wins
  }
  return sections;
}

std::string TrsFormatIni(const TrsSections& sections) {
  std::vector<const TrsSection*> order;
  for (const TrsSection& s : sections)
    if (!s.keys.empty()) order.push_back(&s);
  std::stable_sort(order.begin(), order.end(), [](const TrsSection* a, const TrsSection* b) {
    return TrsNameLess(a->name, b->name);
  });
  std::string out;
  for (const TrsSection* s : order) {
    out += "[" + s->name + "]\r\n";
    std::vector<const TrsKey*> keys;
    for (const TrsKey& k : s->keys) keys.push_back(&k);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const TrsKey* a, const TrsKey* b) { return TrsNameLess(a->name, b->name); });
    for (const TrsKey* k : keys) out += k->name + "=" + TrsFormatValue(k->value) + "\r\n";
    out += "\r\n";
  }
  // The file is the body followed by one line end; the body's last line is the
  // last block's empty line, so a non-empty file ends in CR LF CR LF.
  if (out.size() >= 2) out.resize(out.size() - 2);
  out += "\r\n";
  return out;
}

bool TrsParsePlacement(const std::string& text, int fields[10]) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 10) return false;
  int values[10];
  for (int i = 0; i < 10; ++i) {
    long long v = 0;
    if (!ParseDecimal(TrimLine(parts[i]), v) || v < INT_MIN || v > INT_MAX) return false;
    values[i] = static_cast<int>(v);
  }
  std::copy(values, values + 10, fields);
  return true;
}

std::string TrsTrimLine(const std::string& text) { return TrimLine(text); }
