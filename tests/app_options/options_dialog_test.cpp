// The Preferences dialog driven through its real windows under Wine: its layout, the
// ways of closing it, the book list and its menu, the skin list, sound and font.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "books/BookPlatform.h"
#include "app/ClipboardPaste.h"
#include "kvutils/Kvutils_win_mini.h"
#include "platform/AppAutoRun.h"
#include "tests/app_options/AppFormsFixture.h"
#include "tests/support/HotKeyHolder.h"
#include "tests/support/WideProgramFolder.h"

using apptest::AppForms;
using apptest::ReadFileBytes;
using apptest::WindowText;

namespace {

// What runs inside the dialog's modal loop (one at a time, GUI thread only).
std::function<void()> g_whileOpen;

void CALLBACK RunWhileOpen(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  std::function<void()> action;
  action.swap(g_whileOpen);
  if (action) action();
}

// The Run value of a title of this test alone (so no other value is touched), removed
// when the test ends.
class TestRunValue {
 public:
  TestRunValue() : title_("Orvane options test " + std::to_string(GetCurrentProcessId())), oldTitle_(Application.Title()) {
    Application.SetTitle(title_);
  }
  ~TestRunValue() {
    RegDeleteKeyValueA(HKEY_CURRENT_USER, TacAppAutoRun::RunKey, title_.c_str());
    Application.SetTitle(oldTitle_);
  }
  std::string Data() const {
    char data[1024] = "";
    DWORD size = sizeof data;
    LONG r = RegGetValueA(HKEY_CURRENT_USER, TacAppAutoRun::RunKey, title_.c_str(), RRF_RT_REG_SZ, nullptr, data, &size);
    return r == ERROR_SUCCESS ? std::string(data) : std::string("<none>");
  }
  void Set(const std::string& data) const {
    RegSetKeyValueA(HKEY_CURRENT_USER, TacAppAutoRun::RunKey, title_.c_str(), REG_SZ, data.c_str(),
                    static_cast<DWORD>(data.size() + 1));
  }

 private:
  std::string title_, oldTitle_;
};

class OptionsDialog : public AppForms {
 protected:
  TOptionsForm& F() { return *OptionsForm; }

  // Three books: Alpha (https link), Beta (no link), Gamma ("www." link).
  void ScanThreeBooks() {
    WriteBook("a.txt", "Alpha Book", "https://alpha.example.org/", "one\r\ntwo\\nlines\r\n");
    WriteBook("b.txt", "Beta Book", "", "b1\r\n");
    WriteBook("c.txt", "Gamma Book", "www.gamma.example.org", "c1\r\n");
    MainForm->ScanBooks();
    ASSERT_EQ(F().CheckListBoxBooks.Count(), 3);
  }

  RECT RowRect(int row) {
    RECT r{};
    SendMessageA(F().CheckListBoxBooks.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&r));
    return r;
  }

  void ClickList(UINT down, UINT up, WPARAM flags, int x, int y) {
    HWND list = F().CheckListBoxBooks.Handle();
    SendMessageA(list, down, flags, MAKELPARAM(x, y));
    SendMessageA(list, up, 0, MAKELPARAM(x, y));
  }

  // "Preferences" from the quote window; whileOpen runs inside the dialog's loop once
  // it is shown, and must close it.
  void RunPreferences(std::function<void()> whileOpen) {
    F().HandleNeeded();
    g_whileOpen = std::move(whileOpen);
    SetTimer(nullptr, 0, 20, &RunWhileOpen);
    MainForm->PreferencesItemClick(nullptr);
    g_whileOpen = nullptr;
  }

  // Counts the runs of the close handler (it stays bound to FormClose).
  int* CountCloses() {
    auto count = std::make_shared<int>(0);
    TCloseEvent handler = F().OnClose;
    F().OnClose = [count, handler](TComponent* s, TCloseAction& a) {
      ++*count;
      handler(s, a);
    };
    closes_ = count;
    return count.get();
  }

  std::shared_ptr<int> closes_;
};

}  // namespace

TEST_F(OptionsDialog, LayoutFollowsTheDesign) {
  F().HandleNeeded();
  EXPECT_EQ(WindowText(F().Handle()), "Orvane Options");
  RECT client;
  GetClientRect(F().Handle(), &client);
  EXPECT_EQ(client.right, 399);
  EXPECT_EQ(client.bottom, 553);
  LONG style = GetWindowLongA(F().Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

  // Two tabs; the internal page has none. "General Options" is open by default.
  HWND tabs = F().PageControl.Handle();
  ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
  const char* captions[] = {"Books", "General Options"};
  for (int i = 0; i < 2; ++i) {
    char text[64] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, captions[i]);
  }
  EXPECT_EQ(F().PageControl.ActivePage(), &F().TabSheetGeneralOptions);

  struct Expect {
    TWinControl& control;
    const char* text;
    int left, top;
  } controls[] = {
      {F().GroupBox3, " Window Appearance ", 6, 8},
      {F().GroupBox1, "Triggers ", 6, 168},
      {F().GroupBox4, "Hotkeys ", 223, 168},
      {F().RadioGroupDateTime, " Date + Time Display", 223, 272},
      {F().RadioGroupWindowPosition, " Window Position ", 6, 369},
      {F().GroupBox2, " Window Size ", 140, 369},
      {F().CheckBoxAutoPopup, "Auto PopUp Timer Every", -1, -1},
      {F().CheckBoxUseSkin, "Use a visual appearance skin instead of default windows look:", -1, -1},
      {F().ButtonFont, "Configure Display Font", -1, -1},
      {F().CheckBoxShowQuoteOnStart, "Show quote on startup", -1, -1},
      {F().Label1, "Books Available (check one or more; right-click for actions):", -1, -1},
      {F().Label2, "Popup Quote :", -1, -1},
      {F().Label8, "Rand Quote Paste:", -1, -1},
  };
  for (const Expect& e : controls) {
    SCOPED_TRACE(e.control.Name());
    ASSERT_TRUE(e.control.HandleAllocated());
    EXPECT_EQ(WindowText(e.control.Handle()), e.text);
    if (e.left >= 0) {
      EXPECT_EQ(e.control.Left(), e.left);
      EXPECT_EQ(e.control.Top(), e.top);
    }
  }
  char cls[64] = "";
  GetClassNameA(F().HotKeyTrigger.Handle(), cls, sizeof cls);
  EXPECT_STREQ(cls, "msctls_hotkey32");
  EXPECT_EQ(GetWindowLongA(F().ComboBoxSkinList.Handle(), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  EXPECT_FALSE(IsWindowVisible(F().CheckBoxFirstUse.Handle()));
  EXPECT_FALSE(IsWindowEnabled(F().MemoDisabledBooks.Handle()));
  // The information pane's first text.
  EXPECT_EQ(F().RichEditBookInfo.Text(), "Info about Selected Book");

  // The book menu: captions (typos kept) and pictures.
  const std::vector<TMenuItem*>& items = F().PopupMenuBooks.Items();
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0]->Caption(), "&Edit This Book");
  EXPECT_EQ(items[1]->Caption(), "Visit Webpage for Book");
  EXPECT_TRUE(items[2]->IsSeparator());
  EXPECT_EQ(items[3]->Caption(), "E&xport this Book");
  ASSERT_EQ(items[3]->Items().size(), 2u);
  EXPECT_EQ(items[3]->Items()[0]->Caption(), "&Multiline entries separated by % (Fortune)");
  EXPECT_EQ(items[3]->Items()[1]->Caption(), "&Single line entires with embedded \\n");
  EXPECT_TRUE(items[4]->IsSeparator());
  EXPECT_EQ(items[5]->Caption(), "&Rescan Book Directory");
  EXPECT_EQ(items[0]->ImageIndex(), 12);
  EXPECT_EQ(items[5]->ImageIndex(), 13);
  EXPECT_EQ(F().PopupMenuBooks.Images(), &MainForm->ImageListMenus);
}

