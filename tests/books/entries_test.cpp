#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "BookTestFiles.h"
#include "books/ConfigEntryBook.h"
#include "books/KvConfigManager.h"

namespace {

std::vector<std::string> Names(KvConfigEntryManager& list) {
  std::vector<std::string> names;
  for (ConfigEntry* entry : list.entries) names.push_back(entry->GetName());
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  return items;
}

// A Unix symbolic link made under Wine: it shows as a folder that leads to its
// target (as a junction does on Windows). Removed again by the destructor, as
// Wine cannot delete a link to a folder itself.
class UnixFolderLink {
 public:
  UnixFolderLink(const std::string& target, const std::string& link)
      : target_(UnixName(target)), link_(UnixName(link)), linkPath_(link) {
    made_ = !target_.empty() && !link_.empty() &&
            RunAndWait("/bin/ln -s \"" + target_ + "\" \"" + link_ + "\"", true);
  }
  ~UnixFolderLink() {
    if (made_) RunAndWait("/bin/rm \"" + link_ + "\"", false);
  }
  bool Made() const { return made_; }

 private:
  // The Unix path of a Windows path that may not exist yet.
  static std::string UnixName(const std::string& path) {
    using UnixNameFn = char*(CDECL*)(LPCWSTR);
    auto unixName = reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return std::string();
    std::wstring wide(path.begin(), path.end());
    char* name = unixName(wide.c_str());
    if (name == nullptr) return std::string();
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
  }
  // Wine starts a Unix program as it would a Windows one; its end is seen on
  // the disk, with a deadline.
  bool RunAndWait(std::string command, bool appear) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      return false;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const DWORD start = GetTickCount();
    for (;;) {
      const bool present = GetFileAttributesA(linkPath_.c_str()) != INVALID_FILE_ATTRIBUTES;
      if (present == appear) return true;
      if (GetTickCount() - start > 10000) return false;
      Sleep(20);
    }
  }

  std::string target_;
  std::string link_;
  std::string linkPath_;
  bool made_ = false;
};

const unsigned long long kDay = 864000000000ULL;
const unsigned long long kYear2020 = 132223104000000000ULL;

}  // namespace

