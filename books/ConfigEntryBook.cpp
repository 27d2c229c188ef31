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
  // A file that cannot be read now (locked, being written) keeps the book as it
  // is, and the old time makes the next change pass try again.
  if (!CanOpenForReading(bookStore.path)) {
    lastWriteTime = previousWriteTime;
    return;
  }
  const bool was = bookStore.loaded;
  bookStore.ResetQuotes();
  bookStore.SetLoaded(was);
  if (was && !bookStore.loaded) lastWriteTime = previousWriteTime;
}

bool ConfigEntryBook::LoadStore(const char* storePath, bool storeText, bool readAll) {
  bookStore.LoadQuoteFile(storePath, storeText, readAll);
  return true;
}

void ConfigEntryBook::ResetBookStore() { bookStore.ResetQuotes(); }

KvBookManager::KvBookManager() = default;
KvBookManager::~KvBookManager() = default;