// OK, the close box (WM_CLOSE), the system menu and Alt+F4: each runs the close handler
// once, which stores the unticked books and applies them; the settings are saved; the
// window is kept for the next showing.
TEST_F(OptionsDialog, EveryWayOfClosingStoresAndAppliesTheChanges) {
  ScanThreeBooks();
  struct Way {
    const char* name;
    std::function<void(TOptionsForm&)> close;
  } ways[] = {
      {"OK button", [](TOptionsForm& f) { PostMessageA(f.ButtonOk.Handle(), BM_CLICK, 0, 0); }},
      {"close box", [](TOptionsForm& f) { PostMessageA(f.Handle(), WM_CLOSE, 0, 0); }},
      {"system menu", [](TOptionsForm& f) { PostMessageA(f.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4", [](TOptionsForm& f) { PostMessageA(f.Handle(), WM_SYSKEYDOWN, VK_F4, 0x20000001); }},
  };
  int* closes = CountCloses();
  const std::string ini = program_ + "Orvane.ini";
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(ways[i].name);
    DeleteFileA(ini.c_str());
    *closes = 0;
    HWND window = nullptr;
    const int row = static_cast<int>(i % 3);
    RunPreferences([&, row] {
      window = F().Handle();
      EXPECT_TRUE(IsWindowVisible(window));
      EXPECT_TRUE(F().Modal());
      // The user ticks every book on, then unticks one.
      for (int r = 0; r < 3; ++r) F().CheckListBoxBooks.SetChecked(r, true);
      RECT box = RowRect(row);
      ClickList(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, box.left + 5, (box.top + box.bottom) / 2);
      ways[i].close(F());
    });
    EXPECT_EQ(*closes, 1);
    EXPECT_FALSE(F().Modal());
    EXPECT_EQ(F().Handle(), window);  // kept between showings
    EXPECT_FALSE(IsWindowVisible(window));
    ASSERT_EQ(F().MemoDisabledBooks.Lines().Count(), 1);
    EXPECT_EQ(F().MemoDisabledBooks.Lines()[0], F().CheckListBoxBooks.ItemText(row));
    EXPECT_FALSE(F().CheckBoxFirstUse.Checked());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(MainForm->BookManager.entries[r]->bookStore.enabled, r != row);
    const std::string saved = ReadFileBytes(ini);
    EXPECT_NE(saved.find("MemoDisabledBooks.Lines=text:\"" + F().CheckListBoxBooks.ItemText(row) + "$0D$0A\""),
              std::string::npos);
    EXPECT_NE(saved.find("CheckBoxFirstUse.Checked=\"False\""), std::string::npos);
  }
}

TEST_F(OptionsDialog, AskedAgainWhileOpenItComesToTheFront) {
  int* closes = CountCloses();
  bool stillModal = false;
  RunPreferences([&] {
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    MainForm->PreferencesItemClick(nullptr);  // returns at once: no second dialog loop
    stillModal = F().Modal();
    EXPECT_EQ(GetForegroundWindow(), F().Handle());
    DestroyWindow(other);
    PostMessageA(F().Handle(), WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(stillModal);
  EXPECT_EQ(*closes, 1);
}

TEST_F(OptionsDialog, BookListClicksTicksAndSelection) {
  ScanThreeBooks();
  F().PageControl.SetActivePage(&F().TabSheetBooks);
  F().HandleNeeded();
  TCheckListBox& list = F().CheckListBoxBooks;
  EXPECT_TRUE(F().CheckBoxFirstUse.Checked());
  // First use: every book is off.
  for (int r = 0; r < 3; ++r) EXPECT_FALSE(list.Checked(r));

  // Ticks set by code fire nothing.
  list.SetChecked(1, true);
  EXPECT_TRUE(F().CheckBoxFirstUse.Checked());

  // A click on a row's text selects it (the pane shows the book) without ticking.
  RECT r0 = RowRect(0);
  ClickList(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, r0.left + 60, (r0.top + r0.bottom) / 2);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_FALSE(list.Checked(0));
  EXPECT_TRUE(F().CheckBoxFirstUse.Checked());
  EXPECT_EQ(F().SelectedBook(), &MainForm->BookManager.entries[0]->bookStore);

  // A click on the box toggles it and ends first use for good.
  ClickList(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, r0.left + 5, (r0.top + r0.bottom) / 2);
  EXPECT_TRUE(list.Checked(0));
  EXPECT_FALSE(F().CheckBoxFirstUse.Checked());
  F().CheckBoxFirstUse.SetChecked(true);
  ClickList(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, r0.left + 5, (r0.top + r0.bottom) / 2);
  EXPECT_FALSE(list.Checked(0));
  EXPECT_FALSE(F().CheckBoxFirstUse.Checked());

  // A right button press selects the row under the mouse (the menu acts on it).
  RECT r2 = RowRect(2);
  SendMessageA(list.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r2.left + 60, (r2.top + r2.bottom) / 2));
  EXPECT_EQ(list.ItemIndex(), 2);
  EXPECT_FALSE(list.Checked(2));
  EXPECT_NE(F().RichEditBookInfo.Text().find("Gamma Book"), std::string::npos);

  // A grayed row counts as on.
  list.SetState(0, cbGrayed);
  list.SetChecked(1, false);
  list.SetChecked(2, true);
  F().StoreDisabledBooks();
  ASSERT_EQ(F().MemoDisabledBooks.Lines().Count(), 1);
  EXPECT_EQ(F().MemoDisabledBooks.Lines()[0], "Beta Book");
}

TEST_F(OptionsDialog, InformationPaneShowsTheSelectedBook) {
  ScanThreeBooks();
  F().CheckListBoxBooks.SetItemIndex(0);
  F().CheckListBoxBooksClick(nullptr);
  const std::string path = program_ + "Books\\a.txt";
  BookStore* book = F().SelectedBook();
  ASSERT_NE(book, nullptr);
  TRichEdit& pane = F().RichEditBookInfo;
  EXPECT_EQ(pane.Line(0), "Alpha Book " + book->GetStatsText());
  EXPECT_EQ(pane.Line(1), "https://alpha.example.org/");
  EXPECT_EQ(pane.Line(2), "About it");
  EXPECT_EQ(pane.Line(3), "");
  EXPECT_EQ(pane.Line(4), "File location: " + path);
  // No link: the second line is empty.
  F().CheckListBoxBooks.SetItemIndex(1);
  F().CheckListBoxBooksClick(nullptr);
  EXPECT_EQ(F().RichEditBookInfo.Line(1), "");
  // No selection: the pane is empty.
  F().CheckListBoxBooks.SetItemIndex(-1);
  F().CheckListBoxBooksClick(nullptr);
  EXPECT_EQ(F().RichEditBookInfo.Text(), "");
}

TEST_F(OptionsDialog, BookMenuOpensOnlyTheFileAndWebPages) {
  ScanThreeBooks();
  // With no book selected the commands do nothing.
  for (TMenuItem* item : {&F().EditThisBookItem, &F().VisitWebpageforBookItem, &F().MenuItemExportSingleLines})
    item->Click();
  EXPECT_TRUE(opened_.empty());

  F().CheckListBoxBooks.SetItemIndex(0);
  F().EditThisBookItem.Click();
  F().VisitWebpageforBookItem.Click();
  F().CheckListBoxBooks.SetItemIndex(1);  // no link
  F().VisitWebpageforBookItem.Click();
  F().CheckListBoxBooks.SetItemIndex(2);  // "www." link
  F().VisitWebpageforBookItem.Click();
  std::vector<std::string> expected = {program_ + "Books\\a.txt", "https://alpha.example.org/",
                                       "http://www.gamma.example.org"};
  EXPECT_EQ(opened_, expected);

  // Links that are no web page are never handed to the shell.
  const char* unsafe[] = {"C:\\Windows\\System32\\calc.exe", "\\\\server\\share\\x.exe", "file:///C:/boot.ini",
                          "javascript:alert(1)", "cmd /c del", "http://"};
  for (const char* link : unsafe) {
    SCOPED_TRACE(link);
    opened_.clear();
    MainForm->BookManager.entries[1]->bookStore.linkUrl = link;
    F().CheckListBoxBooks.SetItemIndex(1);
    F().VisitWebpageforBookItem.Click();
    EXPECT_TRUE(opened_.empty());
  }
}

TEST_F(OptionsDialog, ExportWritesBothLayouts) {
  ScanThreeBooks();
  std::string title, proposed, target = program_ + "out.txt";
  DialogHooks().RunFileDialog = [&](TOpenDialog& dialog, HWND) {
    title = dialog.Title();
    proposed = dialog.FileName();
    dialog.SetFileName(target);
    return true;
  };
  F().CheckListBoxBooks.SetItemIndex(0);
  F().MenuItemExportMultilinePercents.Click();
  EXPECT_EQ(title, "Exported Alpha Book As..");
  EXPECT_EQ(proposed, "exported_a.txt");
  EXPECT_EQ(ReadFileBytes(target), "one\r\n%\r\ntwo\r\nlines\r\n%\r\n");

  F().MenuItemExportSingleLines.Click();
  EXPECT_EQ(ReadFileBytes(target), "one\r\ntwo\\nlines\r\n");

  // A book that is not in memory and whose file another program holds without
  // sharing: the export says it failed and the earlier export stays.
  BookStore& beta = MainForm->BookManager.entries[1]->bookStore;
  beta.SetLoaded(false);
  HANDLE lock = CreateFileA(beta.GetPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  F().CheckListBoxBooks.SetItemIndex(1);
  F().MenuItemExportSingleLines.Click();
  CloseHandle(lock);
  EXPECT_EQ(ReadFileBytes(target), "one\r\ntwo\\nlines\r\n");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("Could not export Beta Book to " + target + ".", 0), 0u) << messages_[0];

  // Cancelled: nothing is written.
  DeleteFileA(target.c_str());
  DialogHooks().RunFileDialog = [](TOpenDialog&, HWND) { return false; };
  F().MenuItemExportSingleLines.Click();
  EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
}

namespace {
void BlankShortName(WIN32_FIND_DATAW& data) { data.cAlternateFileName[0] = L'\0'; }

const wchar_t kCyrillicBook[] = L"\x0446\x0438\x0442\x0430\x0442\x044b.txt";
const wchar_t kHanBook[] = L"\x540d\x8a00.txt";
}  // namespace

// Books named outside the code page are listed by their short names and read.
TEST_F(OptionsDialog, BooksNamedOutsideTheCodePage) {
  ScanThreeBooks();
  const std::wstring books = Widen(program_ + "Books\\");
  ASSERT_TRUE(WriteWideFile(books + kCyrillicBook, "Orvane|Cyrillic Book||||\r\nc\r\n"));
  ASSERT_TRUE(WriteWideFile(books + kHanBook, "Orvane|Han Book||||\r\nh\r\n"));
  if (!HasShortName(books + kCyrillicBook)) GTEST_SKIP() << kNoShortNames;
  F().RescanBookDirectoryItem.Click();
  ASSERT_EQ(F().CheckListBoxBooks.Count(), 5);
  EXPECT_TRUE(messages_.empty());
  std::vector<std::string> read;
  for (ConfigEntryBook* entry : MainForm->BookManager.entries) {
    read.push_back(entry->bookStore.GetTitle() + ": " + entry->bookStore.GetQuote(0));
  }
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::string>{"Alpha Book: one", "Beta Book: b1", "Cyrillic Book: c",
                                            "Gamma Book: c1", "Han Book: h"}));
}

// When they have no short names (as the listing of a volume without 8.3 names gives
// them), the scan tells the user which ones it could not use, once.
TEST_F(OptionsDialog, BooksNamedOutsideTheCodePageWithoutShortNamesAreNamedOnce) {
  ScanThreeBooks();
  const std::wstring books = Widen(program_ + "Books\\");
  ASSERT_TRUE(WriteWideFile(books + kCyrillicBook, "Orvane|Cyrillic Book||||\r\nc\r\n"));
  ASSERT_TRUE(WriteWideFile(books + kHanBook, "Orvane|Han Book||||\r\nh\r\n"));
  books::SetListingHook(BlankShortName);
  F().RescanBookDirectoryItem.Click();
  F().RescanBookDirectoryItem.Click();
  books::SetListingHook(nullptr);
  EXPECT_EQ(F().CheckListBoxBooks.Count(), 3);
  ASSERT_EQ(messages_.size(), 1u) << "told once";
  EXPECT_NE(messages_[0].find(program_ + "Books\\??????.txt\n"), std::string::npos) << messages_[0];
  EXPECT_NE(messages_[0].find(program_ + "Books\\??.txt\n"), std::string::npos) << messages_[0];
}

TEST_F(OptionsDialog, RescanKeepsTheSwitchesAndFindsNewBooks) {
  ScanThreeBooks();
  for (int r = 0; r < 3; ++r) F().CheckListBoxBooks.SetChecked(r, r != 1);
  F().CheckBoxFirstUse.SetChecked(false);
  WriteBook("d.txt", "Delta Book", "", "d1\r\n");
  F().RescanBookDirectoryItem.Click();
  TCheckListBox& list = F().CheckListBoxBooks;
  ASSERT_EQ(list.Count(), 4);
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(list.ItemText(r));
    EXPECT_EQ(list.Checked(r), list.ItemText(r) != "Beta Book");
  }
}

TEST_F(OptionsDialog, SkinListFindsTheSkinsAndTakesTheChoice) {
  const std::string skins = program_ + "Skins";
  CreateDirectoryA(skins.c_str(), nullptr);
  const std::string skin = ReadFileBytes(ORVANE_SKINS_DIR "/Longhorn.skn");
  ASSERT_FALSE(skin.empty());
  apptest::WriteFileBytes(skins + "\\Longhorn.skn", skin);
  apptest::WriteFileBytes(skins + "\\Other.skn", skin);

  F().FormShow(nullptr);
  ASSERT_EQ(F().ComboBoxSkinList.Items().Count(), 2);
  const int longhorn = F().ComboBoxSkinList.Items().IndexOf("Longhorn");
  ASSERT_GE(longhorn, 0);
  EXPECT_EQ(F().ComboBoxSkinList.ItemIndex(), longhorn);
  // The default name becomes the file's full path; filling the list applies nothing.
  EXPECT_EQ(F().SkinFileName(), skins + "\\Longhorn.skn");
  EXPECT_FALSE(MainForm->SkinData1.Active());

  // With skinning off a choice is only stored; with it on, it shows at once.
  F().ComboBoxSkinList.SetItemIndex(1 - longhorn);
  F().ComboBoxSkinListChange(&F().ComboBoxSkinList);
  EXPECT_EQ(F().SkinFileName(), skins + "\\Other.skn");
  EXPECT_FALSE(MainForm->SkinData1.Active());
  F().ComboBoxSkinList.SetItemIndex(longhorn);
  F().ComboBoxSkinListChange(&F().ComboBoxSkinList);
  F().CheckBoxUseSkin.SetChecked(true);
  F().ComboBoxSkinList.SetItemIndex(1 - longhorn);
  F().ComboBoxSkinListChange(&F().ComboBoxSkinList);
  EXPECT_EQ(F().SkinFileName(), skins + "\\Other.skn");
  EXPECT_TRUE(MainForm->SkinData1.Active());
  F().CheckBoxUseSkin.Click();  // off, applied at once
  EXPECT_FALSE(MainForm->SkinData1.Active());

  // No skins folder: an empty list, the stored name stays.
  apptest::RemoveTree(skins);
  F().EditSkinFileName.SetText("Mine");
  F().FillSkinList();
  EXPECT_EQ(F().ComboBoxSkinList.Items().Count(), 0);
  EXPECT_EQ(F().SkinFileName(), "Mine");
}

TEST_F(OptionsDialog, SoundFileBrowseAndPlay) {
  EXPECT_EQ(F().SoundFilePath(), program_ + "Sounds\\notifyquiet.wav");
  std::string initialDir, proposed;
  DialogHooks().RunFileDialog = [&](TOpenDialog& dialog, HWND) {
    initialDir = dialog.InitialDir();
    proposed = dialog.FileName();
    dialog.SetFileName("D:\\sounds\\bell.wav");
    return true;
  };
  F().ButtonBrowseSoundFile.Click();
  EXPECT_EQ(initialDir, program_ + "Sounds");
  EXPECT_EQ(proposed, "notifyquiet.wav");
  EXPECT_EQ(F().EditSoundFile.Text(), "D:\\sounds\\bell.wav");
  EXPECT_EQ(F().SoundFilePath(), "D:\\sounds\\bell.wav");

  // A file that cannot be read: the player's message, the old sound stays.
  MainForm->acWavPlayer1.WaveSound.Assign(std::vector<char>(44, 'x'), "old.wav");
  F().SpeedButtonPlay.Click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "This file can not be uploaded.");
  EXPECT_EQ(MainForm->acWavPlayer1.WaveSound.FileName(), "old.wav");

  // The sound group's box switches the edit and both buttons.
  F().HandleNeeded();
  F().CheckBoxSoundOnPopUp.SetChecked(true);
  F().CheckBoxSoundOnPopUp.Click();
  EXPECT_FALSE(F().CheckBoxSoundOnPopUp.Checked());
  for (TWinControl* c : std::initializer_list<TWinControl*>{&F().EditSoundFile, &F().ButtonBrowseSoundFile,
                                                            &F().SpeedButtonPlay})
    EXPECT_FALSE(IsWindowEnabled(c->Handle())) << c->Name();
  F().CheckBoxSoundOnPopUp.Click();
  EXPECT_TRUE(IsWindowEnabled(F().EditSoundFile.Handle()));
}