TEST(EntryName, Table) {
  struct Case {
    const char* path;
    const char* root;
    int mode;
    const char* name;
  } cases[] = {
      {"C:\\Q\\Books\\Proverbs.txt", "C:\\Q\\Books", 0, "Proverbs"},
      {"C:\\Q\\Books\\Proverbs.of.Old.txt", "", 0, "Proverbs"},
      {"C:/Q/notes", "", 0, "notes"},
      {"C:\\old.files\\notes", "", 0, "notes"},
      {"C:\\Q\\Skins\\Dark\\Blue.skn", "C:\\Q\\Skins", 0, "Dark\\Blue"},
      {"C:\\Q\\Skins\\Dark\\Blue.skn", "C:\\Q\\Skins", 2, "Skins\\Dark\\Blue"},
      {"C:\\Q\\Skins\\Dark\\Blue.skn", "C:\\Q\\Skins", 1, "Dark\\Blue\\"},
      {"C:\\Q\\Skins\\Dark\\Blue.skn", "C:\\Q\\Skins", 7, "Dark\\Blue"},
      {"C:\\Q\\x.txt", "C:\\Q\\x.txt", 0, ""},
      {"C:\\Q\\x.txt", "C:\\Q\\x.txt", 1, "\\"},
      {"C:\\Q\\x.txt", "C:\\Q\\x.txt", 2, "x.txt"},
      {"C:\\R\\a.b\\c.skn", "C:\\R", 0, "a"},
      {"C:\\R\\.hidden", "C:\\R", 0, ""},
      {"C:\\R.d\\Book.txt", "C:\\R.d", 0, "Book"},
      {"short", "a root longer than the path", 0, "short"},
      {"name", "", 0, "name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeEntryName(c.path, c.root, c.mode), c.name)
        << c.path << " root " << c.root << " mode " << c.mode;
  }
}

TEST(ConfigEntryTimes, CheckFileChangedAnswersOnceForEachChange) {
  TempFolder folder;
  std::string path = folder.Write("a.txt", "x");
  ASSERT_TRUE(SetWriteTime(path, kYear2020));
  ConfigEntry entry(path, folder.Path(), 0);
  EXPECT_EQ(entry.lastWriteTime.dwLowDateTime | entry.lastWriteTime.dwHighDateTime, 0u);
  EXPECT_EQ(entry.CheckFileChanged(), 1);
  EXPECT_EQ(entry.CheckFileChanged(), 0);
  ASSERT_TRUE(SetWriteTime(path, kYear2020 + kDay));
  EXPECT_EQ(entry.CheckFileChanged(), 1);
  EXPECT_EQ(entry.CheckFileChanged(), 0);
  ASSERT_TRUE(SetWriteTime(path, kYear2020 - kDay));
  EXPECT_EQ(entry.CheckFileChanged(), -1);
  // A deleted file reads as time zero.
  DeleteFileA(path.c_str());
  EXPECT_EQ(entry.CheckFileChanged(), -1);
  EXPECT_EQ(entry.lastWriteTime.dwLowDateTime | entry.lastWriteTime.dwHighDateTime, 0u);
  folder.Write("a.txt", "back");
  EXPECT_EQ(entry.CheckFileChanged(), 1);
}

// The lists own their entries through raw pointers: a copy would free them twice.
static_assert(!std::is_copy_constructible_v<KvBookManager> && !std::is_copy_assignable_v<KvBookManager>);
static_assert(!std::is_copy_constructible_v<KvConfigEntryManager>);

TEST(ConfigManager, AddScanFolderKeepsEachFolderOnce) {
  KvConfigEntryManager list;
  list.AddScanFolder("C:\\A\\|c:/a");
  EXPECT_EQ(list.scanFolders, "C:\\A");
  list.AddScanFolder("");
  list.AddScanFolder("| D:/B/ |C:\\a");
  EXPECT_EQ(list.scanFolders, "C:\\A|D:\\B");
  list.SetScanFolder("E:\\x");
  EXPECT_EQ(list.scanFolders, "E:\\x");
}

TEST(ConfigManager, RecursiveScanSkipsJunkAndOldFolders) {
  // Each name in a parent of its own: folder names ignore case on disk.
  TempFolder folder;
  const char* skipped[] = {"Junk", "JUNK", "junk", "Old", "OLD", "old", "Disabled"};
  const char* walked[] = {"JUnk", "disabled", "Older"};
  folder.Write("top.skn", "");
  folder.Write("top.txt", "");
  int parent = 0;
  for (const char* name : skipped) {
    std::string sub = "p" + std::to_string(parent++) + "\\" + name;
    folder.MakeFolder(sub.substr(0, sub.find('\\')));
    folder.MakeFolder(sub);
    folder.Write(sub + "\\s.skn", "");
  }
  for (const char* name : walked) {
    folder.MakeFolder(name);
    folder.Write(std::string(name) + "\\w.skn", "");
  }
  KvConfigEntryManager list;
  list.SetFilePattern("*.skn", false, true);
  list.SetScanFolder(folder.Path() + "\\");
  list.ScanFolders(true);
  EXPECT_EQ(Sorted(Names(list)), (std::vector<std::string>{"JUnk\\w", "Older\\w", "disabled\\w", "top"}));
  // Without recursion only the folder itself is listed.
  list.SetFilePattern("*.skn", false, false);
  list.ScanFolders(true);
  EXPECT_EQ(Names(list), std::vector<std::string>{"top"});
  // A second scan without clearing adds every file again.
  list.ScanFolders(false);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"top", "top"}));
}

TEST(ConfigManager, TwoPatternsWalkTheTreeOncePerPattern) {
  TempFolder folder;
  folder.MakeFolder("sub");
  folder.Write("a.one", "");
  folder.Write("b.two", "");
  folder.Write("sub\\c.one", "");
  folder.Write("sub\\d.two", "");
  KvConfigEntryManager list;
  list.SetFilePattern("*.one|*.two", false, true);
  list.SetScanFolder(folder.Path());
  list.ScanFolders(true);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "sub\\c", "b", "sub\\d"}));
  EXPECT_EQ(list.WalkFolder(folder.Path(), &list.filePatterns, true, false, nullptr), 4);
}

