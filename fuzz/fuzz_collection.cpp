// The collection reader (XML parsed by TinyXML) in its three reading modes.
#include <string>
#include <vector>

#include "BookChecks.h"
#include "FuzzSupport.h"
#include "books/BookStore.h"

using fuzz::Printable;

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every run writes the same file name, so each input replaces the last one.
  const std::string path = fuzz::WriteFile("quotes.xwqs", data, size);

  // Each mode reads the same file into its own store, header-only, count-only, then full load, so
  // their results can be compared.
  BookStore header;
  const bool headerOk = header.LoadQuoteFile(path.c_str(), false, false);
  fuzz::CheckStoreAfterRead(header, false, "header-only");
  BookStore count;
  const bool countOk = count.LoadQuoteFile(path.c_str(), false, true);
  fuzz::CheckStoreAfterRead(count, false, "count-only");
  BookStore full;
  const bool fullOk = full.LoadQuoteFile(path.c_str(), true, true);
  fuzz::CheckStoreAfterRead(full, true, "full load");

  FUZZ_CHECK(headerOk == countOk && countOk == fullOk, "the modes disagree on the document");
  FUZZ_CHECK(full.title == "ZoreRuvive collection: '" + path + "'", Printable(full.title));
  if (!fullOk) {
    // A broken collection is a book of one quote that says why.
    FUZZ_CHECK(header.quoteCount == 1 && count.quoteCount == 1 && full.quoteCount == 1,
               "a broken collection counts one quote");
    // rfind at position 0 only tests for the prefix.
    FUZZ_CHECK(std::string(full.quotes[0]).rfind("ERROR: Failed to ", 0) == 0,
               Printable(std::string(full.quotes[0])));
  } else {
    FUZZ_CHECK(header.quoteCount == 0, "the header-only read counts no quote");
    // A well-formed collection with no selected quotes counts zero in the count-only read, yet the
    // full load stores one explaining quote.
    if (count.quoteCount == 0) {
      FUZZ_CHECK(full.quoteCount == 1 &&
                     std::string(full.quotes[0]) ==
                         "No active quotes found in zoreruvive file " + path + ".",
                 "a collection without selected quotes gets the one explaining quote");
    } else {
      FUZZ_CHECK(count.quoteCount == full.quoteCount,
                 "count-only read counted " + std::to_string(count.quoteCount) +
                     ", full load " + std::to_string(full.quoteCount));
      // Each stored quote must be non-empty, with no blank, tab, CR or LF at either end.
      for (const std::string& q : fuzz::Quotes(full.quotes)) {
        FUZZ_CHECK(!q.empty() && !IsSpace(q.front()) && !IsSpace(q.back()), Printable(q));
      }
    }
  }
  // Copied before CheckQuoteAccess unloads the store, so the reload by SetLoaded(true) can be
  // compared with the first load.
  const std::vector<std::string> quotes = fuzz::Quotes(full.quotes);
  fuzz::CheckQuoteAccess(full);
  full.SetLoaded(true);
  FUZZ_CHECK(fuzz::Quotes(full.quotes) == quotes,
             "a second full load differs");
  return 0;
}