// "Start with Windows" unticked in the dialog: closing it applies the options, which
// deletes the Run value from the real registry.
TEST_F(OptionsDialog, StartWithWindowsUntickedRemovesTheRunValue) {
  TestRunValue run;
  F().CheckBoxStartWithWindows.SetChecked(true);
  MainForm->ApplyOptions(true);
  EXPECT_EQ(run.Data(), "\"" + Application.ExeName() + "\" /autorun");

  RunPreferences([&] {
    SendMessageA(F().CheckBoxStartWithWindows.Handle(), BM_CLICK, 0, 0);  // the user unticks it
    PostMessageA(F().ButtonOk.Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_FALSE(F().CheckBoxStartWithWindows.Checked());
  EXPECT_EQ(run.Data(), "<none>");
}

// "Start with Windows" follows the copy that runs, in the real registry: a copy whose
// folder was moved finds the Run value naming the old place, and names itself in it
// at start-up and when Preferences closes with OK. A second copy in another folder,
// its box unticked, leaves the first copy's value alone; the copy it names removes it.
TEST_F(OptionsDialog, StartWithWindowsNamesTheRunningCopy) {
  TestRunValue run;
  TempFolder temp;
  WideProgramFolder first(temp);  // a folder named outside the code page, by its short name
  ASSERT_TRUE(first.Made());
  if (!HasShortName(first.Folder())) GTEST_SKIP() << kNoShortNames;
  const std::wstring moved = Widen(temp.Path()) + L"\\moved", second = Widen(temp.MakeFolder("second"));
  ASSERT_TRUE(WriteWideFile(second + L"\\Orvane.exe", "MZ"));
  auto startsFrom = [](const std::wstring& folder) {
    std::string exe;
    KV_AnsiPathOf(folder + L"\\Orvane.exe", exe);
    return "\"" + exe + "\" /autorun";
  };
  auto pressOk = [&] { PostMessageA(F().ButtonOk.Handle(), BM_CLICK, 0, 0); };

  F().CheckBoxStartWithWindows.SetChecked(true);
  MainForm->ApplyOptions(true);  // the start-up's
  const std::string before = run.Data();
  EXPECT_EQ(before, startsFrom(first.Folder()));

  ASSERT_TRUE(MoveFileW(first.Folder().c_str(), moved.c_str()));
  WideProgramFolder::Report(moved + L"\\Orvane.exe");
  MainForm->ApplyOptions(true);
  EXPECT_EQ(run.Data(), startsFrom(moved));
  run.Set(before);  // the old place again
  RunPreferences(pressOk);
  EXPECT_EQ(run.Data(), startsFrom(moved));

  WideProgramFolder::Report(second + L"\\Orvane.exe");
  F().CheckBoxStartWithWindows.SetChecked(false);
  MainForm->ApplyOptions(true);
  EXPECT_EQ(run.Data(), startsFrom(moved));
  RunPreferences(pressOk);
  EXPECT_EQ(run.Data(), startsFrom(moved));

  WideProgramFolder::Report(moved + L"\\Orvane.exe");
  MainForm->ApplyOptions(true);
  EXPECT_EQ(run.Data(), "<none>");
}

TEST_F(OptionsDialog, OnTheHourFollowsTheTimerBoxAndTheFontIsChosen) {
  F().HandleNeeded();
  F().CheckBoxOnTheHour.SetChecked(true);
  F().CheckBoxAutoPopup.SetChecked(false);
  F().FormShow(nullptr);
  EXPECT_FALSE(IsWindowEnabled(F().CheckBoxOnTheHour.Handle()));
  EXPECT_TRUE(F().CheckBoxOnTheHour.Checked());  // the tick stays
  F().CheckBoxAutoPopup.Click();
  EXPECT_TRUE(IsWindowEnabled(F().CheckBoxOnTheHour.Handle()));
  F().CheckBoxAutoPopup.Click();
  EXPECT_FALSE(IsWindowEnabled(F().CheckBoxOnTheHour.Handle()));

  DialogHooks().RunFontDialog = [](TFontDialog& dialog, HWND) {
    TFont font = dialog.Font();
    font.SetName("Courier New");
    dialog.SetFont(font);
    return true;
  };
  F().ButtonFont.Click();
  EXPECT_EQ(F().FontDialog.Font().Name(), "Courier New");
}

// Group boxes paint their inside, and the controls in them sit on the button face.
TEST_F(OptionsDialog, GroupBoxesPaintTheirInside) {
  F().HandleNeeded();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 200);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (TWinControl* group : std::initializer_list<TWinControl*>{&F().GroupBox1, &F().RadioGroupDateTime,
                                                                &F().CheckBoxSoundOnPopUp}) {
    SCOPED_TRACE(group->Name());
    SetPixel(dc, 20, 30, RGB(0, 0, 0));
    SendMessageA(group->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_EQ(GetPixel(dc, 20, 30), face);
    HWND child = GetWindow(group->Handle(), GW_CHILD);
    ASSERT_NE(child, nullptr);
    SetBkColor(dc, RGB(255, 255, 255));
    EXPECT_NE(SendMessageA(group->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(child)), 0);
    EXPECT_EQ(GetBkColor(dc), face);
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// The program ended while the dialog is open (the loop gets the quit message): the dialog
// is never closed, but the book switches the user made are saved. Run in a child process,
// since the quit ends this process's message loop for good.
TEST_F(OptionsDialog, EndingTheProgramWhileOpenKeepsTheBookSwitches) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ScanThreeBooks();
        RunPreferences([this] {
          for (int r = 0; r < 3; ++r) F().CheckListBoxBooks.SetChecked(r, r != 1);
          PostQuitMessage(0);
        });
        const std::string saved = ReadFileBytes(program_ + "Orvane.ini");
        const bool kept = saved.find("MemoDisabledBooks.Lines=text:\"Beta Book$0D$0A\"") != std::string::npos;
        EndChild(kept);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {

// A window's client area as it paints itself (WM_PRINTCLIENT, so no screen is read).
struct Rendering {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

Rendering Render(HWND hwnd, const std::function<void(HDC, const RECT&)>& paint) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  Rendering r;
  r.width = rc.right;
  r.height = rc.bottom;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.width, r.height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  paint(dc, rc);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) r.pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return r;
}

Rendering RenderWindow(HWND hwnd) {
  return Render(hwnd, [hwnd](HDC dc, const RECT& rc) {
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  });
}

// Pixels inside the frame (3 pixels in) that differ from the face, taken at the corner.
int PicturePixels(const Rendering& r) {
  const COLORREF face = r.At(3, 3);
  int count = 0;
  for (int y = 3; y < r.height - 3; ++y)
    for (int x = 3; x < r.width - 3; ++x) count += r.At(x, y) != face;
  return count;
}

// Whether a combination is free for another program: not registered by anyone.
bool FreeForOthers(TShortCut shortCut) {
  const BOOL free = RegisterHotKey(nullptr, 0x7000, HotKeyShortcutToModifiers(shortCut), shortCut & 0xFF);
  if (free) UnregisterHotKey(nullptr, 0x7000);
  return free != FALSE;
}

// The control that has the keyboard focus (a radio button or a check box caption counts
// as its group).
std::string FocusName() {
  for (HWND h = GetFocus(); h; h = GetParent(h))
    if (TWinControl* c = TWinControl::FromHandle(h)) return c->Name();
  return "(none)";
}

HWND RadioButton(TRadioGroup& group, int index) {
  HWND b = GetWindow(group.Handle(), GW_CHILD);
  for (int i = 0; b && i < index; ++i) b = GetWindow(b, GW_HWNDNEXT);
  return b;
}

}  // namespace

// The browse and play buttons show their pictures, enabled and greyed, in the standard
// look and with the skin, whether the skin came on while the dialog was open or before it
// was first shown (as at start-up).
TEST_F(OptionsDialog, PictureButtonsKeepTheirPicturesWithTheSkin) {
  const std::string skins = program_ + "Skins";
  CreateDirectoryA(skins.c_str(), nullptr);
  apptest::WriteFileBytes(skins + "\\Longhorn.skn", ReadFileBytes(ORVANE_SKINS_DIR "/Longhorn.skn"));
  HWND play = nullptr;
  TSkin skin;
  ASSERT_TRUE(ParseSkinText(ReadFileBytes(ORVANE_SKINS_DIR "/Longhorn.skn"), skin));
  const COLORREF skinFace = skin.Button;
  const auto check = [&](const char* state, bool skinned) {
    SCOPED_TRACE(state);
    ASSERT_EQ(MainForm->SkinData1.Active(), skinned);
    const COLORREF face = skinned ? MainForm->SkinData1.ButtonColor() : GetSysColor(COLOR_BTNFACE);
    // The picture alone, on the face, tells how many of its pixels show.
    const Rendering icon = Render(play, [&](HDC dc, const RECT& rc) {
      SetDCBrushColor(dc, face);
      FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      DrawIconEx(dc, 3, 3, reinterpret_cast<HICON>(SendMessageA(play, BM_GETIMAGE, IMAGE_ICON, 0)), 0, 0, 0,
                 nullptr, DI_NORMAL);
    });
    const int iconPixels = PicturePixels(icon);
    ASSERT_GT(iconPixels, 40);
    for (bool enabled : {true, false}) {
      SCOPED_TRACE(enabled ? "enabled" : "disabled");
      F().CheckBoxSoundOnPopUp.SetChecked(enabled);
      ASSERT_EQ(IsWindowEnabled(play) != FALSE, enabled);
      const Rendering button = RenderWindow(play);
      if (skinned) EXPECT_EQ(button.At(3, 3), face);
      else EXPECT_NE(button.At(3, 3), skinFace);
      EXPECT_GT(PicturePixels(button), iconPixels / 2);
    }
  };
  // Switched on from the dialog.
  RunPreferences([&] {
    play = F().SpeedButtonPlay.Handle();
    check("standard look", false);
    F().CheckBoxUseSkin.Click();
    check("skin switched on in the dialog", true);
    F().CheckBoxUseSkin.Click();
    check("skin switched off again", false);
    F().Close();
  });
  // On before the dialog's windows were first shown.
  delete OptionsForm;
  OptionsForm = new TOptionsForm();
  F().CheckBoxStartWithWindows.SetChecked(false);
  F().HotKeyTrigger.SetHotKey(0);
  F().HotKeyTriggerRandQuote.SetHotKey(0);
  F().CheckBoxUseSkin.SetChecked(true);
  MainForm->ApplySkin();
  RunPreferences([&] {
    play = F().SpeedButtonPlay.Handle();
    check("skin on at start-up", true);
    F().Close();
  });
}

namespace {

// The colour a window erases its background with.
COLORREF Erased(HWND hwnd) {
  return Render(hwnd, [hwnd](HDC dc, const RECT&) {
           SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
         }).At(2, 2);
}

// Polls (from the thread's timer, so it runs inside any modal loop) for a visible
// system dialog of this thread; gives up after about five seconds.
HWND g_systemDialog = nullptr;
std::function<void(HWND)> g_onSystemDialog;
int g_pollsLeft = 0;

BOOL CALLBACK FindSystemDialog(HWND hwnd, LPARAM) {
  char cls[16] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  if (IsWindowVisible(hwnd) && std::string(cls) == "#32770") {
    g_systemDialog = hwnd;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK PollSystemDialog(HWND, UINT, UINT_PTR id, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), FindSystemDialog, 0);
  if (!g_systemDialog && --g_pollsLeft > 0) return;
  KillTimer(nullptr, id);
  if (g_systemDialog) {
    g_onSystemDialog(g_systemDialog);
    PostMessageA(g_systemDialog, WM_COMMAND, IDCANCEL, 0);
  }
}

}  // namespace

// With the skin on, the system's file dialog keeps the standard look whole: neither its
// background nor the colours it gives its controls are the skin's.
TEST_F(OptionsDialog, SkinLeavesTheSystemFileDialogAlone) {
  const std::string skins = program_ + "Skins";
  CreateDirectoryA(skins.c_str(), nullptr);
  apptest::WriteFileBytes(skins + "\\Longhorn.skn", ReadFileBytes(ORVANE_SKINS_DIR "/Longhorn.skn"));
  F().CheckBoxSoundOnPopUp.SetChecked(true);
  bool seen = false;
  RunPreferences([&] {
    F().CheckBoxUseSkin.Click();
    ASSERT_TRUE(MainForm->SkinData1.Active());
    const COLORREF skinWindow = MainForm->SkinData1.WindowColor();
    // The options dialog itself is skinned.
    EXPECT_EQ(Erased(F().Handle()), skinWindow);
    g_systemDialog = nullptr;
    g_pollsLeft = 100;
    g_onSystemDialog = [&](HWND dialog) {
      seen = true;
      EXPECT_NE(Erased(dialog), skinWindow);
      HWND control = GetWindow(dialog, GW_CHILD);
      ASSERT_NE(control, nullptr);
      const Rendering colours = Render(dialog, [&](HDC dc, const RECT&) {
        SendMessageA(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
        SetPixel(dc, 0, 0, GetBkColor(dc));
      });
      EXPECT_NE(colours.At(0, 0), skinWindow);
    };
    SetTimer(nullptr, 0, 50, &PollSystemDialog);
    F().ButtonBrowseSoundFile.Click();  // the real dialog; cancelled by the poll
    F().Close();
  });
  EXPECT_TRUE(seen);
}

// Tab and Shift+Tab, typed for real, visit the controls as the eye reads the page: group
// by group, top to bottom, left to right within a group, the OK button last.
TEST_F(OptionsDialog, TabAndShiftTabFollowTheLayout) {
  F().CheckBoxAutoPopup.SetChecked(true);  // "On the Hour" takes the focus too
  F().CheckBoxSoundOnPopUp.SetChecked(true);
  struct Page {
    TTabSheet& page;
    std::vector<std::string> order;
  } pages[] = {
      {F().TabSheetGeneralOptions,
       {"PageControl", "CheckBoxUseSkin", "ComboBoxSkinList", "ButtonFont", "CheckBoxSoundOnPopUp",
        "EditSoundFile", "ButtonBrowseSoundFile", "SpeedButtonPlay", "CheckBoxStartWithWindows",
        "CheckBoxCheckUpdates", "CheckBoxHotkeyToggles", "CheckBoxPopupFocus", "CheckBoxAutoPopup",
        "acNumberEditPopUpMinutes", "CheckBoxOnTheHour", "CheckBoxAutoHide", "acNumberEditAutoHideTime",
        "CheckBoxShowQuoteOnStart", "HotKeyTrigger", "HotKeyTriggerRandQuote", "RadioGroupDateTime",
        "RadioGroupWindowPosition", "acNumberEditMaxWidth", "acNumberEditMaxHeight", "CheckBoxForceMonitor",
        "acNumberEditMonitorId", "CheckBoxExpandWindow", "CheckBoxShrinkFonts", "CheckBoxPreferWideWindow",
        "ButtonOk"}},
      {F().TabSheetBooks, {"PageControl", "CheckListBoxBooks", "RichEditBookInfo", "ButtonOk"}},
  };
  for (Page& p : pages) {
    SCOPED_TRACE(p.page.Name());
    std::vector<std::string> forward, backward;
    RunPreferences([&] {
      F().PageControl.SetActivePage(&p.page);
      if (apptest::FrontWithFocus(F().Handle(), F().PageControl.Handle())) {
        for (size_t i = 0; i < p.order.size() && apptest::TypeKeys(VK_TAB); ++i) forward.push_back(FocusName());
        for (size_t i = 0; i < p.order.size() && apptest::TypeKeys(0x2000 | VK_TAB); ++i)
          backward.push_back(FocusName());
      }
      PostMessageA(F().Handle(), WM_CLOSE, 0, 0);
    });
    std::vector<std::string> expectForward(p.order.begin() + 1, p.order.end());
    expectForward.push_back(p.order[0]);  // round again
    std::vector<std::string> expectBackward(p.order.rbegin(), p.order.rend());
    EXPECT_EQ(forward, expectForward);
    EXPECT_EQ(backward, expectBackward);
  }
  F().CheckBoxSoundOnPopUp.SetChecked(false);
}

// Arrow keys move the selection within a radio group, round at the ends.
TEST_F(OptionsDialog, ArrowKeysMoveWithinARadioGroup) {
  TRadioGroup& group = F().RadioGroupWindowPosition;
  group.SetItemIndex(1);
  struct Step {
    WORD key;
    int item;
  } steps[] = {{VK_DOWN, 2}, {VK_RIGHT, 3}, {VK_DOWN, 0}, {VK_UP, 3}, {VK_LEFT, 2}};
  std::vector<std::pair<int, bool>> seen;  // selected item, focus on it
  RunPreferences([&] {
    if (apptest::FrontWithFocus(F().Handle(), RadioButton(group, 1))) {
      for (const Step& s : steps) {
        if (!apptest::TypeKeys(s.key)) break;
        seen.emplace_back(group.ItemIndex(), GetFocus() == RadioButton(group, group.ItemIndex()));
      }
    }
    PostMessageA(F().Handle(), WM_CLOSE, 0, 0);
  });
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, steps[i].item) << "step " << i;
    EXPECT_TRUE(seen[i].second) << "step " << i;
  }
  // Only the selected item is ticked.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(SendMessageA(RadioButton(group, i), BM_GETCHECK, 0, 0), i == 2 ? BST_CHECKED : BST_UNCHECKED);
}

// Enter and Esc, typed for real, close the dialog as OK does wherever the focus is,
// except where the control needs the key: an open drop-down list closes first, and a
// hotkey editor keeps Enter typed with Ctrl.
TEST_F(OptionsDialog, EnterAndEscCloseAsOkDoes) {
  ScanThreeBooks();
  TOptionsForm& f = F();
  struct Case {
    const char* name;
    TTabSheet& page;
    TWinControl& focus;
    std::vector<WORD> keptKeys;  // typed first; the dialog stays open
    WORD key;
  } cases[] = {
      {"check box", f.TabSheetGeneralOptions, f.CheckBoxUseSkin, {}, VK_RETURN},
      {"number", f.TabSheetGeneralOptions, f.acNumberEditMaxWidth, {}, VK_RETURN},
      {"hotkey Enter", f.TabSheetGeneralOptions, f.HotKeyTrigger, {0x4000 | VK_RETURN}, VK_RETURN},
      {"hotkey Esc", f.TabSheetGeneralOptions, f.HotKeyTrigger, {}, VK_ESCAPE},
      {"skin list", f.TabSheetGeneralOptions, f.ComboBoxSkinList, {VK_F4, VK_ESCAPE}, VK_ESCAPE},
      {"font button", f.TabSheetGeneralOptions, f.ButtonFont, {}, VK_ESCAPE},
      {"book list Enter", f.TabSheetBooks, f.CheckListBoxBooks, {}, VK_RETURN},
      {"book list Esc", f.TabSheetBooks, f.CheckListBoxBooks, {VK_SPACE}, VK_ESCAPE},
      {"book info", f.TabSheetBooks, f.RichEditBookInfo, {}, VK_ESCAPE},
  };
  int* closes = CountCloses();
  bool fonts = false;
  DialogHooks().RunFontDialog = [&](TFontDialog&, HWND) { return fonts = true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *closes = 0;
    fonts = false;
    bool front = false, typed = true, keptOpen = true, closed = false;
    RunPreferences([&] {
      f.PageControl.SetActivePage(&c.page);
      front = apptest::FrontWithFocus(f.Handle(), c.focus.Handle());
      if (front) {
        for (WORD k : c.keptKeys) {
          typed = typed && apptest::TypeKeys(k);
          keptOpen = keptOpen && f.ModalResult() == 0;
        }
        typed = typed && apptest::TypeKeys(c.key);
      }
      closed = f.ModalResult() != 0;
      if (!closed) PostMessageA(f.Handle(), WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(front);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(closed);
    EXPECT_EQ(*closes, 1);
    EXPECT_FALSE(fonts);  // Esc on a push button is not a click on it
  }
}

// A key typed into a hotkey editor without Ctrl or Alt (bare or with Shift) becomes Alt+key,
// as the standard hotkey control's rules have it: a bare letter would otherwise be taken
// from every program.
TEST_F(OptionsDialog, HotKeyEditorGivesAPlainKeyAlt) {
  const struct {
    WORD typed;
    TShortCut stored;
  } cases[] = {
      {'A', scAlt | 'A'},
      {scShift | 'B', scAlt | 'B'},
      {VK_F5, scAlt | VK_F5},
      {scCtrl | 'Q', scCtrl | 'Q'},
      {scCtrl | scShift | 'D', scCtrl | scShift | 'D'},
  };
  THotKey& editor = F().HotKeyTrigger;
  std::vector<std::pair<TShortCut, LRESULT>> seen;  // held value, shown value
  RunPreferences([&] {
    if (apptest::FrontWithFocus(F().Handle(), editor.Handle())) {
      for (const auto& c : cases) {
        if (!apptest::TypeKeys(c.typed)) break;
        seen.emplace_back(editor.HotKey(), SendMessageA(editor.Handle(), HKM_GETHOTKEY, 0, 0));
      }
    }
    PostMessageA(F().Handle(), WM_CLOSE, 0, 0);
  });
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, cases[i].stored) << "case " << i;
    EXPECT_EQ(seen[i].second, ShortCutToHotKeyValue(cases[i].stored)) << "case " << i;
  }
  EXPECT_NE(MainForm->PopupHotKeyId, 0) << "Ctrl+Shift+D";
  editor.SetHotKey(0);
  MainForm->RegisterHotKeys();
}

// A stored hotkey that cannot serve as a global hotkey (a hand-edited or older settings
// file: no Ctrl or Alt, a window command, a clipboard key) is kept in the settings and
// shown in Preferences as stored, but not registered: its key stays with the other
// programs. It is named with its reason at start-up and each time Preferences closes.
TEST_F(OptionsDialog, StoredHotKeyThatCannotServeIsNamedAndShownAsStored) {
  const char* noCtrlOrAlt = "without Ctrl or Alt it would take the key from every program";
  const char* windowCommand = "a window command of every program";
  const char* clipboardKey = "a clipboard key of every program";
  const struct {
    TShortCut popup, paste;
    const char *popupReason, *pasteReason;  // null: registered
  } cases[] = {
      {'W', scShift | VK_F9, noCtrlOrAlt, noCtrlOrAlt},
      {scAlt | VK_F4, scCtrl | 'V', windowCommand, clipboardKey},
      {scAlt | VK_SPACE, scShift | VK_INSERT, windowCommand, clipboardKey},
      {scCtrl | VK_ESCAPE, scShift | VK_DELETE, windowCommand, clipboardKey},
      {scCtrl | scAlt | scShift | VK_F9, scAlt | scShift | VK_F10, nullptr, nullptr},
  };
  TOptionsForm& f = F();
  const std::string ini = program_ + "Orvane.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(ShortCutToText(c.popup) + ", " + ShortCutToText(c.paste));
    WriteFileBytes(ini, "[OptionsForm.rsPropSaver1]\r\nHotKeyTrigger.HotKey=" + std::to_string(c.popup) +
                            "\r\nHotKeyTriggerRandQuote.HotKey=" + std::to_string(c.paste) + "\r\n");
    ASSERT_TRUE(MainForm->LoadOptions());
    messages_.clear();
    MainForm->ApplyOptions(true);  // as the start-up does
    MainForm->TellRefusedHotKeys();
    LRESULT shownPopup = -1, shownPaste = -1;
    RunPreferences([&] {
      shownPopup = SendMessageA(f.HotKeyTrigger.Handle(), HKM_GETHOTKEY, 0, 0);
      shownPaste = SendMessageA(f.HotKeyTriggerRandQuote.Handle(), HKM_GETHOTKEY, 0, 0);
      PostMessageA(f.ButtonOk.Handle(), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(shownPopup, ShortCutToHotKeyValue(c.popup));
    EXPECT_EQ(shownPaste, ShortCutToHotKeyValue(c.paste));
    EXPECT_EQ(f.HotKeyTrigger.HotKey(), c.popup);
    EXPECT_EQ(f.HotKeyTriggerRandQuote.HotKey(), c.paste);
    EXPECT_NE(ReadFileBytes(ini).find("HotKeyTrigger.HotKey=" + std::to_string(c.popup) + "\r\n"), std::string::npos);
    EXPECT_EQ(MainForm->PopupHotKeyId != 0, c.popupReason == nullptr);
    EXPECT_EQ(MainForm->PasteHotKeyId != 0, c.pasteReason == nullptr);
    // Free for any program exactly when the program did not take it.
    EXPECT_EQ(FreeForOthers(c.popup), c.popupReason != nullptr);
    EXPECT_EQ(FreeForOthers(c.paste), c.pasteReason != nullptr);
    // Named at start-up, and again when Preferences closed.
    if (!c.popupReason) {
      EXPECT_EQ(messages_, std::vector<std::string>{});
    } else {
      ASSERT_EQ(messages_.size(), 2u);
      EXPECT_EQ(messages_[1], messages_[0]);
      EXPECT_NE(messages_[0].find("These hotkeys could not be registered."), std::string::npos) << messages_[0];
      EXPECT_NE(messages_[0].find("Popup Quote: " + ShortCutToText(c.popup) + " (" + c.popupReason + ")"),
                std::string::npos)
          << messages_[0];
      EXPECT_NE(messages_[0].find("Rand Quote Paste: " + ShortCutToText(c.paste) + " (" + c.pasteReason + ")"),
                std::string::npos)
          << messages_[0];
    }
    MainForm->UnregisterHotKeys();
  }
  f.HotKeyTrigger.SetHotKey(0);
  f.HotKeyTriggerRandQuote.SetHotKey(0);
}

// A hotkey that another program registered first is named to the user: once at start-up,
// and once after Preferences closes (the dialog gone by then), for each close while it is
// held; a hotkey free again is registered and named no more.
TEST_F(OptionsDialog, HotKeyHeldByAnotherProgramIsNamed) {
  const TShortCut popup = scCtrl | scAlt | scShift | 'J', paste = scCtrl | scAlt | scShift | VK_F9;
  TOptionsForm& f = F();
  f.HotKeyTrigger.SetHotKey(popup);
  f.HotKeyTriggerRandQuote.SetHotKey(paste);
  std::vector<std::string> boxes;
  bool overTheDialog = false;
  Seams().ShowMessageBox = [&](HWND, const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    overTheDialog = overTheDialog || IsWindowVisible(f.Handle());
    return IDOK;
  };
  auto pressOk = [&] { PostMessageA(f.ButtonOk.Handle(), BM_CLICK, 0, 0); };
  {
    HotKeyHolder other(paste);
    ASSERT_TRUE(other.Held());
    MainForm->ApplyOptions(true);  // as the start-up does
    MainForm->TellRefusedHotKeys();
    EXPECT_NE(MainForm->PopupHotKeyId, 0);
    EXPECT_EQ(MainForm->PasteHotKeyId, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Rand Quote Paste: Ctrl+Shift+Alt+F9"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("Popup Quote"), std::string::npos) << boxes[0];
    RunPreferences(pressOk);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], boxes[0]);

    MainForm->UnregisterHotKeys();
    HotKeyHolder another(popup);
    ASSERT_TRUE(another.Held());
    RunPreferences(pressOk);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[2].find("Popup Quote: Ctrl+Shift+Alt+J"), std::string::npos) << boxes[2];
    EXPECT_NE(boxes[2].find("Rand Quote Paste: Ctrl+Shift+Alt+F9"), std::string::npos) << boxes[2];
  }
  RunPreferences(pressOk);
  EXPECT_EQ(boxes.size(), 3u);
  EXPECT_NE(MainForm->PopupHotKeyId, 0);
  EXPECT_NE(MainForm->PasteHotKeyId, 0);

  // Held again, and another program's exit request waits in the queue as the dialog
  // closes: the exit is carried out, and no box waits for the user.
  MainForm->UnregisterHotKeys();
  HotKeyHolder again(paste);
  ASSERT_TRUE(again.Held());
  MainForm->HandleNeeded();
  RunPreferences([&] {
    pressOk();
    PostMessageA(MainForm->Handle(), WM_USER, 98, 99);
  });
  EXPECT_TRUE(MainForm->ExitRequested);
  EXPECT_EQ(boxes.size(), 3u);
  EXPECT_FALSE(overTheDialog);
  f.HotKeyTrigger.SetHotKey(0);
  f.HotKeyTriggerRandQuote.SetHotKey(0);
  MainForm->UnregisterHotKeys();
}

// Shift+Tab out of a hotkey editor: the Shift reaches the editor before the Tab moves on,
// and its release lands in the editor before. Neither loses its shortcut, nor does one
// left holding only a modifier.
TEST_F(OptionsDialog, TabbingThroughTheHotKeyEditorsKeepsTheirShortcuts) {
  const TShortCut popup = 32855, paste = 49239;  // Alt+W, Ctrl+Alt+W
  TOptionsForm& f = F();
  f.HotKeyTrigger.SetHotKey(popup);
  f.HotKeyTriggerRandQuote.SetHotKey(paste);
  auto shown = [](THotKey& editor) { return SendMessageA(editor.Handle(), HKM_GETHOTKEY, 0, 0); };
  std::vector<std::string> focus;
  std::vector<LRESULT> shownPopup, shownPaste;
  TShortCut afterModifier = 1;
  RunPreferences([&] {
    if (apptest::FrontWithFocus(f.Handle(), f.HotKeyTrigger.Handle())) {
      for (WORD key : {WORD(VK_TAB), WORD(scShift | VK_TAB), WORD(scShift | VK_TAB)}) {
        if (!apptest::TypeKeys(key)) break;
        focus.push_back(FocusName());
        shownPopup.push_back(shown(f.HotKeyTrigger));
        shownPaste.push_back(shown(f.HotKeyTriggerRandQuote));
      }
      // Ctrl pressed and let go, then away: nothing changes.
      if (apptest::FrontWithFocus(f.Handle(), f.HotKeyTriggerRandQuote.Handle()) && apptest::TypeKeys(VK_CONTROL) &&
          apptest::TypeKeys(VK_TAB))
        afterModifier = f.HotKeyTriggerRandQuote.HotKey();
      shownPaste.push_back(shown(f.HotKeyTriggerRandQuote));
    }
    PostMessageA(f.Handle(), WM_CLOSE, 0, 0);
  });
  const std::vector<std::string> expectFocus{"HotKeyTriggerRandQuote", "HotKeyTrigger", "CheckBoxShowQuoteOnStart"};
  EXPECT_EQ(focus, expectFocus);
  EXPECT_EQ(shownPopup, std::vector<LRESULT>(3, ShortCutToHotKeyValue(popup)));
  EXPECT_EQ(shownPaste, std::vector<LRESULT>(4, ShortCutToHotKeyValue(paste)));
  EXPECT_EQ(afterModifier, paste);
  EXPECT_EQ(f.HotKeyTrigger.HotKey(), popup);
  EXPECT_EQ(f.HotKeyTriggerRandQuote.HotKey(), paste);
  // Closing the dialog registered both.
  EXPECT_NE(MainForm->PopupHotKeyId, 0);
  EXPECT_NE(MainForm->PasteHotKeyId, 0);
  f.HotKeyTrigger.SetHotKey(0);
  f.HotKeyTriggerRandQuote.SetHotKey(0);
  MainForm->RegisterHotKeys();
}

// Backspace, Delete or Space (with Shift too), typed for real into an editor holding
// Alt+Shift+K, show "None" and clear it: OK stores 0 and registers nothing, so the
// combination is free for others.
TEST_F(OptionsDialog, KeysThatEmptyTheEditorClearTheHotKey) {
  const TShortCut held = scAlt | scShift | 'K';
  THotKey& editor = F().HotKeyTrigger;
  // Keys that empty the system's control: Backspace and Delete, Space, also with Shift.
  for (WORD key : {WORD(VK_BACK), WORD(VK_DELETE), WORD(VK_SPACE), WORD(0x2000 | VK_BACK),
                   WORD(0x2000 | VK_SPACE)}) {
    SCOPED_TRACE(key);
    editor.SetHotKey(held);
    MainForm->RegisterHotKeys();
    ASSERT_NE(MainForm->PopupHotKeyId, 0);
    bool typed = false;
    TShortCut value = held;
    LRESULT shown = -1;
    RunPreferences([&] {
      if (apptest::FrontWithFocus(F().Handle(), editor.Handle()) && apptest::TypeKeys(key)) {
        typed = true;
        value = editor.HotKey();
        shown = SendMessageA(editor.Handle(), HKM_GETHOTKEY, 0, 0);
        apptest::TypeKeys(VK_RETURN);  // OK
      }
      if (F().Modal() && F().ModalResult() == 0) PostMessageA(F().Handle(), WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(typed);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(editor.HotKey(), 0);
    EXPECT_EQ(MainForm->PopupHotKeyId, 0);
    EXPECT_NE(ReadFileBytes(program_ + "Orvane.ini").find("HotKeyTrigger.HotKey=0\r\n"), std::string::npos);
    const BOOL free = RegisterHotKey(nullptr, 0x7000, MOD_ALT | MOD_SHIFT, 'K');
    if (free) UnregisterHotKey(nullptr, 0x7000);
    EXPECT_TRUE(free);
  }
  MainForm->UnregisterHotKeys();
}

namespace {

// Closes a menu that a key opened (Alt+Space, the window menu) from its own loop.
void CALLBACK EndOpenMenu(HWND, UINT, UINT_PTR, DWORD) {
  if (FindWindowA("#32768", nullptr)) EndMenu();
}

}  // namespace

// Every kind of key a user can type, bare and with Shift, Ctrl, Alt and Ctrl+Alt, typed for
// real into the pop-up editor of the real dialog, which is then closed with OK (or closed
// by the key itself: Enter, Esc, Alt+F4). Once the keys are let go, the editor shows what
// it holds; OK stores exactly that and registers it, and what it registers is held for
// real. A key without Ctrl or Alt becomes Alt+key; Backspace, Delete and Space without
// them clear it; a window command, a clipboard key, Enter, Esc and Tab, or modifiers
// alone leave it as it was.
TEST_F(OptionsDialog, EveryKeyTypedIsShownStoredAndRegisteredAlike) {
  const TShortCut before = scCtrl | scAlt | scShift | VK_F11;
  const TShortCut kept = 1;  // in the table: the editor keeps `before`
  const TShortCut C = scCtrl, A = scAlt, CA = scCtrl | scAlt;
  const WORD mods[] = {0, scShift, scCtrl, scAlt, scCtrl | scAlt};
  const struct {
    WORD key;
    TShortCut expect[5];  // bare, Shift, Ctrl, Alt, Ctrl+Alt
  } rows[] = {
      {'W', {A | 'W', A | 'W', C | 'W', A | 'W', CA | 'W'}},
      {'C', {A | 'C', A | 'C', kept, A | 'C', CA | 'C'}},
      {'V', {A | 'V', A | 'V', kept, A | 'V', CA | 'V'}},
      {'7', {A | '7', A | '7', C | '7', A | '7', CA | '7'}},
      {VK_F5, {A | VK_F5, A | VK_F5, C | VK_F5, A | VK_F5, CA | VK_F5}},
      {VK_F4, {kept, kept, kept, kept, CA | VK_F4}},
      {VK_F10, {A | VK_F10, A | VK_F10, C | VK_F10, A | VK_F10, CA | VK_F10}},
      {VK_BACK, {0, 0, C | VK_BACK, A | VK_BACK, CA | VK_BACK}},
      {VK_DELETE, {0, kept, C | VK_DELETE, A | VK_DELETE, CA | VK_DELETE}},
      {VK_SPACE, {0, 0, C | VK_SPACE, kept, CA | VK_SPACE}},
      {VK_INSERT, {A | VK_INSERT, kept, kept, A | VK_INSERT, CA | VK_INSERT}},
      {VK_RETURN, {kept, kept, kept, kept, kept}},
      {VK_ESCAPE, {kept, kept, kept, kept, kept}},
      {VK_TAB, {kept, kept, kept, kept, kept}},
      {VK_LEFT, {A | VK_LEFT, A | VK_LEFT, C | VK_LEFT, A | VK_LEFT, CA | VK_LEFT}},
      {VK_NUMPAD5, {A | VK_NUMPAD5, A | VK_NUMPAD5, C | VK_NUMPAD5, A | VK_NUMPAD5, CA | VK_NUMPAD5}},
      {VK_DIVIDE, {A | VK_DIVIDE, A | VK_DIVIDE, C | VK_DIVIDE, A | VK_DIVIDE, CA | VK_DIVIDE}},
      {VK_CONTROL, {kept, kept, kept, kept, kept}},  // modifiers alone, let go again
      {VK_MENU, {kept, kept, kept, kept, kept}},
  };
  TOptionsForm& f = F();
  THotKey& editor = f.HotKeyTrigger;
  const UINT_PTR menuCloser = SetTimer(nullptr, 0, 100, &EndOpenMenu);
  std::vector<std::string> faults;
  for (const auto& row : rows) {
    for (size_t m = 0; m < std::size(mods); ++m) {
      const WORD typed = static_cast<WORD>(mods[m] | row.key);
      const TShortCut expected = row.expect[m] == kept ? before : row.expect[m];
      const std::string name = ShortCutToText(typed);
      editor.SetHotKey(before);
      bool typedIn = false;
      LRESULT shown = -1;
      TShortCut held = 0;
      RunPreferences([&] {
        f.PageControl.SetActivePage(&f.TabSheetGeneralOptions);
        if (apptest::FrontWithFocus(f.Handle(), editor.Handle()) &&
            apptest::TypeKeys(typed, [&] { return f.ModalResult() != 0; })) {
          typedIn = true;
          shown = SendMessageA(editor.Handle(), HKM_GETHOTKEY, 0, 0);
          held = editor.HotKey();
        }
        if (f.ModalResult() == 0) PostMessageA(f.ButtonOk.Handle(), BM_CLICK, 0, 0);
      });
      const TShortCut stored = editor.HotKey();
      const bool registered = MainForm->PopupHotKeyId != 0;
      const std::string ini = ReadFileBytes(program_ + "Orvane.ini");
      std::string fault;
      if (!typedIn) fault = "not typed";
      else if (shown != ShortCutToHotKeyValue(held)) fault = "shows " + std::to_string(shown) + ", holds " + std::to_string(held);
      else if (stored != expected) fault = "stores " + ShortCutToText(stored) + ", expected " + ShortCutToText(expected);
      else if (held != stored) fault = "held " + std::to_string(held) + " before OK";
      else if (SendMessageA(editor.Handle(), HKM_GETHOTKEY, 0, 0) != ShortCutToHotKeyValue(stored)) fault = "shows another after OK";
      else if (ini.find("HotKeyTrigger.HotKey=" + std::to_string(stored) + "\r\n") == std::string::npos) fault = "saved another";
      else if (registered != (stored != 0)) fault = registered ? "registered" : "not registered";
      else if (stored && FreeForOthers(stored)) fault = "not held for real";
      if (!fault.empty()) faults.push_back(name + " (" + std::to_string(typed) + "): " + fault);
    }
  }
  KillTimer(nullptr, menuCloser);
  EXPECT_EQ(faults, std::vector<std::string>{});
  editor.SetHotKey(0);
  MainForm->UnregisterHotKeys();
}

// While Preferences is open the program's hotkeys are released. The paste hotkey, typed
// for real with each field of both pages focused, pastes nothing and changes no setting;
// typed into the other hotkey's editor, each hotkey is taken there as a key, so the two
// can be swapped, and nothing pops up. Closing the dialog registers them again; a
// combination set in both is named.
TEST_F(OptionsDialog, HotKeysTypedInPreferencesAreKeysNotCommands) {
  ScanThreeBooks();
  TOptionsForm& f = F();
  // Shaped as the defaults (Alt+W, Ctrl+Alt+W); Wine's rich edit answers Ctrl+W with a
  // debugging box of its own, which Windows' has not.
  const TShortCut popup = scAlt | 'J', paste = scCtrl | scAlt | 'J';
  f.HotKeyTrigger.SetHotKey(popup);
  f.HotKeyTriggerRandQuote.SetHotKey(paste);
  f.CheckBoxAutoPopup.SetChecked(true);  // "On the Hour" takes the focus too
  f.CheckBoxSoundOnPopUp.SetChecked(true);  // and the sound file's box
  WriteFileBytes(program_ + "ding.wav", "RIFF");
  f.EditSoundFile.SetText(program_ + "ding.wav");
  MainForm->RegisterHotKeys();
  ASSERT_NE(MainForm->PopupHotKeyId, 0);
  ASSERT_NE(MainForm->PasteHotKeyId, 0);
  int pastes = 0;
  PasteKeySender() = [&](std::vector<INPUT>& events) {
    ++pastes;
    return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
  };
  auto settings = [] {
    MainForm->SaveOptions();
    return ReadFileBytes(MainForm->ConfigFolder + "Orvane.ini");
  };
  std::vector<std::string> changed;
  size_t fields = 0, typedIn = 0;
  TShortCut swappedPopup = 0, swappedPaste = 0;
  bool shown = false;
  RunPreferences([&] {
    for (TTabSheet* page : {&f.TabSheetGeneralOptions, &f.TabSheetBooks}) {
      f.PageControl.SetActivePage(page);
      const std::string before = settings();
      std::vector<HWND> stops;
      if (!apptest::FrontWithFocus(f.Handle(), f.PageControl.Handle())) break;
      while (apptest::TypeKeys(VK_TAB) && GetFocus() != f.PageControl.Handle() && stops.size() < 64)
        stops.push_back(GetFocus());
      for (HWND stop : stops) {
        if (dynamic_cast<THotKey*>(TWinControl::FromHandle(stop))) continue;
        ++fields;
        f.PageControl.SetActivePage(page);
        if (!apptest::FrontWithFocus(f.Handle(), stop) || !apptest::TypeKeys(paste)) break;
        ++typedIn;
        if (settings() != before) changed.push_back(FocusName());
      }
    }
    f.PageControl.SetActivePage(&f.TabSheetGeneralOptions);
    if (apptest::FrontWithFocus(f.Handle(), f.HotKeyTrigger.Handle()) && apptest::TypeKeys(paste) &&
        apptest::FrontWithFocus(f.Handle(), f.HotKeyTriggerRandQuote.Handle()) && apptest::TypeKeys(popup)) {
      swappedPopup = f.HotKeyTrigger.HotKey();
      swappedPaste = f.HotKeyTriggerRandQuote.HotKey();
    }
    shown = !QuoteWindowHidden();
    PostMessageA(f.ButtonOk.Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(fields, 29u + 3u - 2u);  // both pages' stops but the two editors
  EXPECT_EQ(typedIn, fields);
  EXPECT_EQ(changed, std::vector<std::string>{});
  EXPECT_EQ(pastes, 0);
  EXPECT_FALSE(shown);
  EXPECT_EQ(swappedPopup, paste);
  EXPECT_EQ(swappedPaste, popup);
  EXPECT_NE(MainForm->PopupHotKeyId, 0);
  EXPECT_NE(MainForm->PasteHotKeyId, 0);
  EXPECT_FALSE(FreeForOthers(popup));
  EXPECT_FALSE(FreeForOthers(paste));
  EXPECT_EQ(messages_, std::vector<std::string>{});

  // The paste hotkey typed into the pop-up editor: both hold it, and the second is named.
  RunPreferences([&] {
    if (apptest::FrontWithFocus(f.Handle(), f.HotKeyTriggerRandQuote.Handle())) apptest::TypeKeys(paste);
    PostMessageA(f.ButtonOk.Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(f.HotKeyTriggerRandQuote.HotKey(), paste);
  EXPECT_NE(MainForm->PopupHotKeyId, 0);
  EXPECT_EQ(MainForm->PasteHotKeyId, 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Rand Quote Paste: Ctrl+Alt+J (the same as the Popup Quote hotkey)"),
            std::string::npos)
      << messages_[0];
  EXPECT_EQ(pastes, 0);
  ResetPasteKeySender();
  f.CheckBoxSoundOnPopUp.SetChecked(false);
  f.HotKeyTrigger.SetHotKey(0);
  f.HotKeyTriggerRandQuote.SetHotKey(0);
  MainForm->UnregisterHotKeys();
}

// A number field the user empties, typed for real, holds the value it had when the user
// entered it (not 0, nor what was typed since) and shows it again when the user leaves;
// OK pressed with a field still empty stores that value.
TEST_F(OptionsDialog, AnEmptiedNumberFieldTakesBackItsValue) {
  TOptionsForm& f = F();
  f.CheckBoxForceMonitor.SetChecked(true);
  struct Field {
    TacNumberEdit& edit;
    std::uint32_t value;
    const char* key;
  } fields[] = {{f.acNumberEditPopUpMinutes, 7, "acNumberEditPopUpMinutes.Value=7\r\n"},
                {f.acNumberEditAutoHideTime, 45, "acNumberEditAutoHideTime.Value=45\r\n"},
                {f.acNumberEditMaxWidth, 640, "acNumberEditMaxWidth.Value=640\r\n"},
                {f.acNumberEditMaxHeight, 480, "acNumberEditMaxHeight.Value=480\r\n"},
                {f.acNumberEditMonitorId, 3, "acNumberEditMonitorId.Value=3\r\n"}};
  for (Field& field : fields) field.edit.SetValue(field.value);
  std::vector<std::string> faults;
  RunPreferences([&] {
    for (Field& field : fields) {
      const std::string name = field.edit.Name();
      HWND edit = field.edit.Handle();
      // Typed into first (a digit on the end), then emptied with Backspace.
      if (!apptest::FrontWithFocus(f.Handle(), edit) || !apptest::TypeKeys(VK_END) || !apptest::TypeKeys('1')) {
        faults.push_back(name + ": not typed");
        continue;
      }
      for (int i = 0; i < 6; ++i) apptest::TypeKeys(VK_BACK);
      if (!WindowText(edit).empty()) faults.push_back(name + ": not emptied");
      if (field.edit.Value() != field.value)
        faults.push_back(name + ": holds " + std::to_string(field.edit.Value()) + " while empty");
      if (&field == &fields[std::size(fields) - 1]) {
        apptest::TypeKeys(VK_RETURN);  // OK, with the field still empty
      } else {
        apptest::TypeKeys(VK_TAB);
        if (WindowText(edit) != std::to_string(field.value)) faults.push_back(name + ": shows " + WindowText(edit));
      }
    }
    if (f.ModalResult() == 0) {
      faults.push_back("OK not pressed");
      PostMessageA(f.Handle(), WM_CLOSE, 0, 0);
    }
  });
  EXPECT_EQ(faults, std::vector<std::string>{});
  const std::string ini = ReadFileBytes(program_ + "Orvane.ini");
  for (const Field& field : fields) {
    EXPECT_EQ(field.edit.Value(), field.value) << field.edit.Name();
    EXPECT_NE(ini.find(field.key), std::string::npos) << field.key;
  }
}

// Ctrl+Tab and Ctrl+Shift+Tab, typed for real, turn the page from every control that
// takes the focus, the hotkey editors too; an editor keeps and shows its shortcut, and
// takes the next one typed into it as it would have before.
TEST_F(OptionsDialog, CtrlTabTurnsThePageFromEveryControl) {
  ScanThreeBooks();
  TOptionsForm& f = F();
  f.CheckBoxAutoPopup.SetChecked(true);  // "On the Hour" takes the focus too
  f.CheckBoxSoundOnPopUp.SetChecked(true);
  const TShortCut popup = scAlt | scShift | 'K', paste = scCtrl | scAlt | scShift | VK_F11;
  f.HotKeyTrigger.SetHotKey(popup);
  f.HotKeyTriggerRandQuote.SetHotKey(paste);
  struct Turn {
    std::string start, from;  // the page and the focused control
    WORD key;
    std::string page;  // after the key
  };
  std::vector<Turn> turns;
  std::vector<std::string> editorFaults;
  TShortCut typedAfter = 0;
  RunPreferences([&] {
    for (TTabSheet* page : {&f.TabSheetGeneralOptions, &f.TabSheetBooks}) {
      // The page's tab stops, in Tab order from the page control round to it again.
      f.PageControl.SetActivePage(page);
      std::vector<HWND> stops;
      if (!apptest::FrontWithFocus(f.Handle(), f.PageControl.Handle())) break;
      while (apptest::TypeKeys(VK_TAB) && GetFocus() != f.PageControl.Handle() && stops.size() < 64)
        stops.push_back(GetFocus());
      for (size_t i = 0; i < stops.size(); ++i) {
        const WORD key = i % 2 ? WORD(scCtrl | scShift | VK_TAB) : WORD(scCtrl | VK_TAB);
        f.PageControl.SetActivePage(page);
        if (!apptest::FrontWithFocus(f.Handle(), stops[i])) break;
        const std::string from = FocusName();
        if (!apptest::TypeKeys(key)) break;
        turns.push_back({page->Name(), from, key, f.PageControl.ActivePageName()});
      }
    }
    // From each editor both ways, and back to it.
    for (THotKey* editor : {&f.HotKeyTrigger, &f.HotKeyTriggerRandQuote}) {
      const TShortCut held = editor->HotKey();
      for (WORD key : {WORD(scCtrl | VK_TAB), WORD(scCtrl | scShift | VK_TAB)}) {
        f.PageControl.SetActivePage(&f.TabSheetGeneralOptions);
        if (!apptest::FrontWithFocus(f.Handle(), editor->Handle()) || !apptest::TypeKeys(key)) break;
        if (f.PageControl.ActivePage() != &f.TabSheetBooks) editorFaults.push_back(editor->Name() + ": no turn");
        f.PageControl.SetActivePage(&f.TabSheetGeneralOptions);
        const LRESULT shown = SendMessageA(editor->Handle(), HKM_GETHOTKEY, 0, 0);
        if (editor->HotKey() != held || shown != ShortCutToHotKeyValue(held))
          editorFaults.push_back(editor->Name() + ": holds " + std::to_string(editor->HotKey()) + ", shows " +
                                 std::to_string(shown));
      }
    }
    if (apptest::FrontWithFocus(f.Handle(), f.HotKeyTrigger.Handle()) && apptest::TypeKeys('J'))
      typedAfter = f.HotKeyTrigger.HotKey();
    PostMessageA(f.Handle(), WM_CLOSE, 0, 0);
  });
  // General Options: 29 stops; Books: the list, the information pane and OK.
  EXPECT_EQ(turns.size(), 32u);
  std::vector<std::string> stayed;
  for (const Turn& t : turns)
    if (t.page == t.start) stayed.push_back(t.from + (t.key & scShift ? " Ctrl+Shift+Tab" : " Ctrl+Tab"));
  EXPECT_EQ(stayed, std::vector<std::string>{});
  EXPECT_EQ(editorFaults, std::vector<std::string>{});
  EXPECT_EQ(typedAfter, scAlt | 'J');
  f.HotKeyTrigger.SetHotKey(0);
  f.HotKeyTriggerRandQuote.SetHotKey(0);
  MainForm->RegisterHotKeys();
  f.CheckBoxSoundOnPopUp.SetChecked(false);
}

// Ctrl+Tab and Ctrl+PgDn turn to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the one
// before, round past the ends (the hidden page never shows), wherever the focus is; a
// focus on the page that goes moves to the first control of the new one.
TEST_F(OptionsDialog, CtrlTabTurnsThePages) {
  ScanThreeBooks();
  TOptionsForm& f = F();
  const struct {
    WORD key;
    const char* page;
    const char* focus;
  } steps[] = {
      {scCtrl | VK_TAB, "TabSheetBooks", "CheckListBoxBooks"},
      {scCtrl | VK_TAB, "TabSheetGeneralOptions", "CheckBoxUseSkin"},
      {scCtrl | scShift | VK_TAB, "TabSheetBooks", "CheckListBoxBooks"},
      {scCtrl | VK_NEXT, "TabSheetGeneralOptions", "CheckBoxUseSkin"},
      {scCtrl | VK_PRIOR, "TabSheetBooks", "CheckListBoxBooks"},
      {scCtrl | VK_PRIOR, "TabSheetGeneralOptions", "CheckBoxUseSkin"},
  };
  struct Seen {
    std::string page, focus;
    LRESULT tab;
    bool pageShown;
  };
  std::vector<Seen> seen;
  std::string okFocus;
  RunPreferences([&] {
    f.PageControl.SetActivePage(&f.TabSheetGeneralOptions);
    if (apptest::FrontWithFocus(f.Handle(), f.acNumberEditMaxWidth.Handle())) {
      for (const auto& s : steps) {
        if (!apptest::TypeKeys(s.key)) break;
        TTabSheet* page = f.PageControl.ActivePage();
        seen.push_back({f.PageControl.ActivePageName(), FocusName(),
                        SendMessageA(f.PageControl.Handle(), TCM_GETCURSEL, 0, 0),
                        page && IsWindowVisible(page->Handle())});
      }
      // From the OK button, outside the pages: the page turns, the focus stays.
      if (apptest::FrontWithFocus(f.Handle(), f.ButtonOk.Handle()) && apptest::TypeKeys(scCtrl | VK_TAB))
        okFocus = f.PageControl.ActivePageName() + " " + FocusName();
    }
    PostMessageA(f.Handle(), WM_CLOSE, 0, 0);
  });
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].page, steps[i].page);
    EXPECT_EQ(seen[i].focus, steps[i].focus);
    EXPECT_EQ(seen[i].tab, std::string(steps[i].page) == "TabSheetBooks" ? 0 : 1);
    EXPECT_TRUE(seen[i].pageShown);
  }
  EXPECT_EQ(okFocus, "TabSheetBooks ButtonOk");
}

// Preferences opens with the focus on the first control of the page it shows, and the
// focus comes back to the font button after the font dialog.
TEST_F(OptionsDialog, FocusStartsOnThePageAndComesBackFromTheFontDialog) {
  ScanThreeBooks();
  TOptionsForm& f = F();
  const struct {
    TTabSheet& page;
    TWinControl& first;
  } cases[] = {{f.TabSheetGeneralOptions, f.CheckBoxUseSkin}, {f.TabSheetBooks, f.CheckListBoxBooks}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page.Name());
    f.PageControl.SetActivePage(&c.page);
    bool focused = false;
    RunPreferences([&] {
      focused = apptest::PumpUntil([&] { return GetForegroundWindow() == f.Handle() && GetFocus() == c.first.Handle(); });
      PostMessageA(f.Handle(), WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(focused) << FocusName();
  }
  f.PageControl.SetActivePage(&f.TabSheetGeneralOptions);
  bool fontDialog = false, back = false;
  RunPreferences([&] {
    if (apptest::FrontWithFocus(f.Handle(), f.ButtonFont.Handle())) {
      g_systemDialog = nullptr;
      g_pollsLeft = 100;
      g_onSystemDialog = [&](HWND) { fontDialog = true; };
      SetTimer(nullptr, 0, 50, &PollSystemDialog);
      f.ButtonFont.Click();  // the real dialog; cancelled by the poll
      back = apptest::PumpUntil([&] { return GetForegroundWindow() == f.Handle() && GetFocus() == f.ButtonFont.Handle(); });
    }
    PostMessageA(f.Handle(), WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(fontDialog);
  EXPECT_TRUE(back) << FocusName();
}

namespace {

// Every caption of a window's controls (but skip and what is in it) that does not fit the
// room its control gives it, in the font the control uses: "class 'caption' in face
// needs WxH, has WxH".
std::vector<std::string> CaptionsCutOff(HWND window, HWND skip) {
  std::vector<HWND> controls;
  EnumChildWindows(
      window,
      [](HWND hwnd, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  std::vector<std::string> cut;
  HDC dc = GetDC(nullptr);
  for (HWND control : controls) {
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    if (!(style & WS_VISIBLE) || control == skip || IsChild(skip, control)) continue;
    char cls[32] = "";
    GetClassNameA(control, cls, sizeof cls);
    const std::string kind = cls;
    std::string text = WindowText(control);
    if (text.empty() || (kind == "Button" && (style & (BS_ICON | BS_BITMAP)))) continue;
    RECT rc;
    GetClientRect(control, &rc);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    // Access-key marks take no room; "&&" shows one ampersand.
    if (kind != "Static" || !(style & SS_NOPREFIX)) {
      std::string shown;
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
      }
      text = shown;
    }
    SIZE need{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &need);
    int room = rc.right;
    bool fits = true;
    if (kind == "Static") {
      // Labels wrap at word breaks: every line must show.
      RECT lines{0, 0, rc.right, 0};
      DrawTextA(dc, text.c_str(), -1, &lines, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      fits = lines.bottom <= rc.bottom && lines.right <= rc.right;
    } else if (kind == "Button") {
      const LONG type = style & BS_TYPEMASK;
      if (type == BS_GROUPBOX) {
        room -= 16;  // the frame's corner and the caption's margins
      } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        room -= 6;  // the raised edge and a margin on each side
      } else {
        // The check box or radio mark, then a gap of half a digit's width.
        SIZE digit{};
        GetTextExtentPoint32A(dc, "0", 1, &digit);
        room -= GetSystemMetrics(SM_CXMENUCHECK) + digit.cx / 2;
      }
      fits = need.cx <= room;
    } else {
      SelectObject(dc, old);
      continue;
    }
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    SelectObject(dc, old);
    if (!fits) {
      cut.push_back(kind + " '" + text + "' in " + face + " needs " + std::to_string(need.cx) + "x" +
                    std::to_string(need.cy) + ", has " + std::to_string(room) + "x" + std::to_string(rc.bottom));
    }
  }
  ReleaseDC(nullptr, dc);
  return cut;
}

}  // namespace

// Every caption of the dialog (both pages) and of the quote window's buttons shows whole
// in the font its control uses, in the standard look and with the skin's font.
TEST_F(OptionsDialog, EveryCaptionFitsItsControl) {
  // The faces of the dialog, of the system's dialogs and of the window frames (the
  // symbols of the caption buttons) are there, not stood in for by another face.
  HDC screen = GetDC(nullptr);
  const std::pair<const char*, BYTE> faces[] = {
      {"MS Sans Serif", ANSI_CHARSET}, {"Tahoma", ANSI_CHARSET}, {"Marlett", SYMBOL_CHARSET}};
  for (const auto& face : faces) {
    LOGFONTA wanted{};
    wanted.lfCharSet = face.second;
    lstrcpyA(wanted.lfFaceName, face.first);
    const auto stop = [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM) { return 0; };
    EXPECT_EQ(EnumFontFamiliesExA(screen, &wanted, stop, 0, 0), 0)
        << face.first << " is missing: Wine's fonts are not in its prefix";
  }
  ReleaseDC(nullptr, screen);

  const std::string skins = program_ + "Skins";
  CreateDirectoryA(skins.c_str(), nullptr);
  apptest::WriteFileBytes(skins + "\\Longhorn.skn", ReadFileBytes(ORVANE_SKINS_DIR "/Longhorn.skn"));
  ShowQuoteWindow();
  for (bool skinned : {false, true}) {
    SCOPED_TRACE(skinned ? "skin's font" : "standard look");
    F().CheckBoxUseSkin.SetChecked(skinned);
    MainForm->ApplySkin();
    ASSERT_EQ(MainForm->SkinData1.Active(), skinned);
    RunPreferences([&] {
      for (const std::string& cut : CaptionsCutOff(F().Handle(), F().TabSheetInternal.Handle()))
        ADD_FAILURE() << cut;
      F().Close();
    });
    for (const std::string& cut : CaptionsCutOff(MainForm->Handle(), MainForm->LabelQuoteInfo.Handle()))
      ADD_FAILURE() << cut;
  }
}

// The dialog's window is made only when Preferences first opens; it then shows every
// setting read from the file at start-up, and the file written after it closes is the
// one written before it was ever shown.
TEST_F(OptionsDialog, FirstOpeningShowsEverySettingLoadedFromTheFile) {
  const WORD popup = 0xE000 | VK_F9, paste = 0xE000 | VK_F10;
  const std::string ini = program_ + "Orvane.ini";
  WriteFileBytes(ini,
                 "[OptionsForm.rsPropSaver1]\r\n"
                 "acNumberEditAutoHideTime.Value=45\r\n"
                 "acNumberEditMaxHeight.Value=300\r\n"
                 "acNumberEditMaxWidth.Value=500\r\n"
                 "acNumberEditMonitorId.Value=2\r\n"
                 "acNumberEditPopUpMinutes.Value=15\r\n"
                 "CheckBoxAutoHide.Checked=\"True\"\r\n"
                 "CheckBoxAutoPopup.Checked=\"True\"\r\n"
                 "CheckBoxCheckUpdates.Checked=\"False\"\r\n"
                 "CheckBoxExpandWindow.Checked=\"False\"\r\n"
                 "CheckBoxFirstUse.Checked=\"False\"\r\n"
                 "CheckBoxForceMonitor.Checked=\"True\"\r\n"
                 "CheckBoxHotkeyToggles.Checked=\"False\"\r\n"
                 "CheckBoxOnTheHour.Checked=\"True\"\r\n"
                 "CheckBoxPopupFocus.Checked=\"True\"\r\n"
                 "CheckBoxPreferWideWindow.Checked=\"False\"\r\n"
                 "CheckBoxShowQuoteOnStart.Checked=\"True\"\r\n"
                 "CheckBoxShrinkFonts.Checked=\"False\"\r\n"
                 "CheckBoxSoundOnPopUp.Checked=\"False\"\r\n"
                 "CheckBoxStartWithWindows.Checked=\"False\"\r\n"
                 "CheckBoxUseSkin.Checked=\"True\"\r\n"
                 "EditSkinFileName.Text=\"Nowhere\"\r\n"
                 "EditSoundFile.Text=\"chime.wav\"\r\n"
                 "HotKeyTrigger.HotKey=" + std::to_string(popup) + "\r\n"
                 "HotKeyTriggerRandQuote.HotKey=" + std::to_string(paste) + "\r\n"
                 "PageControl.ActivePage=\"TabSheetBooks\"\r\n"
                 "RadioGroupDateTime.ItemIndex=2\r\n"
                 "RadioGroupWindowPosition.ItemIndex=3\r\n\r\n");
  ASSERT_TRUE(MainForm->LoadOptions());
  ASSERT_TRUE(MainForm->SaveOptions());
  const std::string before = ReadFileBytes(ini);
  EXPECT_FALSE(F().HandleAllocated());

  auto checked = [](HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; };
  // The radio button that is on in a radio group, counted from the top; -1: none.
  auto radioOn = [&](TRadioGroup& group) {
    int index = 0;
    for (HWND b = GetWindow(group.Handle(), GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT), ++index)
      if (checked(b)) return index;
    return -1;
  };
  RunPreferences([&] {
    const struct {
      TCheckBox& box;
      bool on;
    } boxes[] = {
        {F().CheckBoxAutoHide, true},          {F().CheckBoxAutoPopup, true},
        {F().CheckBoxCheckUpdates, false},     {F().CheckBoxExpandWindow, false},
        {F().CheckBoxFirstUse, false},         {F().CheckBoxForceMonitor, true},
        {F().CheckBoxHotkeyToggles, false},    {F().CheckBoxOnTheHour, true},
        {F().CheckBoxPopupFocus, true},        {F().CheckBoxPreferWideWindow, false},
        {F().CheckBoxShowQuoteOnStart, true},  {F().CheckBoxShrinkFonts, false},
        {F().CheckBoxStartWithWindows, false}, {F().CheckBoxUseSkin, true},
    };
    for (const auto& b : boxes) EXPECT_EQ(checked(b.box.Handle()), b.on) << b.box.Name();
    EXPECT_FALSE(checked(GetWindow(F().CheckBoxSoundOnPopUp.Handle(), GW_CHILD)));
    const struct {
      TacNumberEdit& edit;
      const char* text;
    } numbers[] = {{F().acNumberEditAutoHideTime, "45"}, {F().acNumberEditMaxHeight, "300"},
                   {F().acNumberEditMaxWidth, "500"},    {F().acNumberEditMonitorId, "2"},
                   {F().acNumberEditPopUpMinutes, "15"}};
    for (const auto& n : numbers) EXPECT_EQ(WindowText(n.edit.Handle()), n.text) << n.edit.Name();
    EXPECT_EQ(SendMessageA(F().HotKeyTrigger.Handle(), HKM_GETHOTKEY, 0, 0), ShortCutToHotKeyValue(popup));
    EXPECT_EQ(SendMessageA(F().HotKeyTriggerRandQuote.Handle(), HKM_GETHOTKEY, 0, 0), ShortCutToHotKeyValue(paste));
    EXPECT_EQ(WindowText(F().EditSoundFile.Handle()), "chime.wav");
    EXPECT_EQ(WindowText(F().EditSkinFileName.Handle()), "Nowhere");
    EXPECT_EQ(radioOn(F().RadioGroupDateTime), 2);
    EXPECT_EQ(radioOn(F().RadioGroupWindowPosition), 3);
    EXPECT_EQ(SendMessageA(F().PageControl.Handle(), TCM_GETCURSEL, 0, 0), 0) << "the Books page";
    PostMessageA(F().Handle(), WM_CLOSE, 0, 0);
  });
  // Only the dialog's own placement may differ: it was centred when it showed.
  const std::regex placement("(\\[OptionsForm\\.rsPropSaver1\\][\\s\\S]*?FormPlacement=)\"[^\"]*\"");
  EXPECT_EQ(std::regex_replace(ReadFileBytes(ini), placement, "$1P"), std::regex_replace(before, placement, "$1P"));
}

namespace {

// A control of Preferences used as a user would: focused, a key typed for real, and what
// it changed.
struct Use {
  TWinControl& control;
  HWND focus;  // the window that takes the keys: the control's own, or a part of it
  std::vector<WORD> keys;
  std::function<bool()> worked;
};

}  // namespace

// Windows' task killer without /f closes every top-level window of the process, the
// hidden ones and the skin list's drop-down (a window of the desktop) among them: every
// window of the program stays, and afterwards every control of Preferences works, typed
// for real, the skin list dropping down too.
TEST_F(OptionsDialog, EveryControlWorksAfterEveryWindowWasClosedFromOutside) {
  ScanThreeBooks();
  const std::string skins = program_ + "Skins";
  CreateDirectoryA(skins.c_str(), nullptr);
  const std::string skin = ReadFileBytes(ORVANE_SKINS_DIR "/Longhorn.skn");
  apptest::WriteFileBytes(skins + "\\Longhorn.skn", skin);
  apptest::WriteFileBytes(skins + "\\Other.skn", skin);
  TOptionsForm& f = F();
  f.CheckBoxSoundOnPopUp.SetChecked(true);
  f.CheckBoxAutoPopup.SetChecked(true);
  f.EditSoundFile.SetText("missing.wav");
  ShowQuoteWindow();

  // The closes, as the task killer sends them, while Preferences is open.
  std::vector<std::pair<HWND, std::string>> closed;
  RunPreferences([&] {
    for (HWND w : TopWindowsOf(GetCurrentProcessId())) {
      char name[64] = "";
      GetClassNameA(w, name, sizeof name);
      if (std::string(name) == "IME") continue;  // the system's own, not the program's
      closed.emplace_back(w, name);
      PostMessageA(w, WM_CLOSE, 0, 0);
    }
  });
  Application.ProcessMessages();
  bool dropDown = false;
  for (const auto& w : closed) {
    dropDown = dropDown || w.second == "ComboLBox";
    EXPECT_TRUE(IsWindow(w.first)) << w.second << " was destroyed";
  }
  EXPECT_TRUE(dropDown) << "the skin list's drop-down was not among the windows closed";
  EXPECT_TRUE(QuoteWindowHidden()) << "the quote window's close hides it";

  int fonts = 0, files = 0;
  DialogHooks().RunFontDialog = [&](TFontDialog&, HWND) { return ++fonts, false; };
  DialogHooks().RunFileDialog = [&](TOpenDialog&, HWND) { return ++files, false; };
  const auto toggled = [](TCheckBox& box) {
    const bool before = box.Checked();
    return [&box, before] { return box.Checked() != before; };
  };
  const auto valueChanged = [](TacNumberEdit& edit) {
    const auto before = edit.Value();
    return [&edit, before] { return edit.Value() != before; };
  };
  const auto moved = [](TRadioGroup& group) {
    const int before = group.ItemIndex();
    return [&group, before] { return group.ItemIndex() != before; };
  };
  bool listDropped = false;
  const int skinBefore = f.ComboBoxSkinList.ItemIndex();
  const std::string soundBefore = f.EditSoundFile.Text();
  const size_t messagesBefore = messages_.size();
  const bool bookBefore = f.CheckListBoxBooks.Checked(0);
  std::vector<std::string> failed;
  RunPreferences([&] {
    f.PageControl.SetActivePage(&f.TabSheetGeneralOptions);
    HWND soundBox = FindWindowExA(f.CheckBoxSoundOnPopUp.Handle(), nullptr, "Button", "Play sound on pop-up");
    f.CheckListBoxBooks.SetItemIndex(0);
    std::vector<Use> uses = {
        {f.CheckBoxUseSkin, f.CheckBoxUseSkin.Handle(), {VK_SPACE}, toggled(f.CheckBoxUseSkin)},
        {f.ComboBoxSkinList, f.ComboBoxSkinList.Handle(), {VK_F4, VK_DOWN, VK_RETURN},
         [&] { return listDropped && f.ComboBoxSkinList.ItemIndex() != skinBefore; }},
        {f.ButtonFont, f.ButtonFont.Handle(), {VK_SPACE}, [&] { return fonts == 1; }},
        {f.EditSoundFile, f.EditSoundFile.Handle(), {'X'}, [&] { return f.EditSoundFile.Text() != soundBefore; }},
        {f.ButtonBrowseSoundFile, f.ButtonBrowseSoundFile.Handle(), {VK_SPACE}, [&] { return files == 1; }},
        {f.SpeedButtonPlay, f.SpeedButtonPlay.Handle(), {VK_SPACE},
         [&] { return messages_.size() == messagesBefore + 1; }},  // its file cannot be read
        {f.CheckBoxSoundOnPopUp, soundBox, {VK_SPACE}, [&] { return !f.CheckBoxSoundOnPopUp.Checked(); }},
        {f.CheckBoxCheckUpdates, f.CheckBoxCheckUpdates.Handle(), {VK_SPACE}, toggled(f.CheckBoxCheckUpdates)},
        {f.CheckBoxHotkeyToggles, f.CheckBoxHotkeyToggles.Handle(), {VK_SPACE}, toggled(f.CheckBoxHotkeyToggles)},
        {f.CheckBoxPopupFocus, f.CheckBoxPopupFocus.Handle(), {VK_SPACE}, toggled(f.CheckBoxPopupFocus)},
        {f.acNumberEditPopUpMinutes, f.acNumberEditPopUpMinutes.Handle(), {'5'}, valueChanged(f.acNumberEditPopUpMinutes)},
        {f.CheckBoxOnTheHour, f.CheckBoxOnTheHour.Handle(), {VK_SPACE}, toggled(f.CheckBoxOnTheHour)},
        {f.CheckBoxAutoPopup, f.CheckBoxAutoPopup.Handle(), {VK_SPACE}, toggled(f.CheckBoxAutoPopup)},
        {f.CheckBoxAutoHide, f.CheckBoxAutoHide.Handle(), {VK_SPACE}, toggled(f.CheckBoxAutoHide)},
        {f.acNumberEditAutoHideTime, f.acNumberEditAutoHideTime.Handle(), {'5'}, valueChanged(f.acNumberEditAutoHideTime)},
        {f.CheckBoxShowQuoteOnStart, f.CheckBoxShowQuoteOnStart.Handle(), {VK_SPACE}, toggled(f.CheckBoxShowQuoteOnStart)},
        {f.HotKeyTrigger, f.HotKeyTrigger.Handle(), {0xE000 | VK_F9}, [&] { return f.HotKeyTrigger.HotKey() != 0; }},
        {f.HotKeyTriggerRandQuote, f.HotKeyTriggerRandQuote.Handle(), {0xE000 | VK_F10},
         [&] { return f.HotKeyTriggerRandQuote.HotKey() != 0; }},
        {f.RadioGroupDateTime, RadioButton(f.RadioGroupDateTime, f.RadioGroupDateTime.ItemIndex()), {VK_DOWN},
         moved(f.RadioGroupDateTime)},
        {f.RadioGroupWindowPosition, RadioButton(f.RadioGroupWindowPosition, f.RadioGroupWindowPosition.ItemIndex()),
         {VK_DOWN}, moved(f.RadioGroupWindowPosition)},
        {f.acNumberEditMaxWidth, f.acNumberEditMaxWidth.Handle(), {'5'}, valueChanged(f.acNumberEditMaxWidth)},
        {f.acNumberEditMaxHeight, f.acNumberEditMaxHeight.Handle(), {'5'}, valueChanged(f.acNumberEditMaxHeight)},
        {f.CheckBoxForceMonitor, f.CheckBoxForceMonitor.Handle(), {VK_SPACE}, toggled(f.CheckBoxForceMonitor)},
        {f.CheckBoxExpandWindow, f.CheckBoxExpandWindow.Handle(), {VK_SPACE}, toggled(f.CheckBoxExpandWindow)},
        {f.CheckBoxShrinkFonts, f.CheckBoxShrinkFonts.Handle(), {VK_SPACE}, toggled(f.CheckBoxShrinkFonts)},
        {f.CheckBoxPreferWideWindow, f.CheckBoxPreferWideWindow.Handle(), {VK_SPACE}, toggled(f.CheckBoxPreferWideWindow)},
        {f.CheckBoxStartWithWindows, f.CheckBoxStartWithWindows.Handle(), {VK_SPACE, VK_SPACE},
         [&] { return !f.CheckBoxStartWithWindows.Checked(); }},  // ticked and unticked: no Run value
        {f.PageControl, f.PageControl.Handle(), {scCtrl | VK_TAB},
         [&] { return f.PageControl.ActivePage() == &f.TabSheetBooks; }},
        {f.CheckListBoxBooks, f.CheckListBoxBooks.Handle(), {VK_SPACE}, [&] { return f.CheckListBoxBooks.Checked(0) != bookBefore; }},
        {f.RichEditBookInfo, f.RichEditBookInfo.Handle(), {VK_END}, [&] { return GetFocus() == f.RichEditBookInfo.Handle(); }},
        {f.ButtonOk, f.ButtonOk.Handle(), {VK_SPACE}, [&] { return f.ModalResult() != 0; }},
    };
    for (Use& use : uses) {
      if (!apptest::FrontWithFocus(f.Handle(), use.focus)) {
        failed.push_back(use.control.Name() + " (no focus)");
        continue;
      }
      for (WORD key : use.keys) {
        if (key == VK_DOWN && use.control.Name() == "ComboBoxSkinList") {
          COMBOBOXINFO info{};
          info.cbSize = sizeof(info);
          listDropped = GetComboBoxInfo(f.ComboBoxSkinList.Handle(), &info) && IsWindowVisible(info.hwndList);
        }
        apptest::TypeKeys(key);
      }
      if (!use.worked()) failed.push_back(use.control.Name());
    }
    if (f.ModalResult() == 0) PostMessageA(f.Handle(), WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);
  f.HotKeyTrigger.SetHotKey(0);
  f.HotKeyTriggerRandQuote.SetHotKey(0);
  MainForm->RegisterHotKeys();
}