TEST(ConfigManager, FoldersAsEntries) {
  TempFolder folder;
  folder.MakeFolder("one");
  folder.MakeFolder("two");
  folder.Write("file.txt", "");
  KvConfigEntryManager list;
  list.SetFilePattern("*", true, false);
  list.SetScanFolder(folder.Path());
  list.ScanFolders(true);
  EXPECT_EQ(Sorted(Names(list)), (std::vector<std::string>{"one", "two"}));
}

TEST(ConfigManager, FolderItemsNamingFilesAndExclusions) {
  TempFolder folder;
  std::string book = folder.Write("single.txt", "");
  folder.MakeFolder("other");
  folder.Write("other\\o.txt", "");
  folder.MakeFolder("skipme");
  folder.Write("skipme\\s.txt", "");
  KvConfigEntryManager list;
  list.SetFilePattern("*.txt", false, false);
  // An item that names a file ends the walk of its list.
  EXPECT_EQ(list.WalkFolder(book + "|" + folder.File("other"), &list.filePatterns, false, false,
                            nullptr),
            1);
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0]->GetPath(), book);

  list.ClearEntries();
  list.excludeFolders = "|skip";
  list.SetScanFolder(folder.File("skipme") + "|" + folder.File("other"));
  list.ScanFolders(true);
  EXPECT_EQ(Names(list), std::vector<std::string>{"o"});
  EXPECT_EQ(list.FindEntryIndexByPath(folder.File("other\\o.txt")), 0);
  std::string upper = folder.File("other\\O.txt");
  EXPECT_EQ(list.FindEntryIndexByPath(upper), -1);

  list.includeFilter = "nomatch";
  list.ScanFolders(true);
  EXPECT_TRUE(list.entries.empty());
}

TEST(ConfigManager, RecursionStopsAtAFixedDepth) {
  TempFolder folder;
  std::string relative;
  for (int level = 0; level < 40; ++level) {
    relative += (level ? "\\" : "") + std::string("d");
    folder.MakeFolder(relative);
    folder.Write(relative + "\\f.skn", "");
  }
  KvConfigEntryManager list;
  list.SetFilePattern("*.skn", false, true);
  list.SetScanFolder(folder.Path());
  list.ScanFolders(true);
  EXPECT_EQ(list.entries.size(), 32u);
}

TEST(ConfigManager, FolderLoopsAreWalkedOnce) {
  // Links back to the folder they are in, two in one folder: without a guard
  // the walk doubles at every level.
  TempFolder folder;
  folder.Write("top.skn", "");
  folder.MakeFolder("Dark");
  folder.Write("Dark\\blue.skn", "");
  UnixFolderLink first(folder.Path(), folder.File("loopA"));
  UnixFolderLink second(folder.Path(), folder.File("loopB"));
  UnixFolderLink inner(folder.File("Dark"), folder.File("Dark\\again"));
  ASSERT_TRUE(first.Made() && second.Made() && inner.Made());
  KvConfigEntryManager list;
  list.SetFilePattern("*.skn|*.none", false, true);
  list.SetScanFolder(folder.Path());
  list.ScanFolders(true);
  EXPECT_EQ(Sorted(Names(list)), (std::vector<std::string>{"Dark\\blue", "top"}));
  // A link to a folder outside the tree is walked like a folder.
  TempFolder outside;
  outside.Write("far.skn", "");
  UnixFolderLink away(outside.Path(), folder.File("away"));
  ASSERT_TRUE(away.Made());
  list.ScanFolders(true);
  EXPECT_EQ(Sorted(Names(list)), (std::vector<std::string>{"Dark\\blue", "away\\far", "top"}));
}

