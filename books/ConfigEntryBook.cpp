#include "books/ConfigEntryBook.h"

#include <cstdio>

namespace {

bool CanOpenForReading(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace

ConfigEntryBook::ConfigEntryBook(std::string entryPath, std::string rootFolder, int nameMode)
    : ConfigEntry(entryPath, rootFolder, nameMode) {
  // The store knows its file even when this first read fails.
  bookStore.path = entryPath;
  LoadStore(entryPath.c_str(), false, false);
  if (bookStore.GetTitle().empty()) bookStore.SetTitle(name);
}

ConfigEntryBook::~ConfigEntryBook() { ResetBookStore(); }

bool ConfigEntryBook::IsEnabled() { return bookStore.enabled; }

void ConfigEntryBook::Reload() {
  // A file that cannot be read now (locked, being written, broken) keeps the
  // book as it is. Only one that cannot even be opened gets the old time back,
  // so the next change pass tries again; a broken one is read again once it
  // changes, not before every quote.
  if (!bookStore.loaded) {
    if (CanOpenForReading(bookStore.path)) {
      bookStore.ResetQuotes();
    } else {
      lastWriteTime = previousWriteTime;
    }
    return;
  }
  // Read into a store of its own, taken over only when the read succeeded.
  BookStore fresh;
  fresh.path = bookStore.path;
  if (!fresh.LoadQuoteFile(bookStore.path.c_str(), true, true) || !fresh.loaded) {
    if (!CanOpenForReading(bookStore.path)) lastWriteTime = previousWriteTime;
    return;
  }
  bookStore.TakeReadFrom(fresh);
}

bool ConfigEntryBook::LoadStore(const char* storePath, bool storeText, bool readAll) {
  bookStore.LoadQuoteFile(storePath, storeText, readAll);
  return true;
}

void ConfigEntryBook::ResetBookStore() { bookStore.ResetQuotes(); }

KvBookManager::KvBookManager() = default;
KvBookManager::~KvBookManager() = default;

std::vector<std::string> KvBookManager::TakeNewUnusableNames() {
  std::vector<std::string> fresh;
  for (const std::string& name : unusableNames) {
    if (toldNames_.insert(name).second) fresh.push_back(name);
  }
  return fresh;
}
