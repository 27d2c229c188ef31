// The book page of the Preferences dialog: the book switches, the information pane
// and the book menu (open the file, visit the web page, export, rescan).
#include "app/BookLinks.h"
#include "app/DialogRunner.h"
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "platform/UserActions.h"

BookStore* TOptionsForm::SelectedBook() {
  const int row = CheckListBoxBooks.ItemIndex();
  if (row < 0 || !MainForm) return nullptr;
  // Row i is book entry i (the list is filled from the entries in order).
  std::vector<ConfigEntryBook*>& entries = MainForm->BookManager.entries;
  if (row >= static_cast<int>(entries.size())) return nullptr;
  ConfigEntryBook* entry = entries[static_cast<size_t>(row)];
  return entry ? &entry->bookStore : nullptr;
}

// The unticked rows' texts (a grayed row counts as ticked): the switches are kept by
// book name.
void TOptionsForm::StoreDisabledBooks() {
  TStringList disabled;
  for (int row = 0; row < CheckListBoxBooks.Count(); ++row) {
    if (CheckListBoxBooks.State(row) == cbUnchecked) disabled.Add(CheckListBoxBooks.ItemText(row));
  }
  MemoDisabledBooks.SetLines(disabled);
}

void TOptionsForm::CheckListBoxBooksClick(TComponent*) {
  RichEditBookInfo.Clear();
  BookStore* book = SelectedBook();
  if (!book) return;
  RichEditBookInfo.AddLine(book->GetTitle() + " " + book->GetStatsText());
  RichEditBookInfo.AddLine(book->GetLinkUrl());
  RichEditBookInfo.AddLine(book->GetInfoText());
  RichEditBookInfo.AddLine("");
  RichEditBookInfo.AddLine("File location: " + book->GetPath());
}

// The user switched a book on or off: from now on the switches count, not the
// first-use default.
void TOptionsForm::CheckListBoxBooksClickCheck(TComponent*) { CheckBoxFirstUse.SetChecked(false); }

void TOptionsForm::EditThisBookItemClick(TComponent*) {
  BookStore* book = SelectedBook();
  if (book) OpenWithShell(book->GetPath());
}

// Only web pages are opened from a book's link.
void TOptionsForm::VisitWebpageforBookItemClick(TComponent*) {
  BookStore* book = SelectedBook();
  if (!book) return;
  const std::string target = WebLinkTarget(book->GetLinkUrl());
  if (!target.empty()) OpenWithShell(target);
}

void TOptionsForm::ExportBook(bool multiline, std::string separator) {
  BookStore* book = SelectedBook();
  if (!book) return;
  const std::string path = book->GetPath();
  const size_t slash = path.find_last_of("\\:");
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  SaveDialogExport.SetTitle("Exported " + book->GetTitle() + " As..");
  SaveDialogExport.SetFileName("exported_" + fileName);
  if (!RunFileDialog(SaveDialogExport, Handle())) return;
  const std::string target = SaveDialogExport.FileName();
  if (!book->ExportQuotes(target, multiline, separator)) {
    ShowUserBox(Handle(),
                "Could not export " + book->GetTitle() + " to " + target +
                    ".\nThe book's file could not be read, or the file there could not "
                    "be written; it was left as it was.",
                "Orvane", MB_OK | MB_ICONERROR);
  }
}

void TOptionsForm::MenuItemExportMultilinePercentsClick(TComponent*) { ExportBook(true, "\n%\n"); }

void TOptionsForm::MenuItemExportSingleLinesClick(TComponent*) { ExportBook(false, "\n"); }

void TOptionsForm::RescanBookDirectoryItemClick(TComponent*) {
  StoreDisabledBooks();
  if (MainForm) MainForm->ScanBooks();
}