// Names outside the ANSI code page, made through the wide API: the walk hands
// them on by their short names, which open; one without a short name (a volume
// without 8.3 names) is set aside for the user to hear of, once.
namespace {
const wchar_t* const kOutsideNames[] = {L"\x0446\x0438\x0442\x0430\x0442\x044b.txt",  // Cyrillic
                                        L"\x540d\x8a00.txt"};                               // Han
void BlankShortName(WIN32_FIND_DATAW& data) { data.cAlternateFileName[0] = L'\0'; }

// Two books named outside the code page, one plain book, and a sub-folder named
// outside it with a book inside.
void WriteOutsideNames(const TempFolder& folder) {
  const std::wstring wideFolder = Widen(folder.Path());
  for (const wchar_t* name : kOutsideNames) {
    ASSERT_TRUE(WriteWideFile(wideFolder + L"\\" + name, "Only one " + std::to_string(name[0]) + "\n"));
  }
  folder.Write("plain.txt", "plain quote\n");
  ASSERT_TRUE(CreateDirectoryW((wideFolder + L"\\\x03a9mega").c_str(), nullptr));
  ASSERT_TRUE(WriteWideFile(wideFolder + L"\\\x03a9mega\\deep.txt", "deep quote\n"));
}
}  // namespace

TEST(ConfigManager, NamesOutsideTheCodePageAreReadByTheirShortNames) {
  TempFolder folder;
  ASSERT_NO_FATAL_FAILURE(WriteOutsideNames(folder));
  const std::wstring wideFolder = Widen(folder.Path());
  for (const std::wstring& name : {std::wstring(kOutsideNames[0]), std::wstring(L"\x03a9mega")}) {
    if (!HasShortName(wideFolder + L"\\" + name)) GTEST_SKIP() << kNoShortNames;
  }

  KvBookManager books;
  books.SetFilePattern("*.txt", false, true);
  books.SetScanFolder(folder.Path());
  books.ScanFolders(true);
  ASSERT_EQ(books.entries.size(), 4u);
  std::vector<std::string> quotes;
  for (ConfigEntryBook* book : books.entries) {
    EXPECT_EQ(book->bookStore.GetPath().find('?'), std::string::npos) << book->GetPath();
    quotes.push_back(book->bookStore.GetQuote(0));
  }
  EXPECT_EQ(Sorted(quotes), Sorted({"Only one " + std::to_string(kOutsideNames[0][0]),
                                    "Only one " + std::to_string(kOutsideNames[1][0]), "plain quote",
                                    "deep quote"}));
  EXPECT_TRUE(books.unusableNames.empty());
  EXPECT_TRUE(books.TakeNewUnusableNames().empty());
}

// Without short names (as the listing of such a volume gives them) the two books
// and the sub-folder cannot be used: the user hears of them, once.
TEST(ConfigManager, NamesOutsideTheCodePageWithoutShortNamesAreReportedOnce) {
  TempFolder folder;
  ASSERT_NO_FATAL_FAILURE(WriteOutsideNames(folder));
  KvBookManager books;
  books.SetFilePattern("*.txt", false, true);
  books.SetScanFolder(folder.Path());
  books::SetListingHook(BlankShortName);
  books.ScanFolders(true);
  books::SetListingHook(nullptr);
  ASSERT_EQ(books.entries.size(), 1u);
  EXPECT_EQ(books.entries[0]->GetName(), "plain");
  const std::vector<std::string> expected =
      Sorted({folder.File("??????.txt"), folder.File("??.txt"), folder.File("?mega")});
  EXPECT_EQ(Sorted(books.unusableNames), expected);
  EXPECT_EQ(Sorted(books.TakeNewUnusableNames()), expected);
  // The next scan finds them again, but the user has heard of them.
  books::SetListingHook(BlankShortName);
  books.ScanFolders(true);
  books::SetListingHook(nullptr);
  EXPECT_EQ(books.unusableNames.size(), 3u);
  EXPECT_TRUE(books.TakeNewUnusableNames().empty());
}

