// The srt subtitle reader in its three reading modes.
#include <string>
#include <vector>

#include "BookChecks.h"
#include "FuzzSupport.h"
#include "books/BookStore.h"

using fuzz::Printable;

namespace {

// Bytes the reader strips from both ends of a subtitle line.
bool IsStripped(unsigned char c) {
  // A subtitle may start or end with none of these bytes: '.', space, CR, LF, '-', or any byte
  // from 0xAA up. The parameter is unsigned char so that high bytes compare as 0xAA and above
  // rather than as negative values.
  return c == '.' || c == ' ' || c == '\r' || c == '\n' || c == '-' || c >= 0xAA;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each of the three stores below reads this one file, so their results can be compared with each
  // other.
  const std::string path = fuzz::WriteFile("movie.srt", data, size);
  // This is built from the written path because the full load's single explaining quote names the
  // file it read.
  const std::string noQuotes = "No active quotes found in srt file " + path + ".";

  BookStore header;
  FUZZ_CHECK(header.LoadQuoteFile(path.c_str(), false, false), "header-only read failed");
  fuzz::CheckStoreAfterRead(header, false, "header-only");
  // A header-only read counts no subtitles and takes its title from the path, whatever the file
  // holds.
  FUZZ_CHECK(header.quoteCount == 0, "the header-only read reads no subtitle");
  FUZZ_CHECK(header.title == path + " (srt subtitles)", Printable(header.title));

  BookStore count;
  FUZZ_CHECK(count.LoadQuoteFile(path.c_str(), false, true), "count-only read failed");
  fuzz::CheckStoreAfterRead(count, false, "count-only");

  BookStore full;
  FUZZ_CHECK(full.LoadQuoteFile(path.c_str(), true, true), "full load failed");
  fuzz::CheckStoreAfterRead(full, true, "full load");

  // When nothing is counted, the full load still stores one quote, the explanation, so the counts
  // differ on purpose. The count comparison is made only in the other branch.
  if (count.quoteCount == 0) {
    FUZZ_CHECK(full.quoteCount == 1 && std::string(full.quotes[0]) == noQuotes,
               "a book without subtitle text gets the one explaining quote");
  } else {
    FUZZ_CHECK(count.quoteCount == full.quoteCount,
               "count-only read counted " + std::to_string(count.quoteCount) + ", full load " +
                   std::to_string(full.quoteCount));
    // A subtitle is cleaned lines joined with the line-break escape: never
    // empty, no line feed, nothing strippable at its ends.
    for (const std::string& q : fuzz::Quotes(full.quotes)) {
      FUZZ_CHECK(!q.empty() && q.find('\n') == std::string::npos, Printable(q));
      // Both ends are checked because the stripping applies at the start and at the end of each
      // line.
      FUZZ_CHECK(!IsStripped(static_cast<unsigned char>(q.front())) &&
                     !IsStripped(static_cast<unsigned char>(q.back())),
                 Printable(q));
    }
  }
  // The list is taken before SetLoaded reloads the store from its own path. The second load must
  // give the same quotes.
  const std::vector<std::string> quotes = fuzz::Quotes(full.quotes);
  fuzz::CheckQuoteAccess(full);
  full.SetLoaded(true);
  FUZZ_CHECK(fuzz::Quotes(full.quotes) == quotes,
             "a second full load differs");
  return 0;
}
