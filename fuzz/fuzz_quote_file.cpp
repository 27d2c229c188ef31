// The text quote-file reader in its three reading modes (header-only,
// count-only, full load), plain and fortune layouts and the header line.
#include <string>
#include <vector>

#include "BookChecks.h"
#include "FuzzSupport.h"
#include "books/BookStore.h"

using fuzz::Printable;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteFile("book.txt", data, size);

  BookStore header;
  FUZZ_CHECK(header.LoadQuoteFile(path.c_str(), false, false), "header-only read failed");
  fuzz::CheckStoreAfterRead(header, false, "header-only");
  FUZZ_CHECK(header.quoteCount <= 2, "header-only read counted " + std::to_string(header.quoteCount));

  BookStore count;
  FUZZ_CHECK(count.LoadQuoteFile(path.c_str(), false, true), "count-only read failed");
  fuzz::CheckStoreAfterRead(count, false, "count-only");

  BookStore full;
  FUZZ_CHECK(full.LoadQuoteFile(path.c_str(), true, true), "full load failed");
  fuzz::CheckStoreAfterRead(full, true, "full load");
  FUZZ_CHECK(count.quoteCount == full.quoteCount,
             "count-only read counted " + std::to_string(count.quoteCount) + ", full load " +
                 std::to_string(full.quoteCount));
  FUZZ_CHECK(full.path == path && count.path == path && header.path == path, "path");
  FUZZ_CHECK(full.title == count.title && full.infoText == count.infoText &&
                 full.linkCaption == count.linkCaption && full.linkUrl == count.linkUrl,
             "count-only read and full load disagree on the meta data");

  // A stored quote is one line of the file or a joined, trimmed fortune entry:
  // never empty, never holding a line feed or the end-of-file byte.
  for (const std::string& q : fuzz::Quotes(full.quotes)) {
    FUZZ_CHECK(!q.empty(), "empty quote");
    FUZZ_CHECK(q.find('\n') == std::string::npos && q.find('\x1A') == std::string::npos,
               Printable(q));
  }
  const std::vector<std::string> quotes = fuzz::Quotes(full.quotes);
  fuzz::CheckQuoteAccess(full);

  // Loading again (the store reads its own path) gives the same book.
  full.SetLoaded(true);
  FUZZ_CHECK(full.loaded && fuzz::Quotes(full.quotes) == quotes,
             "a second full load differs");
  return 0;
}
