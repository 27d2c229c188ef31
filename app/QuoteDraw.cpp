#include "app/QuoteDraw.h"

#include <windows.h>

#include <algorithm>

#include "kvutils/Kvutils_mini.h"

int DrawQuoteIndex(int total, const QuoteRandom15& random) {
  // 32 bits from three draws, so every quote of any library can be drawn (one rand()
  // gives only 32768 distinct values). total < 2^31 and r < 2^32: the product fits.
  const unsigned long long hi = static_cast<unsigned>(random()) & 0x7FFFu;
  const unsigned long long mid = static_cast<unsigned>(random()) & 0x7FFFu;
  const unsigned long long lo = static_cast<unsigned>(random()) & 0x3u;
  const unsigned long long r = (hi << 17) | (mid << 2) | lo;
  long long index = total > 0 ? static_cast<long long>((static_cast<unsigned long long>(total) * r) >> 32) : 0;
  if (index >= total) index = static_cast<long long>(total) - 1;
  return static_cast<int>(index);
}

int FindBookForIndex(int count, const std::function<bool(int)>& enabled,
                     const std::function<int(int)>& quoteCount, int& index) {
  for (int i = 0; i < count; ++i) {
    if (!enabled(i)) continue;
    const int n = quoteCount(i);
    if (index < n) return i;
    index -= n;
  }
  return -1;
}

std::string TrimAtOrBelowSpace(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

namespace {

unsigned ResolvedCodePage(unsigned codePage) { return codePage == CP_ACP ? GetACP() : codePage; }

bool IsDoubleBytePage(unsigned page) {
  CPINFO info;
  return GetCPInfo(page, &info) && info.MaxCharSize == 2;
}

}  // namespace

std::string CleanQuoteEscapes(std::string text, unsigned codePage) {
  // A NUL byte would end the text for the edit and the clipboard: it shows as a blank.
  std::replace(text.begin(), text.end(), '\0', ' ');
  // The second byte of a double-byte character may be 0x5C, which is no backslash:
  // it waits out the escape clean-up as a NUL (none is left in the text).
  const unsigned page = ResolvedCodePage(codePage);
  const bool doubleByte = IsDoubleBytePage(page);
  if (doubleByte) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (IsDBCSLeadByteEx(page, static_cast<BYTE>(text[i])) && text[++i] == '\\') text[i] = '\0';
    }
  }
  KV_ReplaceAll(text, "\\n", "\r\n", true);
  KV_ReplaceAll(text, "\\t", "   ", true);
  KV_ReplaceAll(text, "\\\\", "\\", false);
  if (doubleByte) std::replace(text.begin(), text.end(), '\0', '\\');
  return TrimAtOrBelowSpace(text);
}

namespace {

// The first byte of `stored` at or after `from` that shows once the text is cleaned
// and trimmed: blanks, control characters and the line-break and tab escapes do not.
size_t FirstVisible(std::string_view stored, size_t from) {
  while (from < stored.size()) {
    const unsigned char c = static_cast<unsigned char>(stored[from]);
    if (c <= ' ') {
      ++from;
    } else if (c == '\\' && from + 1 < stored.size() && (stored[from + 1] == 'n' || stored[from + 1] == 't') &&
               (from == 0 || stored[from - 1] != '\\')) {
      from += 2;  // an escape, as the clean-up reads it: not after a backslash
    } else {
      break;
    }
  }
  return from;
}

// The last character boundary at or before `pos`, so that no character is cut in two.
size_t CharBoundaryAtOrBefore(const std::string& text, size_t pos, unsigned codePage) {
  if (pos >= text.size()) return pos;
  const unsigned page = ResolvedCodePage(codePage);
  if (page == CP_UTF8) {
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;  // a continuation byte
    return pos;
  }
  // A run of bytes that may lead a double-byte character, just before `pos`, pairs up
  // from its start (the byte before the run ends a character): when the run is odd,
  // its last byte leads a character whose second byte lies at `pos`.
  size_t run = 0;
  while (run < pos && IsDBCSLeadByteEx(page, static_cast<BYTE>(text[pos - 1 - run]))) ++run;
  return run % 2 ? pos - 1 : pos;
}

// Cuts `text` as CutQuoteText does; `leftOut`: visible text beyond `text` was left
// out already, so the mark goes on however short it is.
std::string Cut(const std::string& text, size_t limit, unsigned codePage, bool leftOut) {
  if (!leftOut && text.size() <= limit) return text;
  const std::string mark = kCutQuoteMark;
  const size_t keep = limit > mark.size() ? limit - mark.size() : 0;
  if (text.size() <= keep) return text + mark;
  const size_t nearBy = keep - keep / 4;  // a break in the last quarter is near enough
  size_t cut = text.rfind('\n', keep);
  // No byte of a double-byte character is a line feed or a blank in any code page.
  if (cut == std::string::npos || cut < nearBy) cut = text.rfind(' ', keep);
  if (cut == std::string::npos || cut < nearBy) cut = CharBoundaryAtOrBefore(text, keep, codePage);
  return TrimAtOrBelowSpace(text.substr(0, cut)) + mark;
}

}  // namespace

std::string CutQuoteText(const std::string& text, size_t limit, unsigned codePage) {
  return Cut(text, limit, codePage, false);
}

std::string CleanStoredQuote(std::string_view stored, size_t limit, unsigned codePage) {
  // Leading blanks and escapes are passed over here, so that a quote of nothing else
  // is read to its end.
  const size_t begin = FirstVisible(stored, 0);
  // The clean-up at most halves a text (a doubled backslash becomes one), so this
  // much of the stored text gives more than `limit` bytes whenever there is more.
  std::string_view window = stored.substr(begin, 2 * limit + 2);
  // An escape is not split: its backslash alone would show.
  if (!window.empty() && window.back() == '\\') window = stored.substr(begin, window.size() + 1);
  const bool leftOut = FirstVisible(stored, begin + window.size()) < stored.size();
  return Cut(CleanQuoteEscapes(std::string(window), codePage), limit, codePage, leftOut);
}
