// The quote window with its options form: the settings file as the program writes
// and reads it, the book list against real book files, and one real window fitted
// to a quote.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <regex>
#include <string>

#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "app/WindowFit.h"
#include "platform/Monitors.h"
#include "platform/RichEdit.h"
#include "platform/Seams.h"
#include "tests/support/WinTestTools.h"

namespace {

// The three forms as WinMain makes them, over a fresh temporary folder.
class Forms : public ::testing::Test {
 protected:
  // Each test gets its own folder under the temp path, named by process id and a per-process
  // counter, so neither separate runs nor tests in one run share a settings file.
  void SetUp() override {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static int counter = 0;
    root_ = std::string(base) + "orvane_app_" + std::to_string(GetCurrentProcessId()) + "_" +
            std::to_string(++counter);
    CreateDirectoryA(root_.c_str(), nullptr);
    // Message boxes are captured instead of shown: each text is recorded and IDOK returned, so a
    // test can check what would have been reported and no dialog blocks it.
    Seams().ShowMessageBox = [this](HWND, const std::string& text, const std::string&, UINT) {
      messages_.push_back(text);
      return IDOK;
    };
    MakeForms();
  }
  void TearDown() override {
    // The forms are destroyed first, while the replaced seams and the test folder still exist.
    DestroyForms();
    ResetSeams();
    RemoveTree(root_);
  }
  void MakeForms() {
    main_ = std::make_unique<TMainForm>();
    MainForm = main_.get();
    options_ = std::make_unique<TOptionsForm>();
    OptionsForm = options_.get();
    search_ = std::make_unique<TSearchForm>();
    SearchForm = search_.get();
    // ConfigFolder carries a trailing backslash, and SetIniFileLocation runs after it is set so
    // that the settings path follows the folder; FailedSaveIsReported repeats the same pair of
    // steps.
    MainForm->ConfigFolder = root_ + "\\";
    MainForm->SetIniFileLocation();
  }
  void DestroyForms() {
    // Destroyed in the reverse order of their creation: search, options, then main.
    search_.reset();
    options_.reset();
    main_.reset();
  }
  // The settings file the tests expect SetIniFileLocation to pick inside the folder.
  std::string IniPath() const { return root_ + "\\Orvane.ini"; }