// A pattern "*.txt" also matches the short (8.3) names that Windows volumes and
// Wine give "Tilde.txt~" (an editor's backup) and "Extra.txtx": only names whose
// own long name ends in the pattern's extension, in any case, become entries.
TEST(ConfigManager, OnlyLongNamesEndingInTheExtension) {
  TempFolder folder;
  for (const char* name : {"Book.txt", "Upper.TXT", "Tilde.txt~", "Extra.txtx", "Skin.skn",
                           "Skin.skn~", "Skin.sknx"}) {
    folder.Write(name, "quote\n");
  }
  folder.MakeFolder("Dark");
  folder.Write("Dark\\Blue.skn", "");
  folder.Write("Dark\\Blue.skn.bak~", "");
  folder.Write("Dark\\Blue.sknbak", "");
  const std::wstring wideFolder = Widen(folder.Path());
  ASSERT_TRUE(WriteWideFile(wideFolder + L"\\\x0446\x0438\x0442.txt~", "quote\n"));
  // Without short names the listing matches no such name: nothing to sort out.
  if (!HasShortName(wideFolder + L"\\Tilde.txt~")) GTEST_SKIP() << kNoShortNames;
  // The listing itself matches the short names here: the walk must sort them out.
  std::vector<std::string> listed;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder.Path() + "\\*.txt").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    listed.push_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  ASSERT_NE(std::find(listed.begin(), listed.end(), "Tilde.txt~"), listed.end())
      << "the listing does not show the fault";

  KvBookManager books;
  books.SetFilePattern("*.txt", false, false);
  books.SetScanFolder(folder.Path());
  books.ScanFolders(true);
  std::vector<std::string> paths;
  for (ConfigEntryBook* book : books.entries) paths.push_back(book->GetPath());
  EXPECT_EQ(Sorted(paths), Sorted({folder.File("Book.txt"), folder.File("Upper.TXT")}));
  EXPECT_TRUE(books.unusableNames.empty());

  KvConfigEntryManager skins;
  skins.SetFilePattern("*.skn", false, true);
  skins.SetScanFolder(folder.Path());
  skins.ScanFolders(true);
  EXPECT_EQ(Sorted(Names(skins)), (std::vector<std::string>{"Dark\\Blue", "Skin"}));
}

TEST(BookEntry, TitleFromHeaderEntryNameOrFileName) {
  TempFolder folder;
  folder.Write("Proverbs.txt", "Orvane||info\nq\n");
  folder.Write("Plain.txt", "q\n");
  folder.Write("Titled.txt", "Orvane|My Title\nq\n");
  KvBookManager books;
  books.SetFilePattern("*.txt", false, false);
  books.SetScanFolder(folder.Path());
  books.ScanFolders(true);
  ASSERT_EQ(books.entries.size(), 3u);
  std::vector<std::string> titles;
  for (ConfigEntryBook* book : books.entries) {
    EXPECT_FALSE(book->bookStore.loaded);
    titles.push_back(book->GetName() + "=" + book->bookStore.GetTitle());
  }
  EXPECT_EQ(Sorted(titles),
            (std::vector<std::string>{"Plain=Plain.txt", "Proverbs=Proverbs", "Titled=My Title"}));
}

TEST(BookEntry, StoreKnowsItsPathWhenTheFirstReadFails) {
  TempFolder folder;
  std::string path = folder.File("later.txt");
  ConfigEntryBook book(path, folder.Path(), 0);
  EXPECT_EQ(book.bookStore.path, path);
  WriteBytes(path, "now here\n");
  EXPECT_EQ(book.bookStore.GetQuote(0), "now here");
}

class BookReload : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.Write("Book.txt", "one\ntwo\nthree\n");
    SetWriteTime(path, kYear2020);
    books.SetFilePattern("*.txt", false, false);
    books.SetScanFolder(folder.Path());
    books.ScanFolders(true);
    ASSERT_EQ(books.entries.size(), 1u);
    book = books.entries[0];
  }
  void Rewrite(const std::string& text, unsigned long long time) {
    WriteBytes(path, text);
    SetWriteTime(path, time);
  }

  TempFolder folder;
  std::string path;
  KvBookManager books;
  ConfigEntryBook* book = nullptr;
};

TEST_F(BookReload, LoadedBookIsReadAgain) {
  book->bookStore.SetLoaded(true);
  EXPECT_FALSE(books.ReloadChangedEntries());
  Rewrite("four\nfive\n", kYear2020 + kDay);
  EXPECT_TRUE(books.ReloadChangedEntries());
  EXPECT_TRUE(book->bookStore.loaded);
  EXPECT_EQ(Items(book->bookStore.quotes), (std::vector<std::string>{"four", "five"}));
  EXPECT_FALSE(books.ReloadChangedEntries());
}

