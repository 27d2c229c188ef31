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