  std::string root_;
  std::vector<std::string> messages_;
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TOptionsForm> options_;
  std::unique_ptr<TSearchForm> search_;
};

std::string MaskPlacements(const std::string& text) {
  // Placements depend on the screen, so a quoted FormPlacement of exactly ten comma-separated
  // integers, each possibly negative, becomes P; a shorter one such as "1,2,3" is left as it is.
  static const std::regex placement("FormPlacement=\"-?[0-9]+(,-?[0-9]+){9}\"");
  return std::regex_replace(text, placement, "FormPlacement=P");
}

// ---- Settings file -----------------------------------------------------------

TEST_F(Forms, FirstSaveWritesTheDefaultFile) {
  // With no settings file yet, loading still succeeds and marks a first run.
  EXPECT_TRUE(MainForm->LoadOptions());
  EXPECT_TRUE(MainForm->FirstRun);
  EXPECT_TRUE(MainForm->SaveOptions());
  // Keys stand in order without regard to case within each section (acNumber before CheckBox),
  // each section ends with an empty line, strings and booleans are quoted while integers are not,
  // and an empty memo or folder leaves nothing after the equals sign.
  EXPECT_EQ(
      "[MainForm.rsPropSaver1]\r\nFormPlacement=P\r\n\r\n"
      "[OptionsForm.rsPropSaver1]\r\n"
      "acNumberEditAutoHideTime.Value=60\r\n"
      "acNumberEditMaxHeight.Value=480\r\n"
      "acNumberEditMaxWidth.Value=640\r\n"
      "acNumberEditMonitorId.Value=0\r\n"
      "acNumberEditPopUpMinutes.Value=60\r\n"
      "CheckBoxAutoHide.Checked=\"False\"\r\n"
      "CheckBoxAutoPopup.Checked=\"False\"\r\n"
      "CheckBoxCheckUpdates.Checked=\"True\"\r\n"
      "CheckBoxExpandWindow.Checked=\"True\"\r\n"
      "CheckBoxFirstUse.Checked=\"True\"\r\n"
      "CheckBoxForceMonitor.Checked=\"False\"\r\n"
      "CheckBoxHotkeyToggles.Checked=\"True\"\r\n"
      "CheckBoxOnTheHour.Checked=\"False\"\r\n"
      "CheckBoxPopupFocus.Checked=\"False\"\r\n"
      "CheckBoxPreferWideWindow.Checked=\"True\"\r\n"
      "CheckBoxShowQuoteOnStart.Checked=\"False\"\r\n"
      "CheckBoxShrinkFonts.Checked=\"True\"\r\n"
      "CheckBoxSoundOnPopUp.Checked=\"True\"\r\n"
      "CheckBoxStartWithWindows.Checked=\"True\"\r\n"
      "CheckBoxUseSkin.Checked=\"False\"\r\n"
      "EditSkinFileName.Text=\"Longhorn\"\r\n"
      "EditSoundFile.Text=\"notifyquiet.wav\"\r\n"
      "FontDialog.Font.Charset=1\r\n"
      "FontDialog.Font.Color=-2147483640\r\n"
      "FontDialog.Font.Height=-19\r\n"
      "FontDialog.Font.Name=\"Arial\"\r\n"
      "FontDialog.Font.Pitch=\"fpDefault\"\r\n"
      "FontDialog.Font.Size=14\r\n"
      "FontDialog.Font.Style=\"[fsBold]\"\r\n"
      "FormPlacement=P\r\n"
      "HotKeyTrigger.HotKey=32855\r\n"
      "HotKeyTriggerRandQuote.HotKey=49239\r\n"
      "MemoDisabledBooks.Lines=\r\n"
      "PageControl.ActivePage=\"TabSheetGeneralOptions\"\r\n"
      "RadioGroupDateTime.ItemIndex=1\r\n"
      "RadioGroupWindowPosition.ItemIndex=1\r\n"
      "SaveDialogExport.InitialDir=\r\n"
      "\r\n"
      "[SearchForm.rsPropSaver1]\r\nFormPlacement=P\r\n\r\n",
      MaskPlacements(ReadFileBytes(IniPath())));
  // The save succeeded, so nothing was reported.
  EXPECT_TRUE(messages_.empty());

  // The next start is no first run.
  MainForm->LoadOptions();
  EXPECT_FALSE(MainForm->FirstRun);
}

TEST_F(Forms, EveryKindOfSettingRoundTrips) {
  TOptionsForm& o = *OptionsForm;
  o.acNumberEditPopUpMinutes.SetValue(4294967295u);  // stored as -1
  o.HotKeyTrigger.SetHotKey(0x4000 | 'Q');
  o.CheckBoxAutoPopup.SetChecked(true);
  o.RadioGroupWindowPosition.SetItemIndex(3);
  TFont font = o.FontDialog.Font();
  font.SetName("Courier New");
  font.SetSize(20);
  font.SetStyle(fsItalic | fsUnderline);
  font.SetColor(clRed);
  font.SetCharset(0);
  font.SetPitch(fpFixed);
  o.FontDialog.SetFont(font);
  o.MemoDisabledBooks.SetText("Book $One\r\nOther\r\n");
  o.CheckBoxSoundOnPopUp.SetChecked(false);
  o.CheckBoxFirstUse.SetChecked(false);
  o.EditSkinFileName.SetText("C:\\Skins\\Dark.skn");
  o.PageControl.SetActivePage(&o.TabSheetBooks);
  o.RadioGroupDateTime.SetItemIndex(2);
  o.acNumberEditMonitorId.SetValue(9);
  o.EditSoundFile.SetText("a \"quoted\" name.wav");
  ASSERT_TRUE(MainForm->SaveOptions());

  const std::string text = ReadFileBytes(IniPath());
  // The memo is stored as one text: value in which $ is doubled and CR and LF become $0D and $0A,
  // so "Book $One\r\nOther\r\n" is written as shown.
  EXPECT_NE(std::string::npos, text.find("MemoDisabledBooks.Lines=text:\"Book $$One$0D$0AOther$0D$0A\"\r\n"));
  EXPECT_NE(std::string::npos, text.find("acNumberEditPopUpMinutes.Value=-1\r\n"));
  EXPECT_NE(std::string::npos, text.find("FontDialog.Font.Style=\"[fsItalic,fsUnderline]\"\r\n"));
  EXPECT_NE(std::string::npos, text.find("FontDialog.Font.Pitch=\"fpFixed\"\r\n"));
  EXPECT_NE(std::string::npos, text.find("PageControl.ActivePage=\"TabSheetBooks\"\r\n"));
  // Neither of these key names is ever written.
  EXPECT_EQ(std::string::npos, text.find("CheckBoxShowDateTime"));
  EXPECT_EQ(std::string::npos, text.find("EditSkinFile.Text"));

  // New forms have only the file to go by, so each value checked below went through the text and
  // back.
  DestroyForms();
  MakeForms();
  ASSERT_TRUE(MainForm->LoadOptions());
  TOptionsForm& r = *OptionsForm;
  EXPECT_EQ(4294967295u, r.acNumberEditPopUpMinutes.Value());
  EXPECT_EQ(0x4000 | 'Q', r.HotKeyTrigger.HotKey());
  EXPECT_TRUE(r.CheckBoxAutoPopup.Checked());
  EXPECT_EQ(3, r.RadioGroupWindowPosition.ItemIndex());
  EXPECT_EQ("Courier New", r.FontDialog.Font().Name());
  EXPECT_EQ(20, r.FontDialog.Font().Size());
  EXPECT_EQ(static_cast<TFontStyles>(fsItalic | fsUnderline), r.FontDialog.Font().Style());
  EXPECT_EQ(clRed, r.FontDialog.Font().Color());
  EXPECT_EQ(0, r.FontDialog.Font().Charset());
  EXPECT_EQ(fpFixed, r.FontDialog.Font().Pitch());
  // The final CR LF of the memo text adds no third, empty line.
  ASSERT_EQ(2, r.MemoDisabledBooks.Lines().Count());
  EXPECT_EQ("Book $One", r.MemoDisabledBooks.Lines()[0]);
  EXPECT_FALSE(r.CheckBoxSoundOnPopUp.Checked());
  EXPECT_FALSE(r.CheckBoxFirstUse.Checked());
  EXPECT_EQ("C:\\Skins\\Dark.skn", r.EditSkinFileName.Text());
  EXPECT_EQ(&r.TabSheetBooks, r.PageControl.ActivePage());
  EXPECT_EQ(2, r.RadioGroupDateTime.ItemIndex());
  EXPECT_EQ(9u, r.acNumberEditMonitorId.Value());
  EXPECT_EQ("a \"quoted\" name.wav", r.EditSoundFile.Text());
  EXPECT_TRUE(r.CheckBoxExpandWindow.Checked());  // untouched defaults stay
}

TEST_F(Forms, HandEditedFileKeepsUnknownKeysAndSkipsBadValues) {
  // Raw values of every awkward kind: unquoted strings, text where a number belongs, numbers out
  // of range, a page name in other letter case, an unknown pitch, a short placement, an unknown
  // key and a foreign section.
  WriteFileBytes(IniPath(),
           "[OptionsForm.rsPropSaver1]\r\n"
           "acNumberEditMaxWidth.Value=wide\r\n"
           "acNumberEditMaxHeight.Value=300\r\n"
           "CheckBoxAutoPopup.Checked=TRUE\r\n"
           "acNumberEditMonitorId.Value=12\r\n"
           "RadioGroupDateTime.ItemIndex=7\r\n"
           "RadioGroupWindowPosition.ItemIndex=5\r\n"
           "PageControl.ActivePage=\"tabsheetBOOKS\"\r\n"
           "FontDialog.Font.Pitch=\"fpSomething\"\r\n"
           "HandAdded=some words\r\n"
           "CheckBoxShowDateTime.Checked=\"True\"\r\n"
           "FormPlacement=\"1,2,3\"\r\n"
           "[Zeta Tools]\r\nCount=12\r\n");
  ASSERT_TRUE(MainForm->LoadOptions());
  TOptionsForm& o = *OptionsForm;
  EXPECT_EQ(640u, o.acNumberEditMaxWidth.Value());   // bad value: default kept
  EXPECT_EQ(300u, o.acNumberEditMaxHeight.Value());  // and loading went on
  EXPECT_TRUE(o.CheckBoxAutoPopup.Checked());
  EXPECT_EQ(9u, o.acNumberEditMonitorId.Value());  // clamped to the maximum
  EXPECT_EQ(7, o.RadioGroupDateTime.ItemIndex());  // integers are taken as stored
  EXPECT_EQ(5, o.RadioGroupWindowPosition.ItemIndex());
  EXPECT_EQ(&o.TabSheetBooks, o.PageControl.ActivePage());  // names match without case
  EXPECT_EQ(fpDefault, o.FontDialog.Font().Pitch());
  EXPECT_EQ(poScreenCenter, o.Position());  // three fields: no placement applied, still centred

  ASSERT_TRUE(MainForm->SaveOptions());
  const std::string text = ReadFileBytes(IniPath());
  // The unknown key stays but is written back quoted, and the foreign section keeps its key and
  // gains the empty line that ends every section.
  EXPECT_NE(std::string::npos, text.find("HandAdded=\"some words\"\r\n"));
  EXPECT_NE(std::string::npos, text.find("[Zeta Tools]\r\nCount=12\r\n\r\n"));
  EXPECT_NE(std::string::npos, text.find("acNumberEditMaxWidth.Value=640\r\n"));
  EXPECT_NE(std::string::npos, text.find("RadioGroupWindowPosition.ItemIndex=5\r\n"));
  // The old key is dropped on save even though the file held it.
  EXPECT_EQ(std::string::npos, text.find("CheckBoxShowDateTime"));

  // Those indexes mean "any other": no date line, and the window stays where it is.
  const ScreenRect area = PrimaryWorkArea();
  // The window is first put at a known place, so any move made by DisplayQuote would show.
  MainForm->SetBounds(area.Left + 40, area.Top + 30, 500, 200);
  MainForm->QuoteText = "Short.";
  MainForm->DisplayQuote();
  EXPECT_EQ("Short.", MainForm->RichEditQuote.Text());
  EXPECT_EQ(area.Left + 40, MainForm->Left());
  EXPECT_EQ(area.Top + 30, MainForm->Top());
}

TEST_F(Forms, StoredPlacementMovesTheCentredDialog) {
  OptionsForm->SetPosition(poScreenCenter);
  // The last four fields are the rectangle: 457 - 50 = 407 wide and 660 - 60 = 600 high, the sizes
  // checked below.
  WriteFileBytes(IniPath(), "[OptionsForm.rsPropSaver1]\r\nFormPlacement=\"0,1,-1,-1,-1,-1,50,60,457,660\"\r\n");
  ASSERT_TRUE(MainForm->LoadOptions());
  // A full stored placement turns the centred dialog into a designed one.
  EXPECT_EQ(poDesigned, OptionsForm->Position());
  EXPECT_EQ(407, OptionsForm->Width());
  EXPECT_EQ(600, OptionsForm->Height());
}

// A first run that ends without Preferences ever opened stores no place that moves it:
// the next run still opens the dialog centred on the work area.
TEST_F(Forms, NeverOpenedDialogStillOpensCentredNextTime) {
  ASSERT_TRUE(MainForm->LoadOptions());
  ASSERT_TRUE(MainForm->SaveOptions());
  // The options form never got a window, which is the case this test is about.
  ASSERT_FALSE(OptionsForm->HandleAllocated());
  DestroyForms();
  MakeForms();
  ASSERT_TRUE(MainForm->LoadOptions());
  OptionsForm->Show();
  RECT r{};
  GetWindowRect(OptionsForm->Handle(), &r);
  OptionsForm->Hide();
  const ScreenRect area = PrimaryWorkArea();
  // Centred on the work area with the window's real outer size, halved with integer division.
  EXPECT_EQ(area.Left + (area.Width() - (r.right - r.left)) / 2, r.left);
  EXPECT_EQ(area.Top + (area.Height() - (r.bottom - r.top)) / 2, r.top);
}

TEST_F(Forms, FailedSaveIsReported) {
  // The folder does not exist, so writing the file fails.
  MainForm->ConfigFolder = root_ + "\\missing\\";
  MainForm->SetIniFileLocation();
  EXPECT_FALSE(MainForm->SaveOptions());
  ASSERT_EQ(1u, messages_.size());
  // The report names the settings file.
  EXPECT_NE(std::string::npos, messages_[0].find("Orvane.ini"));

  MainForm->ExitAskedFromOutside = true;  // no message box on an exit asked from outside
  EXPECT_FALSE(MainForm->SaveOptions());
  // Still a failure, but no second message was recorded.
  EXPECT_EQ(1u, messages_.size());
}

// ---- Book list ---------------------------------------------------------------

class Books : public Forms {
 protected:
  // Separate program and user book folders, each named Books under its own parent and both empty;
  // first use is switched off so that found books start enabled.
  void SetUp() override {
    Forms::SetUp();
    program_ = root_ + "\\prog\\Books";
    user_ = root_ + "\\user\\Books";
    CreateDirectoryA((root_ + "\\prog").c_str(), nullptr);
    CreateDirectoryA((root_ + "\\user").c_str(), nullptr);
    CreateDirectoryA(program_.c_str(), nullptr);
    CreateDirectoryA(user_.c_str(), nullptr);
    MainForm->ProgramBooksFolder = program_;
    MainForm->UserBooksFolder = user_;
    OptionsForm->CheckBoxFirstUse.SetChecked(false);
  }
  void Book(const std::string& folder, const std::string& file, const std::string& title, int quotes) {
    // A book file: a header line of fields split by |, the title in the second, then one quote per
    // line named after the file and its number, such as "A.txt quote 0".
    std::string text = "Orvane|" + title + "|about|Learn more|http://example.invalid/\n";
    for (int i = 0; i < quotes; ++i) text += file + " quote " + std::to_string(i) + "\n";
    WriteFileBytes(folder + "\\" + file, text);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    TCheckListBox& list = OptionsForm->CheckListBoxBooks;
    // Each row is the item's text followed by + when it is checked and - when it is not.
    for (int i = 0; i < list.Count(); ++i) rows.push_back(list.ItemText(i) + (list.Checked(i) ? "+" : "-"));
    return rows;
  }
  std::string program_, user_;
};

TEST_F(Books, EmptyOrMissingFolders) {
  // Both folders exist but hold no books.
  MainForm->ScanBooks();
  EXPECT_TRUE(MainForm->BookManager.entries.empty());
  EXPECT_EQ(0, OptionsForm->CheckListBoxBooks.Count());
  EXPECT_EQ(0, MainForm->TotalQuoteCount);

  // Folders that do not exist give the same empty result, with no error.
  MainForm->ProgramBooksFolder = root_ + "\\nowhere";
  MainForm->UserBooksFolder = root_ + "\\nowhere2";
  MainForm->ScanBooks();
  EXPECT_EQ(0, MainForm->TotalQuoteCount);
}

TEST_F(Books, SwitchesByNameCaseAndFirstUse) {
  Book(program_, "Alpha.txt", "Alpha Book", 3);
  Book(user_, "NoTitle.txt", "", 2);
  Book(user_, "Twin.txt", "Alpha Book", 4);  // same name as the first
  MainForm->ScanBooks();
  // Program books come before user books, an empty title falls back to the file name without its
  // extension, and a title already listed is listed again.
  EXPECT_EQ((std::vector<std::string>{"Alpha Book+", "NoTitle+", "Alpha Book+"}), Rows());
  // 3 + 2 + 4 quotes from the three enabled books.
  EXPECT_EQ(9, MainForm->TotalQuoteCount);

  // One memo line, in other letter case, switches off both books of that name.
  OptionsForm->MemoDisabledBooks.SetText("alpha BOOK\r\n");
  MainForm->ScanBooks();
  EXPECT_EQ((std::vector<std::string>{"Alpha Book-", "NoTitle+", "Alpha Book-"}), Rows());
  // Only NoTitle's 2 quotes are left.
  EXPECT_EQ(2, MainForm->TotalQuoteCount);
  EXPECT_FALSE(MainForm->BookManager.entries[0]->bookStore.loaded);  // disabled books hold no quotes
  EXPECT_TRUE(MainForm->BookManager.entries[1]->bookStore.loaded);

  // First use: every book off, whatever the memo holds.
  OptionsForm->MemoDisabledBooks.SetText("");
  OptionsForm->CheckBoxFirstUse.SetChecked(true);
  MainForm->ScanBooks();
  EXPECT_EQ((std::vector<std::string>{"Alpha Book-", "NoTitle-", "Alpha Book-"}), Rows());
  EXPECT_EQ(0, MainForm->TotalQuoteCount);
}

TEST_F(Books, PortableModeListsEachBookOnce) {
  Book(program_, "Alpha.txt", "Alpha", 3);
  // Both folders are the same path, as in portable mode.
  MainForm->UserBooksFolder = program_;
  MainForm->ScanBooks();
  // The shared folder is read once, so its single file is not listed twice.
  EXPECT_EQ(1u, MainForm->BookManager.entries.size());
  EXPECT_EQ(3, MainForm->TotalQuoteCount);
}

TEST_F(Books, ApplyingSwitchesLoadsAndCountsWithoutRescan) {
  Book(program_, "Alpha.txt", "Alpha", 3);
  Book(program_, "Beta.txt", "Beta", 5);
  OptionsForm->MemoDisabledBooks.SetText("Beta\r\n");
  MainForm->ScanBooks();
  EXPECT_EQ(3, MainForm->TotalQuoteCount);
  OptionsForm->MemoDisabledBooks.SetText("Alpha\r\n");
  // The memo change reaches the books through ApplyDisabledBooks, LoadEnabledBooks and
  // CountQuotes, in that order, without a rescan.
  MainForm->ApplyDisabledBooks();
  MainForm->LoadEnabledBooks(false);
  MainForm->CountQuotes();
  EXPECT_EQ(5, MainForm->TotalQuoteCount);
  EXPECT_FALSE(MainForm->BookManager.entries[0]->bookStore.loaded);
  EXPECT_EQ(3, MainForm->BookManager.entries[0]->bookStore.quoteCount);  // the count stays
}

// A later write time than the one seen, and an earlier one (a copy that kept its
// own date put over the book), both mean the file changed.
TEST_F(Books, ChangedFileIsReloadedBeforeTheNextPick) {
  Book(program_, "Alpha.txt", "Alpha", 3);
  MainForm->ScanBooks();
  // Nothing changed since the scan, so nothing is reloaded.
  EXPECT_FALSE(MainForm->ReloadChangedBooks());
  const FILETIME seen = MainForm->BookManager.entries[0]->lastWriteTime;
  const struct {
    long long seconds;  // from the time the scan saw
    int quotes;
  } changes[] = {{10, 6}, {-86400, 2}};
  for (const auto& change : changes) {
    SCOPED_TRACE(change.seconds);
    Book(program_, "Alpha.txt", "Alpha", change.quotes);
    // Write-attributes access is enough to set the file's times.
    HANDLE h = CreateFileA((program_ + "\\Alpha.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    ULARGE_INTEGER t{{seen.dwLowDateTime, seen.dwHighDateTime}};
    // FILETIME counts 100-nanosecond units, so seconds are multiplied by 10,000,000; -86400 puts
    // the stamp one day before the one the scan saw.
    t.QuadPart += change.seconds * 10000000LL;
    const FILETIME stamp{t.LowPart, t.HighPart};
    // Only the last write time is changed; the creation and access times stay.
    SetFileTime(h, nullptr, nullptr, &stamp);
    CloseHandle(h);
    EXPECT_TRUE(MainForm->ReloadChangedBooks());
    // The reload recounts too: the total becomes the rewritten book's quote count.
    EXPECT_EQ(change.quotes, MainForm->TotalQuoteCount);
  }
}

TEST_F(Books, PickWalksTheBooksAndTheCurrentEntrySurvivesRescans) {
  Book(program_, "A.txt", "Book A", 3);
  // B has no quotes, so walking the books passes over it.
  Book(program_, "B.txt", "Book B", 0);
  Book(program_, "C.txt", "Book C", 2);
  MainForm->ScanBooks();
  ASSERT_EQ(5, MainForm->TotalQuoteCount);
  // Draws giving index 3 of 5: skips A (3) and the empty B, takes C's first quote.
  int calls = 0;
  // The first draw decides the pick and any later one returns the top of the range; index 3 counts
  // past A's quotes 0 to 2 and B's none to land on C's quote 0.
  Seams().Random = [&calls] { return calls++ == 0 ? 0x4CCC : 0x7FFF; };  // 3/5 of the range and a bit
  MainForm->PickRandomQuote();
  EXPECT_EQ("C.txt quote 0", MainForm->QuoteText);
  EXPECT_EQ("Book C", MainForm->BookTitle);
  EXPECT_EQ("http://example.invalid/", MainForm->BookLinkUrl);
  EXPECT_EQ("Learn more", MainForm->BookLinkCaption);
  ASSERT_NE(nullptr, MainForm->CurrentBookEntry);
  // The current entry is tied to the book file's full path.
  EXPECT_EQ(program_ + "\\C.txt", MainForm->CurrentBookEntry->GetPath());
  // The caption is the program's name, a dash and the book's title.
  EXPECT_EQ("Orvane - Book C", MainForm->Caption());
  EXPECT_TRUE(MainForm->LabelQuoteInfo.Visible());

  // A rescan finds the same book again by its path.
  MainForm->ScanBooks();
  ASSERT_NE(nullptr, MainForm->CurrentBookEntry);
  // After the rescan the pointer is the entry now third in the list, the one with C's path.
  EXPECT_EQ(MainForm->BookManager.entries[2], MainForm->CurrentBookEntry);
  // Once its file is gone, nothing is pointed at.
  DeleteFileA((program_ + "\\C.txt").c_str());
  MainForm->ScanBooks();
  EXPECT_EQ(nullptr, MainForm->CurrentBookEntry);
}

TEST_F(Books, NoQuotesShowsWelcomeOrTheEmptyBooksText) {
  MainForm->ScanBooks();
  MainForm->PickRandomQuote();
  // With no books at all the welcome text shows, the caption is the bare name and no book is
  // current.
  EXPECT_EQ(WelcomeText, MainForm->QuoteText);
  EXPECT_EQ("Orvane", MainForm->Caption());
  EXPECT_FALSE(MainForm->LabelQuoteInfo.Visible());
  EXPECT_EQ(nullptr, MainForm->CurrentBookEntry);

  // An enabled book without quotes: index -1 takes it.
  Book(program_, "Empty.txt", "Empty", 0);
  MainForm->ScanBooks();
  ASSERT_EQ(0, MainForm->TotalQuoteCount);
  MainForm->PickRandomQuote();
  // A zero total picks index -1, and the text shows it in the form #-1.
  EXPECT_EQ("quotes could not be loaded (#-1).", MainForm->QuoteText);
  EXPECT_EQ("Empty", MainForm->BookTitle);
}

// ---- A real window -------------------------------------------------------------

TEST_F(Forms, RealWindowFitsItsQuoteInsideTheWorkArea) {
  // For every date mode and both quote lengths the window must end up wholly inside the work area,
  // in its bottom-right corner, 410 to 650 pixels wide and at most 490 high.
  const ScreenRect area = PrimaryWorkArea();
  const char* quotes[] = {
      "Short.",
      "A longer quote that goes on for a while, so that the window has to grow and wrap it over a "
      "few lines before it fits; the words keep coming until the text is clearly more than one line "
      "at any reasonable width, and then a little more for good measure.",
  };
  for (int dateMode = 0; dateMode <= 2; ++dateMode) {
    for (const char* quote : quotes) {
      SCOPED_TRACE(std::to_string(dateMode) + quote);
      OptionsForm->RadioGroupDateTime.SetItemIndex(dateMode);
      MainForm->QuoteText = quote;
      MainForm->DisplayQuote();
      EXPECT_GE(MainForm->Left(), area.Left);
      EXPECT_GE(MainForm->Top(), area.Top);
      EXPECT_LE(MainForm->Left() + MainForm->Width(), area.Right);
      EXPECT_LE(MainForm->Top() + MainForm->Height(), area.Bottom);
      EXPECT_GE(MainForm->Width(), 410);
      EXPECT_LE(MainForm->Width(), 650);
      EXPECT_LE(MainForm->Height(), 490);
      // Bottom right.
      EXPECT_EQ(area.Right, MainForm->Left() + MainForm->Width());
      EXPECT_EQ(area.Bottom, MainForm->Top() + MainForm->Height());
      const std::string text = MainForm->RichEditQuote.Text();
      EXPECT_NE(std::string::npos, text.find(quote));
      if (dateMode == 0) {
        EXPECT_EQ(quote, text);
      } else if (dateMode == 1) {  // small red date line, an empty line, the quote
        // Mode 1 puts the date line first, so everything from the first empty line on is the
        // quote; mode 2 the reverse.
        EXPECT_EQ(std::string("\r\n\r\n") + quote, text.substr(text.find("\r\n\r\n")));
      } else {  // the quote, an empty line, the date line
        EXPECT_EQ(std::string(quote) + "\r\n\r\n", text.substr(0, text.find("\r\n\r\n") + 4));
      }
    }
  }
  // The text was fitted: at the chosen size nothing overflows.
  OptionsForm->RadioGroupDateTime.SetItemIndex(0);
  MainForm->QuoteText = quotes[1];
  MainForm->DisplayQuote();
  // The layout host reads the live form and edit, so the overflow check judges what is really on
  // the screen.
  TRichEditLayoutHost live(*MainForm, MainForm->RichEditQuote);
  EXPECT_FALSE(QuoteOverflowsWindow(live, MainForm->QuoteFitOptions()));
  // The long quote still fits at 14 points, the default font size, so no shrinking was needed.
  EXPECT_EQ(14, MainForm->RichEditQuote.FontSize());
}

// The date line: the user's short time, " - ", the user's long date, small and red,
// above the quote or below it, with an empty line between.
TEST_F(Forms, DateLineAboveOrBelowTheQuote) {
  const time_t when = 1941454800;  // in July 2031
  // The clock is fixed so the date line is known, and the expected line is built with the same
  // Win32 time and date formats.
  Seams().Now = [when] { return when; };
  const SYSTEMTIME local = LocalSystemTime(when);
  char time[128] = "", date[256] = "";
  ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, sizeof time), 0);
  ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &local, nullptr, date, sizeof date), 0);
  const std::string line = std::string(time) + " - " + date;
  // The formatted date must contain the year, so a formatting failure shows here rather than as an
  // odd mismatch.
  ASSERT_NE(std::string::npos, line.find("2031")) << line;
  const std::string quote = "First line,\r\nand the second.";
  TRichEdit& edit = MainForm->RichEditQuote;
  for (int dateMode : {1, 2}) {
    SCOPED_TRACE(dateMode);
    OptionsForm->RadioGroupDateTime.SetItemIndex(dateMode);
    MainForm->QuoteText = quote;
    MainForm->DisplayQuote();
    EXPECT_EQ(dateMode == 1 ? line + "\r\n\r\n" + quote : quote + "\r\n\r\n" + line, edit.Text());
    // Positions count a line break once.
    const int lineStart = dateMode == 1 ? 0 : edit.EndPosition() - static_cast<int>(line.size());
    const int quoteStart = dateMode == 1 ? static_cast<int>(line.size()) + 2 : 0;
    edit.SetSelStart(lineStart);
    edit.SetSelLength(static_cast<int>(line.size()));
    // The date line is red at 8 points; the quote's first five characters keep the dialog font's
    // color and the edit's font size.
    EXPECT_EQ(clRed, edit.SelAttributes().Color());
    EXPECT_EQ(8, edit.SelAttributes().Size());
    edit.SetSelStart(quoteStart);
    edit.SetSelLength(5);
    EXPECT_EQ(OptionsForm->FontDialog.Font().Color(), edit.SelAttributes().Color());
    EXPECT_EQ(edit.FontSize(), edit.SelAttributes().Size());
  }
}

