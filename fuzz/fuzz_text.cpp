// The text and number helpers of the utility library: fields, trimming,
// replacing, clean-up of quote texts, number texts and path texts.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_win_mini.h"
#include "kvutils/Kvutils_winvsbcb.h"

using fuzz::Printable;

namespace {

// Only space, tab, CR and LF count as whitespace in these checks. Other control bytes do not.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsTrimmed(const std::string& s) {
  // An empty string counts as trimmed.
  return s.empty() || (!IsSpace(s.front()) && !IsSpace(s.back()));
}

// True when `field` has the separator outside double quotes, the quotes
// counted from its start (or, `backward`, from its end as the last-field split does).
bool HasFreeSeparator(std::string field, char separator, bool backward = false) {
  // Reversing lets one forward scan count quotes from the end. For example, `x"y,z` gives false
  // forward, because the comma comes after an open quote. Reversed it is `z,y"x`, and the comma
  // comes first, so it gives true.
  if (backward) field.assign(field.rbegin(), field.rend());
  bool inQuotes = false;
  for (char c : field) {
    if (c == '"') {
      // Each double quote toggles the state, with no escapes, so an unmatched quote hides every
      // separator after it.
      inQuotes = !inQuotes;
    } else if (c == separator && !inQuotes) {
      return true;
    }
  }
  return false;
}

void CheckSplitting(const std::string& text, char separator) {
  // Walking a list consumes it: at most one field per byte, then false.
  std::string rest = text;
  std::string field;
  size_t calls = 0;
  while (KV_SplitFirstField(rest, field, separator)) {
    // The bound of one call per byte plus one ends a walk that keeps returning true without
    // consuming anything.
    FUZZ_CHECK(++calls <= text.size() + 1, "the first-field walk does not end: " + Printable(text));
    FUZZ_CHECK(IsTrimmed(field) && IsTrimmed(rest), Printable(field) + " / " + Printable(rest));
    FUZZ_CHECK(!HasFreeSeparator(field, separator), Printable(field));
    // Each successful split must leave the rest shorter than the original text, unless the text is
    // empty.
    FUZZ_CHECK(rest.size() < text.size() || text.empty(), Printable(rest));
  }
  // Once the split returns false, both outputs must be empty.
  FUZZ_CHECK(field.empty() && rest.empty(), "a finished walk leaves an empty field and rest");
  FUZZ_CHECK(KV_SplitFirstField(rest, field, separator) == false, "empty text gives false");

  rest = text;
  calls = 0;
  // The same walk is done from the end. Quotes are counted backward, and the rest is not required
  // to shrink.
  while (KV_SplitLastField(rest, field, separator)) {
    FUZZ_CHECK(++calls <= text.size() + 1, "the last-field walk does not end: " + Printable(text));
    FUZZ_CHECK(IsTrimmed(field) && IsTrimmed(rest), Printable(field) + " / " + Printable(rest));
    FUZZ_CHECK(!HasFreeSeparator(field, separator, true), Printable(field));
  }
  FUZZ_CHECK(field.empty() && rest.empty(), "a finished walk leaves an empty field and rest");

  // The first field of a list is in the list.
  if (separator == ',' || separator == '|') {
    std::string list = text;
    std::string first;
    // A field split off the front must be found again by the list lookup for its separator. With
    // no field, the empty string must be in neither kind of list.
    if (KV_SplitFirstField(list, first, separator)) {
      if (separator == ',') FUZZ_CHECK(KV_IsInCommaList(first, text), Printable(text));
      if (separator == '|') FUZZ_CHECK(KV_IsPathInList(text, first), Printable(text));
    } else {
      FUZZ_CHECK(!KV_IsInCommaList("", text) && !KV_IsPathInList(text, ""), "empty list");
    }
  }
}

