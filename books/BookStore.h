// One quote book in memory: its quotes, path, meta data and state.
#pragma once

#include <string>
#include <string_view>

#include "books/QuoteList.h"

// Collections larger than this are refused in every reading mode: each mode
// parses the whole file, and the parser holds the file and then a document
// tree of several times its size.
constexpr long long kCollectionMaxFileSize = 64LL * 1024 * 1024;

// The most of a book's title, info text and link caption that is kept, far above
// any real description: every book keeps them in memory.
constexpr size_t kMetaTextKeep = 64 * 1024;

// Quote texts may hold the escapes backslash-n (line break), backslash-t (tab)
// and a doubled backslash (one backslash).
class BookStore {
 public:
  BookStore() = default;
  ~BookStore();

  // Reads the book in one of three modes:
  //   header-only (false, false): meta data and at most two counted quotes;
  //   count-only  (false, true):  the whole file, counts without keeping text;
  //   full load   (true,  true):  the whole file, keeps every quote.
  // "xwqs" and "srt" files go to their own readers; every other file is a
  // text quote file. False when the file cannot be opened (or, for a
  // collection, cannot be used).
  bool LoadQuoteFile(const char* path, bool storeText, bool readAll);

  void ResetMeta(std::string path);
  void ResetQuotes();
  void UnloadQuotes();
  void SetLoaded(bool load);
  std::string GetQuote(int index);
  // The same text without a copy (a quote may be as long as its file): valid until
  // the book is read again, unloaded or destroyed.
  std::string_view QuoteView(int index);

  std::string GetTitle() const { return title; }
  void SetTitle(std::string newTitle) { title = std::move(newTitle); }
  std::string GetPath() const { return path; }
  std::string GetLinkUrl() const { return linkUrl; }
  std::string GetLinkCaption() const { return linkCaption; }
  std::string GetInfoText() const { return infoText; }

  // Takes over what `fresh` read (quotes, path, meta data, state); the enabled
  // flag stays this store's own.
  void TakeReadFrom(BookStore& fresh);

  bool ParseHeaderLine(std::string line);
  bool LoadZoreRuviveCollection(const char* path, bool storeText, bool readAll);
  bool LoadSubtitles(const char* path, bool storeText, bool readAll);

  // Writes every quote followed by `separator` to `path` (text mode: LF is
  // written as CR LF). The target is replaced only once the new file is
  // complete; on failure it stays as it was. False also when the book's file
  // cannot be read whole.
  bool ExportQuotes(std::string path, bool multiline, std::string separator);
  // "(12 entries; 1.50kb) - cached" or "(1.50kb) - on disk". A count is shown
  // only when it is the whole book's, never a header-only read's partial one.
  std::string GetStatsText();

  QuoteList quotes;
  std::string path;
  std::string title;
  std::string linkUrl;
  std::string linkCaption;
  std::string infoText;
  bool loaded = false;
  int quoteCount = -1;  // -1: never read
  bool enabled = true;

 private:
  // quoteCount is the whole book's count: the last read went through the file.
  bool countComplete_ = false;

  bool LoadTextQuoteFile(const char* path, bool storeText, bool readAll);
  // Adds one quote (kept only with storeText). Saturates at INT_MAX so that
  // quoteCount always equals quotes.size() while loaded.
  void AddQuote(const char* text, size_t length, bool storeText);

  std::string notLoadedText_;
};