TEST_F(Forms, OffScreenFitGivesTheSizesOfTheLiveEdit) {
  // The fit measured in the live edit, which re-wraps at every step (the reference),
  // against the fit laid out off-screen before the text goes in, from the same start.
  TRichEdit& edit = MainForm->RichEditQuote;
  struct Fit {
    int width, height, font;
    bool allShown;  // every line fits in the edit
  };
  // allShown compares the height all displayed lines need with the height of the edit's formatting
  // rectangle.
  auto finish = [&] {
    TRichEditLayoutHost live(*MainForm, edit);
    return Fit{MainForm->Width(), MainForm->Height(), edit.FontSize(),
               live.DisplayedLineCount() * live.LineHeight() <= live.EditHeight() - live.VerticalMargin()};
  };
  // Both fits start from the same bounds and an empty edit with the display font applied, so they
  // begin alike.
  auto start = [&](int width, int height) {
    MainForm->SetBounds(0, 0, width, height);
    edit.Clear();
    edit.SetSelStart(0);
    MainForm->ApplyDisplayFont();
  };
  std::string words;
  // Repeats the phrases until there are at least 1500 characters; one phrase in three is "a little
  // wisdom, ".
  for (int i = 0; words.size() < 1500; ++i) words += (i % 3) ? "patience and " : "a little wisdom, ";
  std::string columns, table;
  for (int i = 0; i < 12; ++i) columns += "col\tvalue\tmore\t";
  for (int i = 0; i < 6; ++i) table += "name\t" + std::to_string(i * 137) + "\tunits\r\n";
  // The accented letters are single bytes above 127, and the literal is split after \xe7 so the
  // hex escape does not take in the a that follows.
  const std::string quotes[] = {
      "Short.",
      "Be yourself; everyone else is already taken.",
      "The only way to do great work is to love what you do. If you haven't found it yet, keep looking.",
      "First line of a poem,\r\nsecond line that is a little longer than the first,\r\n\r\nand a last one.",
      "See http://example.com/a/long/path/without/any/blanks/in/it/that/goes/on/and/on/and/on/index.html now.",
      "   Indented,\r\n   and   with   runs   of   blanks   that   spread   the   words   over   the   line.",
      "Caf\xe9 cr\xe8me, na\xefve fa\xe7" "ade, d\xe9j\xe0 vu all over again, said the r\xe9sum\xe9.",
      words.substr(0, 500),
      words,  // shrinks the font
      // Tabs reach the edit's tab stops.
      columns,
      table,
      "\tIndented by a tab,\r\n\t\tand by two, with\ta tab\tbetween words.",
  };
  OptionsForm->RadioGroupDateTime.SetItemIndex(0);
  for (int option = 0; option < 3; ++option) {
    // Option 0 keeps both boxes checked, the defaults; option 1 clears the wide-window preference
    // and option 2 clears window expansion.
    OptionsForm->CheckBoxPreferWideWindow.SetChecked(option != 1);
    OptionsForm->CheckBoxExpandWindow.SetChecked(option != 2);
    for (const auto& size : {std::make_pair(420, 160), std::make_pair(640, 480)}) {
      for (const std::string& quote : quotes) {
        SCOPED_TRACE(std::to_string(option) + " " + std::to_string(size.first) + " " + quote.substr(0, 30));
        start(size.first, size.second);
        edit.SetSelText(quote);
        TRichEditLayoutHost host(*MainForm, edit);
        // The reference fit, worked out step by step in the live edit.
        FitQuoteWindow(host, MainForm->QuoteFitOptions(), PrimaryWorkArea());
        const Fit live = finish();
        start(size.first, size.second);
        // The off-screen fit of the same quote; its size is applied and the text then put in, so
        // the live layout at that size can be judged.
        const SIZE fitted = MainForm->FitWindowToText(quote);
        MainForm->SetBounds(0, 0, fitted.cx, fitted.cy);
        edit.SetSelStart(0);
        // The selection takes the edit's own font, so the inserted text is formatted as in the
        // live run.
        edit.SelAttributes().Assign(edit.Font());
        edit.SetSelText(quote);
        const Fit laidOut = finish();
        if (option == 0) {  // the default options: the very same sizes
          EXPECT_EQ(live.width, laidOut.width);
          EXPECT_EQ(live.height, laidOut.height);
          EXPECT_EQ(live.font, laidOut.font);
        }
        // The edit measures a line's last word a few pixels differently from the screen
        // font; the off-screen fit errs on the side of room, so every line still shows.
        EXPECT_TRUE(laidOut.allShown || !live.allShown);
        // Under every option the two widths may differ by at most 40 pixels.
        EXPECT_NEAR(live.width, laidOut.width, 40);
      }
    }
  }
}