void CheckTrimming(const std::string& text) {
  std::string a = text;
  KV_Trim(a);
  // The trimmed result must also occur somewhere in the original text.
  FUZZ_CHECK(IsTrimmed(a) && text.find(a) != std::string::npos, Printable(a));
  std::string b = text;
  KV_TrimWhitespace(b);
  FUZZ_CHECK(a == b, "KV_Trim and KV_TrimWhitespace differ on " + Printable(text));
  std::string c = text;
  KV_TrimRightWhitespace(c);
  // The right trim must give a prefix of the text. For example, "ab \t" becomes "ab".
  FUZZ_CHECK(text.compare(0, c.size(), c) == 0 && (c.empty() || !IsSpace(c.back())), Printable(c));
  std::string d = text;
  KV_RemoveWhitespace(d);
  std::string expected;
  for (char ch : text)
    if (!IsSpace(ch)) expected += ch;
  FUZZ_CHECK(d == expected, Printable(d));
}

void CheckReplacing(const std::string& text, const std::string& pattern,
                    const std::string& replacement, bool skipEscaped) {
  std::string work = text;
  int count = KV_ReplaceAll(work, pattern, replacement, skipEscaped);
  FUZZ_CHECK(count >= 0, "negative count");
  // Each replacement changes the length by replacement size minus pattern size. This value is
  // signed so that shrinking works. For example, "abab" with "ab" replaced by "xyz" makes 2
  // replacements: 4 + 1*2 = 6.
  const long long grown = static_cast<long long>(replacement.size()) - static_cast<long long>(pattern.size());
  FUZZ_CHECK(static_cast<long long>(work.size()) ==
                 static_cast<long long>(text.size()) + grown * count,
             "length after " + std::to_string(count) + " replacements: " + Printable(work));
  if (count == 0) FUZZ_CHECK(work == text, "no replacement but a change");
  // Only a one-byte pattern is sure to be gone afterward. A longer one can form again where a
  // replacement meets the text after it: replacing "ab" by "a" turns "abb" into "ab".
  if (!pattern.empty() && !skipEscaped && replacement.find(pattern) == std::string::npos &&
      pattern.size() == 1) {
    FUZZ_CHECK(work.find(pattern) == std::string::npos, "a one-byte pattern is left");
  }

  // The typographic bytes are replaced by plain ASCII and never come back.
  std::string cleaned = KV_ReplaceHtmlEntities(text);
  // None of these four bytes may remain in the output.
  FUZZ_CHECK(cleaned.find_first_of("\x92\x85\x97\x96") == std::string::npos, Printable(cleaned));
}

void CheckSmallTexts(const std::string& text, const std::string& other) {
  std::string lower = KV_ToLower(text);
  FUZZ_CHECK(lower.size() == text.size(), "KV_ToLower changed the length");
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only ASCII capitals are lowered. 'A' (65) + 32 gives 'a' (97), and every other byte must
    // stay as it is.
    char expected = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    FUZZ_CHECK(lower[i] == expected, "KV_ToLower byte " + std::to_string(i));
  }
  if (KV_EndsWithNoCase(text, other)) {
    // A reported match needs `other` to be strictly shorter than `text` and to equal the lowered
    // text's tail exactly.
    FUZZ_CHECK(text.size() > other.size() && lower.compare(text.size() - other.size(),
                                                           other.size(), other) == 0,
               Printable(text) + " / " + Printable(other));
  }
  std::string stripped = text;
  KV_StripQuotes(stripped);
  // Stripping removes nothing, or exactly one byte from each end.
  FUZZ_CHECK(stripped == text || (stripped.size() + 2 == text.size() &&
                                  text.compare(1, stripped.size(), stripped) == 0),
             Printable(stripped));

  // The cut works in place on a NUL-terminated buffer, so the text is copied into one.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  KV_CutAtControlChar(buffer.data());
  const size_t cut = std::strlen(buffer.data());
  // strlen is used because the text may hold NUL bytes. "ab\0cd" counts as 2.
  FUZZ_CHECK(cut <= std::strlen(text.c_str()), "KV_CutAtControlChar grew the text");
  for (size_t i = 0; i < cut; ++i) {
    // As signed char, every kept byte must be above 13. That rules out bytes 0 to 13 and every
    // byte from 0x80 up.
    FUZZ_CHECK(static_cast<signed char>(buffer[i]) > 13 && buffer[i] == text[i],
               "KV_CutAtControlChar kept byte " + std::to_string(i));
  }
}

