#include "app/QuoteDraw.h"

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

std::string CleanQuoteEscapes(std::string text) {
  KV_ReplaceAll(text, "\\n", "\r\n", true);
  KV_ReplaceAll(text, "\\t", "   ", true);
  KV_ReplaceAll(text, "\\\\", "\\", false);
  return TrimAtOrBelowSpace(text);
}

std::string QuoteForDisplay(std::string_view stored, size_t limit) {
  // Leading blanks and escaped line breaks and tabs become blanks that the trim drops:
  // skip them here, so that a quote of nothing else but them is read to its end.
  size_t begin = 0;
  while (begin < stored.size()) {
    const unsigned char c = static_cast<unsigned char>(stored[begin]);
    if (c <= ' ') {
      ++begin;
    } else if (c == '\\' && begin + 1 < stored.size() && (stored[begin + 1] == 'n' || stored[begin + 1] == 't')) {
      begin += 2;  // never after a backslash: what went before was skipped as a blank or an escape
    } else {
      break;
    }
  }
  // The clean-up at most halves a text (a doubled backslash becomes one), so this
  // much of the stored text gives more than `limit` bytes whenever there is more.
  const std::string_view window = stored.substr(begin, 2 * limit + 2);
  const bool more = begin + window.size() < stored.size();
  std::string text = CleanQuoteEscapes(std::string(window));
  if (!more && text.size() <= limit) return text;

  const std::string mark = kCutQuoteMark;
  const size_t keep = limit > mark.size() ? limit - mark.size() : 0;
  const size_t nearBy = keep - keep / 4;  // a break in the last quarter is near enough
  size_t cut = text.rfind('\n', keep);
  if (cut == std::string::npos || cut < nearBy) cut = text.rfind(' ', keep);
  if (cut == std::string::npos || cut < nearBy) cut = keep;
  return TrimAtOrBelowSpace(text.substr(0, cut)) + mark;
}
