/*
 * Holds one quote book in memory and moves it between unread, counted and loaded states.
 * ResetQuotes drops the texts and the count, while UnloadQuotes drops only the texts. QuoteView
 * loads the book on demand through SetLoaded.
 */
#include "books/BookStore.h"

#include <climits>
#include <exception>

#include "kvutils/Kvutils_mini.h"

BookStore::~BookStore() { ResetQuotes(); }

void BookStore::ResetMeta(std::string filePath) {
  ResetQuotes();
  std::string rest = filePath;
  KV_SplitLastField(rest, title, '\\');
  infoText = "No meta info found in this quote file.";
  linkCaption = "No url found for this quote file.";
  linkUrl.clear();
}

void BookStore::ResetQuotes() {
  UnloadQuotes();
  quoteCount = 0;
  countComplete_ = false;
}

void BookStore::UnloadQuotes() {
  quotes.clear();
  loaded = false;
}

void BookStore::SetLoaded(bool load) {
  if (load && !loaded) {
    // A full load, keeping every quote's text.
    LoadQuoteFile(path.c_str(), true, true);
  } else if (!load && loaded) {
    UnloadQuotes();
  }
}

void BookStore::TakeReadFrom(BookStore& fresh) {
  quotes = std::move(fresh.quotes);
  path = std::move(fresh.path);
  title = std::move(fresh.title);
  linkUrl = std::move(fresh.linkUrl);
  linkCaption = std::move(fresh.linkCaption);
  infoText = std::move(fresh.infoText);
  loaded = fresh.loaded;
  quoteCount = fresh.quoteCount;
  countComplete_ = fresh.countComplete_;
  // Leaves `fresh` empty with a zero count.
  fresh.ResetQuotes();
}

std::string BookStore::GetQuote(int index) { return std::string(QuoteView(index)); }

std::string_view BookStore::QuoteView(int index) {
  SetLoaded(true);
  // The index is checked only after the load attempt. A failed load or an out-of-range index
  // returns a message held in notLoadedText_, which stays valid until the next such call.
  if (index >= 0 && index < quoteCount && loaded) return quotes[static_cast<size_t>(index)];
  notLoadedText_ = "quotes could not be loaded (#" + KV_IntToStr(index) + ").";
  return notLoadedText_;
}

void BookStore::AddQuote(const char* text, size_t length, bool storeText) {
  // Saturating here keeps the increment from overflowing; once the count saturates, further quotes
  // are dropped.
  if (quoteCount == INT_MAX) return;
  if (storeText) quotes.push_back(std::string_view(text, length));
  ++quoteCount;
}