void CheckNumbers(FuzzedDataProvider& input, const std::string& text) {
  const char* s = text.c_str();
  (void)KV_StrToInt(s);
  (void)KV_StrToLong(s);
  (void)KV_StrToLongAutoBase(s);
  (void)KV_StrToBool(s);
  FUZZ_CHECK(KV_StrToInt(s) == KV_StrToLong(s), "KV_StrToInt and KV_StrToLong differ");

  const int n = input.ConsumeIntegral<int>();
  FUZZ_CHECK(KV_StrToInt(KV_IntToStr(n).c_str()) == n, KV_IntToStr(n));
  FUZZ_CHECK(KV_StrToLongAutoBase(KV_IntToStr(n).c_str()) == n, KV_IntToStr(n));
  FUZZ_CHECK(KV_LongToStr(n) == KV_IntToStr(n) && KV_LongIntToStr(n) == KV_IntToStr(n),
             KV_IntToStr(n));
  (void)KV_ULongToStr(static_cast<unsigned long>(input.ConsumeIntegral<unsigned int>()));
  // Widths stay between 0 and 79.
  const int width = input.ConsumeIntegralInRange<int>(0, 79);  // callers keep it below 80
  std::string padded = KV_IntToZeroPaddedStr(n, width);
  // The padded text must be at least `width` long and still parse back to n.
  FUZZ_CHECK(padded.size() >= static_cast<size_t>(width) && KV_StrToInt(padded.c_str()) == n,
             padded);
  const bool flag = input.ConsumeBool();
  FUZZ_CHECK(KV_StrToBool(KV_BoolToStr(flag).c_str()) == flag, "bool text");

  const double value = input.ConsumeFloatingPoint<double>();
  std::string size = KV_ByteCountText(value, flag);
  FUZZ_CHECK(!size.empty(), "empty size text");
  std::string words = KV_DurationToWords(value);
  FUZZ_CHECK(!words.empty(), "empty duration text");
  const double magnitude = KV_Abs(value);
  // NaN is exempt, since every comparison with it is false.
  FUZZ_CHECK(std::isnan(value) || magnitude >= 0.0, "KV_Abs below zero");
  (void)KV_TimeToText(static_cast<std::time_t>(input.ConsumeIntegral<int64_t>()));
}

void CheckPaths(const std::string& path) {
  std::string parent = KV_ParentFolder(path);
  // The parent folder must be a prefix of the path.
  FUZZ_CHECK(path.compare(0, parent.size(), parent) == 0, Printable(parent));
  std::string normal = path;
  KV_NormalizePath(normal);
  FUZZ_CHECK(normal.find('/') == std::string::npos, Printable(normal));
  std::string trimmed = path;
  KV_RemoveTrailingSlash(trimmed);
  // Removing a trailing slash drops at most one byte.
  FUZZ_CHECK(trimmed.size() + 1 >= path.size(), Printable(trimmed));
  std::string slashed = path;
  KV_AddTrailingSlash(slashed);
  // An empty path stays empty. Any other path ends with either kind of slash.
  FUZZ_CHECK(slashed.empty() == path.empty() &&
                 (slashed.empty() || slashed.back() == '\\' || slashed.back() == '/'),
             Printable(slashed));
  const char* p = path.c_str();
  if (KV_IsUncPath(p)) FUZZ_CHECK(KV_ShouldSkipFileCheck(p), Printable(path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // The separator is either any byte or one of five common separators.
  const char separator = input.ConsumeBool() ? static_cast<char>(input.ConsumeIntegral<uint8_t>())
                                             : input.PickValueInArray({',', '|', '.', '\\', '='});
  const bool skipEscaped = input.ConsumeBool();
  std::string pattern = input.ConsumeRandomLengthString(8);
  std::string replacement = input.ConsumeRandomLengthString(8);
  std::string other = input.ConsumeRandomLengthString(32);
  std::string text = input.ConsumeRandomLengthString(4096);

  CheckSplitting(text, separator);
  CheckTrimming(text);
  CheckReplacing(text, pattern, replacement, skipEscaped);
  CheckSmallTexts(text, other);
  CheckPaths(text);
  // CheckNumbers runs last because it draws more values from the provider after the strings have
  // been taken.
  CheckNumbers(input, text);
  return 0;
}