// A copy put over the book keeps the copy's date (Explorer's copy, a restore, an
// unzip): an earlier time is a change too. A file whose time cannot be read is none.
TEST_F(BookReload, OlderCopyOverTheBookIsReadAgain) {
  book->bookStore.SetLoaded(true);
  Rewrite("old\ncopy\n", kYear2020 - 30 * kDay);
  EXPECT_TRUE(books.ReloadChangedEntries());
  EXPECT_EQ(Items(book->bookStore.quotes), (std::vector<std::string>{"old", "copy"}));
  EXPECT_FALSE(books.ReloadChangedEntries());
  DeleteFileA(path.c_str());
  EXPECT_FALSE(books.ReloadChangedEntries());
  EXPECT_EQ(Items(book->bookStore.quotes), (std::vector<std::string>{"old", "copy"}));
  Rewrite("back\n", kYear2020 - 60 * kDay);
  EXPECT_TRUE(books.ReloadChangedEntries());
  EXPECT_EQ(Items(book->bookStore.quotes), std::vector<std::string>{"back"});
}

TEST_F(BookReload, UnloadedBookIsResetAndStaysUnloaded) {
  Rewrite("four\nfive\n", kYear2020 + kDay);
  EXPECT_TRUE(books.ReloadChangedEntries());
  EXPECT_FALSE(book->bookStore.loaded);
  EXPECT_EQ(book->bookStore.quoteCount, 0);
}

TEST_F(BookReload, DisabledBookIsNotTouchedUntilEnabled) {
  book->bookStore.SetLoaded(true);
  book->bookStore.enabled = false;
  Rewrite("four\n", kYear2020 + kDay);
  EXPECT_FALSE(books.ReloadChangedEntries());
  EXPECT_EQ(book->bookStore.quoteCount, 3);
  book->bookStore.enabled = true;
  EXPECT_TRUE(books.ReloadChangedEntries());
  EXPECT_EQ(Items(book->bookStore.quotes), std::vector<std::string>{"four"});
}

TEST_F(BookReload, FailedReadKeepsTheQuotesUntilTheFileChanges) {
  // A collection opens but no longer parses: its reader fails after the open.
  const std::string collection = folder.Write(
      "Book.xwqs",
      "<ArrayOfQuotePage><QuotePage><Items><SelectableQuote><Text>kept</Text></SelectableQuote>"
      "</Items></QuotePage></ArrayOfQuotePage>");
  SetWriteTime(collection, kYear2020);
  books.SetFilePattern("*.xwqs", false, false);
  books.ScanFolders(true);
  ASSERT_EQ(books.entries.size(), 1u);
  BookStore& store = books.entries[0]->bookStore;
  store.SetLoaded(true);
  ASSERT_EQ(Items(store.quotes), std::vector<std::string>{"kept"});
  WriteBytes(collection, "<ArrayOfQuotePage><QuotePage>");
  SetWriteTime(collection, kYear2020 + kDay);
  books.ReloadChangedEntries();
  EXPECT_TRUE(store.loaded);
  EXPECT_EQ(Items(store.quotes), std::vector<std::string>{"kept"});
  EXPECT_EQ(store.quoteCount, 1);
  // A file that opens but stays broken is not parsed again before every quote.
  EXPECT_FALSE(books.ReloadChangedEntries());
  EXPECT_EQ(Items(store.quotes), std::vector<std::string>{"kept"});
  WriteBytes(collection,
             "<ArrayOfQuotePage><QuotePage><Items><SelectableQuote><Text>new</Text>"
             "</SelectableQuote></Items></QuotePage></ArrayOfQuotePage>");
  SetWriteTime(collection, kYear2020 + 2 * kDay);
  EXPECT_TRUE(books.ReloadChangedEntries());
  EXPECT_EQ(Items(store.quotes), std::vector<std::string>{"new"});
}

TEST_F(BookReload, LockedFileKeepsTheBookAndIsTriedAgain) {
  book->bookStore.SetLoaded(true);
  Rewrite("four\n", kYear2020 + kDay);
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  books.ReloadChangedEntries();
  EXPECT_TRUE(book->bookStore.loaded);
  EXPECT_EQ(book->bookStore.quoteCount, 3);
  EXPECT_EQ(book->bookStore.quotes.size(), 3u);
  CloseHandle(lock);
  EXPECT_TRUE(books.ReloadChangedEntries());
  EXPECT_EQ(Items(book->bookStore.quotes), std::vector<std::string>{"four"});
}