TEST_F(Forms, RedisplayKeepsTheWindowUpWithoutTakingTheFocus) {
  // Another program's window is in front.
  HWND other = CreateWindowExA(0, "STATIC", "other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(other);
  // Another program's window is brought to the front, so any focus the quote window took would
  // show.
  SetForegroundWindow(other);
  MainForm->QuoteText = "First quote.";
  MainForm->DisplayQuote();
  MainForm->ShowNoActivate();
  OptionsForm->CheckBoxAutoHide.SetChecked(true);
  // The auto-hide timer is switched off, so the check below shows that the redisplay switched it
  // on again.
  MainForm->TimerAutoHide.SetEnabled(false);
  // The foreground as it stands after showing, which the redisplay must leave unchanged.
  const HWND front = GetForegroundWindow();

  MainForm->QuoteText = "Second quote.";
  MainForm->DisplayQuote();
  EXPECT_TRUE(IsWindowVisible(MainForm->Handle()));
  EXPECT_TRUE(MainForm->Visible());
  EXPECT_EQ(front, GetForegroundWindow());
  EXPECT_NE(MainForm->Handle(), GetForegroundWindow());
  EXPECT_TRUE(MainForm->TimerAutoHide.Enabled());  // the auto-hide delay starts again
  EXPECT_NE(std::string::npos, MainForm->RichEditQuote.Text().find("Second quote."));
  // Unless the user wants pop-ups to take the focus.
  OptionsForm->CheckBoxPopupFocus.SetChecked(true);
  MainForm->DisplayQuote();
  // The change of foreground can come later, so messages are pumped for up to 3000 ms until it
  // happens.
  EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == MainForm->Handle(); }, 3000));
  DestroyWindow(other);
}

