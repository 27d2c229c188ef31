// Checks shared by the book reader targets.
#pragma once

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "books/BookStore.h"

namespace fuzz {

// The stored quotes as strings (only size() and [] of the store's list).
template <typename List>
std::vector<std::string> Quotes(const List& list) {
  std::vector<std::string> quotes;
  for (size_t i = 0; i < list.size(); ++i) quotes.emplace_back(list[i]);
  return quotes;
}

// The store's invariants after a read in one of the three modes.
inline void CheckStoreAfterRead(BookStore& store, bool storeText, const char* mode) {
  const std::string where = std::string(mode) + ": ";
  FUZZ_CHECK(store.quoteCount >= 0, where + "negative count");
  FUZZ_CHECK(store.loaded == storeText, where + "loaded flag");
  if (storeText) {
    FUZZ_CHECK(static_cast<size_t>(store.quoteCount) == store.quotes.size(),
               where + "count " + std::to_string(store.quoteCount) + " but " +
                   std::to_string(store.quotes.size()) + " stored quotes");
  } else {
    FUZZ_CHECK(store.quotes.empty(), where + "quotes kept without storeText");
  }
}

// GetQuote gives the stored quotes and the not-loaded text outside the range.
inline void CheckQuoteAccess(BookStore& store) {
  for (size_t i = 0; i < store.quotes.size(); ++i) {
    FUZZ_CHECK(store.GetQuote(static_cast<int>(i)) == std::string(store.quotes[i]),
               "GetQuote(" + std::to_string(i) + ")");
  }
  FUZZ_CHECK(store.GetQuote(-1) == "quotes could not be loaded (#-1).", "GetQuote(-1)");
  FUZZ_CHECK(store.GetQuote(store.quoteCount) ==
                 "quotes could not be loaded (#" + std::to_string(store.quoteCount) + ").",
             "GetQuote(count)");
  const int count = store.quoteCount;
  store.SetLoaded(false);
  FUZZ_CHECK(!store.loaded && store.quotes.empty() && store.quoteCount == count,
             "unloading keeps the count and drops the quotes");
}

}  // namespace fuzz
