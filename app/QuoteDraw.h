// The random pick's arithmetic and the display clean-up of stored quote texts:
// no window, no book files, so tests drive them directly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Source of 15-bit random values (0..32767): the C library's rand() through the seams.
using QuoteRandom15 = std::function<int()>;

// The index of the quote to show among `total` quotes, uniform over the whole
// total (three 15-bit draws make 32 bits, scaled and truncated). A total of 0 or
// less gives total - 1 (-1 for 0), as the walk expects.
int DrawQuoteIndex(int total, const QuoteRandom15& random);

// Walks `count` books in order and finds the one that serves `index`. Disabled
// books are skipped; `quoteCount(i)` gives a book's count (counting a
// never-counted book first). On success `index` becomes the index within the
// book and the book's position is returned; -1 when no book serves it.
int FindBookForIndex(int count, const std::function<bool(int)>& enabled,
                     const std::function<int(int)>& quoteCount, int& index);

// Removes leading and trailing characters at or below the space character.
std::string TrimAtOrBelowSpace(const std::string& text);

// Stored escapes to display text: backslash-n (not after a backslash) to CR LF,
// backslash-t (not after a backslash) to three blanks, then a doubled backslash to
// one; a NUL byte (which would end the text for the edit and the clipboard) to a
// blank; the result trimmed as TrimAtOrBelowSpace does. In a double-byte code page
// the second byte of a character is never taken for a backslash.
std::string CleanQuoteEscapes(std::string text, unsigned codePage = 0 /* CP_ACP */);

// The most of one quote that is kept as the quote on display, copied and pasted:
// far above any real quote, it only bounds a runaway book line.
constexpr size_t kQuoteTextLimit = 1u << 20;
// The most of it that goes into the edit, which lays out every byte it holds each
// time: a quote longer than any window can show is shown cut.
constexpr size_t kShownQuoteLimit = 8 * 1024;
// Marks a text that was cut where visible text was left out.
constexpr const char* kCutQuoteMark = " [...]";

// The clean text of a stored quote, as CleanQuoteEscapes gives it, in at most
// `limit` bytes: a longer text is cut as CutQuoteText cuts it. Reads about the first
// 2 x `limit` bytes of `stored`, and beyond them only as far as the first visible
// character, however long it is.
std::string CleanStoredQuote(std::string_view stored, size_t limit = kQuoteTextLimit,
                             unsigned codePage = 0 /* CP_ACP */);

// `text` in at most `limit` bytes: when longer, cut at a line break near the limit
// (else at a blank near it, else at the limit, on a character boundary of the code
// page) and ended with kCutQuoteMark.
std::string CutQuoteText(const std::string& text, size_t limit, unsigned codePage = 0 /* CP_ACP */);