TEST_F(Forms, PlacementUsesTheForcedMonitorButSizesAgainstThePrimary) {
  // A fake primary work area of 600 by 700, and a wider monitor 0 from x 1000 to 3000.
  Seams().PrimaryWorkArea = [] { return ScreenRect{0, 0, 600, 700}; };
  Seams().MonitorWorkAreas = [] {
    return std::vector<ScreenRect>{{1000, 0, 3000, 1000}, {0, 0, 600, 700}};
  };
  OptionsForm->RadioGroupDateTime.SetItemIndex(0);
  OptionsForm->CheckBoxForceMonitor.SetChecked(true);
  OptionsForm->acNumberEditMonitorId.SetValue(0);
  MainForm->QuoteText =
      "A quote long enough to want a wide window: it goes on and on, clause after clause, so that "
      "the fitting would like more room than the primary work area has to give it.";
  MainForm->DisplayQuote();
  EXPECT_LE(MainForm->Width(), 600);  // sized against the primary work area
  // The right and bottom edges meet monitor 0's work area, at 3000 and 1000.
  EXPECT_EQ(3000, MainForm->Left() + MainForm->Width());  // placed bottom right of monitor 0
  EXPECT_EQ(1000, MainForm->Top() + MainForm->Height());

  // A number not below the monitor count: the primary work area.
  OptionsForm->acNumberEditMonitorId.SetValue(2);
  // Monitor 2 is not below the count of 2, so the fake primary work area is used.
  MainForm->PositionWindow();
  EXPECT_EQ(600, MainForm->Left() + MainForm->Width());
  EXPECT_EQ(700, MainForm->Top() + MainForm->Height());

  // Top right and centre of the forced monitor.
  OptionsForm->acNumberEditMonitorId.SetValue(0);
  // Item 2 is top right and item 0 the centre.
  OptionsForm->RadioGroupWindowPosition.SetItemIndex(2);
  MainForm->PositionWindow();
  EXPECT_EQ(0, MainForm->Top());
  EXPECT_EQ(3000, MainForm->Left() + MainForm->Width());
  OptionsForm->RadioGroupWindowPosition.SetItemIndex(0);
  MainForm->PositionWindow();
  // The middle of 1000 to 3000 is 2000 and of 0 to 1000 is 500; half the window's size, halved
  // with integer division, is taken off each.
  EXPECT_EQ(2000 - MainForm->Width() / 2, MainForm->Left());
  EXPECT_EQ(500 - MainForm->Height() / 2, MainForm->Top());
}

}  // namespace
