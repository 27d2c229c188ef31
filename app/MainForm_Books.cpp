// The book list: scanning the Books folders, switching books on and off by the
// settings, loading them and counting their quotes.
#include <climits>

#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "platform/UserActions.h"

namespace {

// The name a book is listed and remembered under: its title, else its entry name.
std::string BookName(ConfigEntryBook& entry) {
  std::string title = entry.bookStore.GetTitle();
  return title.empty() ? entry.GetName() : title;
}

}  // namespace

void TMainForm::ScanBooks() {
  // The entries are rebuilt: remember which book the quote on display came from.
  const std::string currentPath = CurrentBookEntry ? CurrentBookEntry->GetPath() : std::string();
  CurrentBookEntry = nullptr;

  BookManager.SetFilePattern("*.txt", false, false);
  BookManager.SetScanFolder(ProgramBooksFolder);
  if (ProgramBooksFolder != UserBooksFolder) BookManager.AddScanFolder(UserBooksFolder);
  BookManager.ClearEntries();
  BookManager.ScanFolders(true);
  TellUnusableBooks(BookManager.TakeNewUnusableNames());

  if (!currentPath.empty()) {
    const int index = BookManager.FindEntryIndexByPath(currentPath);
    if (index >= 0) CurrentBookEntry = BookManager.entries[static_cast<size_t>(index)];
  }
  ApplyDisabledBooks();
  FillBookList();
  LoadEnabledBooks(true);
  CountQuotes();
}

// Books whose names the program cannot open are not skipped silently: the user
// hears of each once.
void TMainForm::TellUnusableBooks(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  std::string text =
      "These books could not be used: their names have characters outside the system's "
      "code page (the Windows language for non-Unicode programs), and no short (8.3) name.\n\n";
  for (const std::string& path : paths) text += path + "\n";
  text += "\nRename them with other characters, then rescan the book folder.";
  ShowUserBox(Handle(), text, "Orvane", MB_OK | MB_ICONWARNING);
}

void TMainForm::ApplyDisabledBooks() {
  if (!OptionsForm) return;
  const TStringList& disabled = OptionsForm->MemoDisabledBooks.Lines();
  const bool firstUse = OptionsForm->CheckBoxFirstUse.Checked();
  for (ConfigEntryBook* entry : BookManager.entries) {
    if (!entry) continue;
    const bool off = disabled.IndexOf(BookName(*entry)) >= 0 || firstUse;
    entry->bookStore.enabled = !off;
  }
}

void TMainForm::FillBookList() {
  if (!OptionsForm) return;
  TCheckListBox& list = OptionsForm->CheckListBoxBooks;
  list.Clear();
  for (ConfigEntryBook* entry : BookManager.entries) {
    // Row i is entry i, also for an entry that is missing.
    if (!entry) {
      list.AddItem("", false);
      continue;
    }
    list.AddItem(BookName(*entry), entry->bookStore.enabled);
  }
}

void TMainForm::LoadEnabledBooks(bool force) {
  for (ConfigEntryBook* entry : BookManager.entries) {
    if (!entry) continue;
    BookStore& book = entry->bookStore;
    if (!book.enabled) {
      book.SetLoaded(false);
    } else if (!book.loaded) {
      book.SetLoaded(true);
    } else if (force) {
      book.UnloadQuotes();
      book.SetLoaded(true);
    }
  }
}

void TMainForm::CountQuotes() {
  long long total = 0;
  for (ConfigEntryBook* entry : BookManager.entries) {
    if (!entry || !entry->bookStore.enabled) continue;
    BookStore& book = entry->bookStore;
    if (book.quoteCount == -1) book.LoadQuoteFile(book.path.c_str(), false, true);
    if (book.quoteCount > 0) total += book.quoteCount;
  }
  // The total is an int; a library beyond its range is counted up to the limit.
  TotalQuoteCount = total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

bool TMainForm::ReloadChangedBooks() {
  const bool reloaded = BookManager.ReloadChangedEntries();
  if (reloaded) CountQuotes();
  return reloaded;
}
