// A quote book found by the book scan, and the book list.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "books/BookStore.h"
#include "books/ConfigEntry.h"
#include "books/KvConfigManager.h"

class ConfigEntryBook : public ConfigEntry {
 public:
  // Reads the book's header at once, so its title is known before any quote
  // is loaded; a book without a title in its header is titled with its name.
  ConfigEntryBook(std::string path, std::string rootFolder, int nameMode);
  ~ConfigEntryBook() override;
  bool IsEnabled() override;
  // Re-reads a loaded book after its file changed; an unloaded one is reset.
  // A file that cannot be opened keeps the book as it was.
  void Reload() override;

  // LoadQuoteFile on the book; true whatever the read did.
  bool LoadStore(const char* path, bool storeText, bool readAll);
  void ResetBookStore();

  BookStore bookStore;
};

class KvBookManager : public KvConfigManager<ConfigEntryBook> {
 public:
  KvBookManager();
  ~KvBookManager() override;
  // The unusable names of the last scan that were not handed out before, so that
  // the user hears of each once.
  std::vector<std::string> TakeNewUnusableNames();

 private:
  std::set<std::string> toldNames_;
};
