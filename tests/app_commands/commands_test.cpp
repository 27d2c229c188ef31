// The quote window's commands under Wine: keys and mouse gestures sent to its real
// windows, the link label, the menus and their items, the timer switch.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "kvutils/Kvutils_mini.h"
#include "tests/app_options/AppFormsFixture.h"

using apptest::AppForms;

namespace {

class Commands : public AppForms {
 protected:
  TMainForm& M() { return *MainForm; }

  // Replaces the menu and random buttons' click handling with counters.
  void CountButtonClicks() {
    M().ButtonMenu.OnClick = [this](TComponent*) { ++menuClicks_; };
    M().ButtonRandom.OnClick = [this](TComponent*) { ++randomClicks_; };
  }

  int menuClicks_ = 0;
  int randomClicks_ = 0;
};

// Menu entries as built for the screen: caption ("-" for a separator) and tick.
std::vector<std::pair<std::string, bool>> BuiltMenu(TPopupMenu& menu) {
  HMENU h = menu.BuildMenu();
  std::vector<std::pair<std::string, bool>> out;
  for (int i = 0; i < GetMenuItemCount(h); ++i) {
    char text[256] = "";
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    mii.dwTypeData = text;
    mii.cch = sizeof text;
    GetMenuItemInfoA(h, static_cast<UINT>(i), TRUE, &mii);
    out.emplace_back((mii.fType & MFT_SEPARATOR) ? "-" : text, (mii.fState & MFS_CHECKED) != 0);
  }
  DestroyMenu(h);
  return out;
}

}  // namespace

// On the OK button and the text: m and r click the menu and random buttons, t does not
// hide, any other character (Space and Enter too) hides the window.
TEST_F(Commands, KeysOnTheOkButtonAndTheText) {
  CountButtonClicks();
  ShowQuoteWindow();
  for (HWND target : {M().ButtonOK.Handle(), M().RichEditQuote.Handle()}) {
    for (WPARAM key : {'m', 'M', 'r', 'R', 't', 'T'}) SendMessageA(target, WM_CHAR, key, 1);
    EXPECT_EQ(menuClicks_, 2);
    EXPECT_EQ(randomClicks_, 2);
    EXPECT_FALSE(QuoteWindowHidden());
    menuClicks_ = randomClicks_ = 0;
    for (WPARAM key : {'x', ' ', '\r', 'q', '1'}) {
      SCOPED_TRACE(static_cast<char>(key));
      M().ShowPopUp();
      SendMessageA(target, WM_CHAR, key, 1);
      EXPECT_TRUE(QuoteWindowHidden());
    }
    M().ShowPopUp();
  }
}

// On the menu, copy and random buttons only Esc hides; letters do nothing there.
TEST_F(Commands, EscOnTheOtherButtons) {
  CountButtonClicks();
  ShowQuoteWindow();
  for (TButton* b : {&M().ButtonMenu, &M().ButtonCopyClip, &M().ButtonRandom}) {
    SCOPED_TRACE(b->Name());
    for (WPARAM key : {'x', 'm', 'r', 't', ' ', '\r'}) SendMessageA(b->Handle(), WM_CHAR, key, 1);
    EXPECT_FALSE(QuoteWindowHidden());
    SendMessageA(b->Handle(), WM_CHAR, 27, 1);
    EXPECT_TRUE(QuoteWindowHidden());
    M().ShowPopUp();
  }
  EXPECT_EQ(menuClicks_ + randomClicks_, 0);
}

// Real keys with the window in front: Alt+letter clicks the button whose caption marks
// it, Enter and Space click the focused button; the window's own keys still work.
TEST_F(Commands, AccessKeysEnterAndSpaceClickTheButtons) {
  ShowQuoteWindow();
  std::string clicked;
  for (TButton* b : {&M().ButtonMenu, &M().ButtonCopyClip, &M().ButtonRandom, &M().ButtonOK})
    b->OnClick = [&clicked](TComponent* s) { clicked += static_cast<TButton*>(s)->Name() + " "; };
  struct Case {
    TButton& focus;
    WORD keys;
    const char* clicked;
    bool hidden;
  } cases[] = {
      {M().ButtonOK, 0x8000 | 'M', "ButtonMenu ", false},
      {M().ButtonOK, 0x8000 | 'C', "ButtonCopyClip ", false},
      {M().ButtonOK, 0x8000 | 'R', "ButtonRandom ", false},
      {M().ButtonMenu, 0x8000 | 'O', "ButtonOK ", false},
      {M().ButtonMenu, VK_RETURN, "ButtonMenu ", false},
      {M().ButtonCopyClip, VK_RETURN, "ButtonCopyClip ", false},
      {M().ButtonRandom, VK_RETURN, "ButtonRandom ", false},
      {M().ButtonOK, VK_RETURN, "ButtonOK ", false},
      {M().ButtonMenu, VK_SPACE, "ButtonMenu ", false},
      {M().ButtonCopyClip, VK_SPACE, "ButtonCopyClip ", false},
      {M().ButtonRandom, VK_SPACE, "ButtonRandom ", false},
      // The window's own keys come first: r draws a quote, Esc and other letters hide.
      {M().ButtonOK, 'R', "ButtonRandom ", false},
      {M().ButtonOK, 'X', "", true},
      {M().ButtonRandom, VK_ESCAPE, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus.Name() + " keys " + std::to_string(c.keys));
    clicked.clear();
    M().ShowPopUp();
    ASSERT_TRUE(apptest::FrontWithFocus(M().Handle(), c.focus.Handle()));
    ASSERT_TRUE(apptest::TypeKeys(c.keys, [&] { return c.hidden && QuoteWindowHidden(); }));
    EXPECT_EQ(clicked, c.clicked);
    EXPECT_EQ(QuoteWindowHidden(), c.hidden);
  }
}

// Deactivations of one window, seen as the messages reach it.
HWND g_watched = nullptr;
int g_deactivations = 0;
LRESULT CALLBACK CountDeactivations(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && m->hwnd == g_watched && m->message == WM_ACTIVATE && LOWORD(m->wParam) == WA_INACTIVE)
    ++g_deactivations;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The window in front keeps the keyboard while r draws one quote after another: each
// press, typed for real, reaches it without a click in between, and the window is
// never deactivated on the way (hiding it for the layout did: the display then gave
// its keyboard focus to another window).
TEST_F(Commands, RandomKeyKeepsTheWindowInFront) {
  WriteBook("three.txt", "Three", "", "first quote\r\nsecond quote\r\nthird quote\r\n");
  OptionsForm->CheckBoxFirstUse.SetChecked(false);
  M().ScanBooks();
  ASSERT_EQ(M().TotalQuoteCount, 3);
  // Draws of 0, 1/3 and 2/3 of the range and a bit: the quotes in turn.
  const int draws[] = {0x0000, 0x3000, 0x6000};
  int picks = 0, calls = 0;
  Seams().Random = [&] { return calls++ % 3 == 0 ? draws[picks++ % 3] : 0; };
  M().PickRandomQuote();
  ShowQuoteWindow();
  // The user clicked the window: it is in front with the focus on OK.
  ASSERT_TRUE(apptest::FrontWithFocus(M().Handle(), M().ButtonOK.Handle()));
  g_watched = M().Handle();
  g_deactivations = 0;
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CountDeactivations, nullptr, GetCurrentThreadId());
  for (const char* quote : {"second quote", "third quote", "first quote"}) {
    SCOPED_TRACE(quote);
    EXPECT_TRUE(apptest::TypeKeys('R'));
    EXPECT_EQ(M().QuoteText, quote);
    EXPECT_EQ(GetForegroundWindow(), M().Handle());
    EXPECT_FALSE(QuoteWindowHidden());
  }
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(g_deactivations, 0);
}

TEST_F(Commands, MouseGestures) {
  ShowQuoteWindow();
  // A right-button press on OK only plays the tick.
  SendMessageA(M().ButtonOK.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  SendMessageA(M().ButtonOK.Handle(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(QuoteWindowHidden());
  // A release over the text while the right button is held does not hide...
  SendMessageA(M().RichEditQuote.Handle(), WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_FALSE(QuoteWindowHidden());
  // ...any other release does.
  SendMessageA(M().RichEditQuote.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(QuoteWindowHidden());
  // A left click on OK hides.
  M().ShowPopUp();
  SendMessageA(M().ButtonOK.Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(QuoteWindowHidden());
}

TEST_F(Commands, TextHandsTheFocusToOk) {
  ShowQuoteWindow();
  SetForegroundWindow(M().Handle());
  SetFocus(M().RichEditQuote.Handle());
  EXPECT_EQ(GetFocus(), M().ButtonOK.Handle());
}

TEST_F(Commands, LinkLabelOpensOnlyWebPages) {
  struct Case {
    const char* link;
    const char* opened;  // nullptr: nothing
  } cases[] = {
      {"", nullptr},
      {"https://books.example.org/a", "https://books.example.org/a"},
      {"HTTP://books.example.org/", "HTTP://books.example.org/"},
      {"www.books.example.org", "http://www.books.example.org"},
      {"  https://padded.example.org/  ", "https://padded.example.org/"},
      {"C:\\Windows\\notepad.exe", nullptr},
      {"\\\\host\\share\\run.bat", nullptr},
      {"file:///C:/Windows/win.ini", nullptr},
      {"mailto:someone@example.org", nullptr},
      {"https://bad.example.org/\r\nnext", nullptr},
      {"http://127.0.0.1:1/\" & notepad & \"", nullptr},
      {"www.bad.example.org/a b", nullptr},
      {"www.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    opened_.clear();
    M().BookLinkUrl = c.link;
    M().LabelQuoteInfoClick(nullptr);
    if (c.opened) {
      ASSERT_EQ(opened_.size(), 1u);
      EXPECT_EQ(opened_[0], c.opened);
    } else {
      EXPECT_TRUE(opened_.empty());
    }
  }
}

// A book's link clicked in the window: a link longer than a browser takes (a few
// thousand characters end the program in the shell's call under Wine) is not opened.
TEST_F(Commands, OverlongBookLinkClickedIsNotOpened) {
  const std::string site = "https://books.example.org/";
  const struct {
    std::string link;
    bool opened;
  } cases[] = {{site + std::string(kMaxWebAddressLength - site.size(), 'a'), true},
               {site + std::string(5000 - site.size(), 'a'), false}};
  OptionsForm->CheckBoxFirstUse.SetChecked(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link.size());
    const std::string path = WriteBook("linked.txt", "Linked", c.link, "a quote\r\n");
    M().ScanBooks();
    M().PickRandomQuote();
    ASSERT_EQ(M().BookLinkUrl, c.link);
    ShowQuoteWindow();
    ASSERT_TRUE(IsWindowVisible(M().LabelQuoteInfo.Handle()));
    opened_.clear();
    SendMessageA(M().LabelQuoteInfo.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageA(M().LabelQuoteInfo.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(opened_, c.opened ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    DeleteFileA(path.c_str());
  }
}

TEST_F(Commands, EditBookContainingTheQuote) {
  const std::string path = WriteBook("one.txt", "One", "", "only quote\r\n");
  OptionsForm->CheckBoxFirstUse.SetChecked(false);
  M().ScanBooks();
  // The welcome text: no book, nothing opened.
  M().MenuItemEditContainingQuoteBook.Click();
  EXPECT_TRUE(opened_.empty());

  M().PickRandomQuote();
  ASSERT_NE(M().CurrentBookEntry, nullptr);
  M().MenuItemEditContainingQuoteBook.Click();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], path);

  // A rescan that dropped the book: nothing.
  opened_.clear();
  DeleteFileA(path.c_str());
  M().ScanBooks();
  M().MenuItemEditContainingQuoteBook.Click();
  EXPECT_TRUE(opened_.empty());
}

TEST_F(Commands, HelpHomePageAndSearch) {
  M().HelpItem.Click();
  M().HelpItem2.Click();
  M().VisitHomepageItem.Click();
  M().VisitHomepageItem2.Click();
  std::vector<std::string> expected = {program_ + "Orvane.chm", program_ + "Orvane.chm", HomePageUrl, HomePageUrl};
  EXPECT_EQ(opened_, expected);
  M().SearchItem.Click();
  ASSERT_TRUE(SearchForm->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(SearchForm->Handle()));
  EXPECT_EQ(apptest::WindowText(SearchForm->Handle()), "Search Orvane");
}

// Either menu's timer item: the other item and "Auto PopUp Timer Every" follow, "On the
// Hour" is enabled with it, and the timer starts or stops at once.
TEST_F(Commands, TimerItemsKeepInStep) {
  OptionsForm->HandleNeeded();
  M().HandleNeeded();
  OptionsForm->CheckBoxAutoPopup.SetChecked(true);
  M().ApplyOptions(true);
  ASSERT_TRUE(M().EnableAutoPopUpTimerItem.Checked());
  ASSERT_TRUE(M().TimerAutoPopUp.Enabled());

  struct Step {
    TMenuItem& clicked;
    TMenuItem& other;
    bool on;
  } steps[] = {{M().EnableAutoPopUpTimerItem, M().EnableAutoPopUpTimer2, false},
               {M().EnableAutoPopUpTimer2, M().EnableAutoPopUpTimerItem, true},
               {M().EnableAutoPopUpTimer2, M().EnableAutoPopUpTimerItem, false},
               {M().EnableAutoPopUpTimerItem, M().EnableAutoPopUpTimer2, true}};
  for (Step& s : steps) {
    SCOPED_TRACE(s.clicked.Name());
    s.clicked.Click();
    EXPECT_EQ(s.clicked.Checked(), s.on);
    EXPECT_EQ(s.other.Checked(), s.on);
    EXPECT_EQ(OptionsForm->CheckBoxAutoPopup.Checked(), s.on);
    EXPECT_EQ(IsWindowEnabled(OptionsForm->CheckBoxOnTheHour.Handle()) != FALSE, s.on);
    EXPECT_EQ(M().TimerAutoPopUp.Enabled(), s.on);
    // As the user sees them in the menus.
    EXPECT_EQ(BuiltMenu(M().PopupMenuTray)[0].second, s.on);
    EXPECT_EQ(BuiltMenu(M().PopupMenuMore)[0].second, s.on);
  }
}

TEST_F(Commands, MenusAsTheUserSeesThem) {
  using Menu = std::vector<std::pair<std::string, bool>>;
  Menu tray = {{"Enable Auto PopUp &Timer", true},
               {"-", false},
               {"Gimme some wisdom! (double-click tray icon or use hotkey)", false},
               {"-", false},
               {"&Preferences", false},
               {"-", false},
               {"Visit Orvane Homepage for More Books", false},
               {"Check for Updates", false},
               {"-", false},
               {"Help", false},
               {"-", false},
               {"&Exit", false}};
  EXPECT_EQ(BuiltMenu(M().PopupMenuTray), tray);
  // "&Search.." is not shown, nor a second separator beside it.
  Menu more = {{"Enable Auto PopUp &Timer", true},
               {"-", false},
               {"&Copy Item to Clipboard", false},
               {"Edit book containing this quote", false},
               {"-", false},
               {"&Preferences", false},
               {"-", false},
               {"Visit Orvane Homepage for More Books", false},
               {"Check for Updates", false},
               {"-", false},
               {"&Help", false},
               {"-", false},
               {"&Exit", false}};
  EXPECT_EQ(BuiltMenu(M().PopupMenuMore), more);
}

namespace {

RECT g_menuRect{};
bool g_menuSeen = false;

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menu = FindWindowA("#32768", nullptr);
  if (!menu || !IsWindowVisible(menu)) return;
  KillTimer(nullptr, id);
  GetWindowRect(menu, &g_menuRect);
  g_menuSeen = true;
  EndMenu();
}

}  // namespace

// The menu button opens the "more" menu just below its left part.
TEST_F(Commands, MenuButtonOpensTheMoreMenuBelowIt) {
  ShowQuoteWindow();
  g_menuSeen = false;
  UINT_PTR timer = SetTimer(nullptr, 0, 20, &CloseMenu);
  M().ButtonMenu.Click();
  KillTimer(nullptr, timer);
  ASSERT_TRUE(g_menuSeen);
  POINT at{M().ButtonMenu.Left() + 15, M().ButtonMenu.Top() + M().ButtonMenu.Height() + 2};
  ClientToScreen(M().Handle(), &at);
  EXPECT_EQ(g_menuRect.left, at.x);
  EXPECT_EQ(g_menuRect.top, at.y);
}

// Preferences from either menu: the dialog runs, its close applies the options, and
// the settings file is written.
TEST_F(Commands, PreferencesSavesTheSettings) {
  OptionsForm->HandleNeeded();
  const std::string ini = program_ + "Orvane.ini";
  for (TMenuItem* item : {&M().PreferencesItem, &M().PreferencesItem2}) {
    SCOPED_TRACE(item->Name());
    DeleteFileA(ini.c_str());
    PostMessageA(OptionsForm->Handle(), WM_CLOSE, 0, 0);
    item->Click();
    EXPECT_FALSE(OptionsForm->Modal());
    EXPECT_NE(apptest::ReadFileBytes(ini).find("[OptionsForm.rsPropSaver1]"), std::string::npos);
  }
}

// The buttons overlap the text's and the link label's lower edge: they are in front of
// both, in Tab order menu, copy, random, OK.
TEST_F(Commands, ButtonsInFrontOfTheTextAndTheLink) {
  ShowQuoteWindow();
  std::vector<HWND> order;
  for (HWND h = GetWindow(M().Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
  auto at = [&](TWinControl& c) { return std::find(order.begin(), order.end(), c.Handle()) - order.begin(); };
  EXPECT_LT(at(M().ButtonMenu), at(M().ButtonCopyClip));
  EXPECT_LT(at(M().ButtonCopyClip), at(M().ButtonRandom));
  EXPECT_LT(at(M().ButtonRandom), at(M().ButtonOK));
  EXPECT_LT(at(M().ButtonOK), at(M().RichEditQuote));
  EXPECT_LT(at(M().ButtonOK), at(M().LabelQuoteInfo));
}

// The tray menu's pictures are measured by the window that owns the menu: the tray icon's.
TEST_F(Commands, TrayMenuPicturesAreMeasuredByTheTrayWindow) {
  M().HandleNeeded();
  ASSERT_TRUE(M().acTrayIcon.Create(M().Handle(), nullptr, nullptr, "test"));
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_MENU;
  mis.itemData = reinterpret_cast<ULONG_PTR>(&M().PreferencesItem2);
  EXPECT_EQ(SendMessageA(M().acTrayIcon.Handle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)), TRUE);
  EXPECT_GT(mis.itemWidth, static_cast<UINT>(M().ImageListMenus.Width()));  // picture and gap
  M().acTrayIcon.Destroy();
}

namespace {

HWND g_box = nullptr;
UINT_PTR g_deadline = 0;
bool g_optionsShown = false;
bool g_boxInFront = false;
bool g_boxForcedShut = false;

// The way out should the box never take its key: the dialog closes (with nothing left
// to report), then the box.
void CALLBACK ShutAfterTheDeadline(HWND, UINT, UINT_PTR, DWORD) {
  if (OptionsForm->Modal()) {
    OptionsForm->CheckBoxSoundOnPopUp.SetChecked(false);
    OptionsForm->Close();
    return;
  }
  if (IsWindow(g_box)) {
    g_boxForcedShut = true;
    PostMessageA(g_box, WM_COMMAND, IDOK, 0);
  }
}

// While the box waits: Preferences from the quote window's menu, then Enter.
void CALLBACK AskForPreferencesOverTheBox(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = VisibleWindowOf(GetCurrentProcessId(), "#32770");
  if (!box) return;
  KillTimer(nullptr, id);
  g_box = box;
  g_deadline = SetTimer(nullptr, 0, 4000, ShutAfterTheDeadline);
  MainForm->PreferencesItem.Click();
  g_boxInFront = GetForegroundWindow() == box && IsWindowEnabled(box);
  PressShortcut(VK_RETURN);
}

}  // namespace

// "This file can not be uploaded." waits for its answer when Preferences is asked for
// from the quote window's menu: the box comes to the front, the dialog stays shut, and
// Enter answers the box.
TEST_F(Commands, PreferencesDoesNotOpenOverAWaitingBox) {
  WriteBook("Wisdom.txt", "Wisdom", "", "alpha\r\n");
  OptionsForm->CheckBoxFirstUse.SetChecked(false);
  ShowQuoteWindow();
  Seams().ShowMessageBox = [](HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
  };
  g_box = nullptr;
  g_optionsShown = g_boxInFront = g_boxForcedShut = false;
  TNotifyEvent shown = OptionsForm->OnShow;
  OptionsForm->OnShow = [shown](TComponent* s) {
    g_optionsShown = true;
    if (shown) shown(s);
  };
  OptionsForm->CheckBoxSoundOnPopUp.SetChecked(true);
  OptionsForm->EditSoundFile.SetText(program_ + "missing.wav");
  const UINT_PTR ask = SetTimer(nullptr, 0, 30, AskForPreferencesOverTheBox);
  M().ApplyOptions(true);  // the sound cannot be loaded: the box waits
  KillTimer(nullptr, ask);
  KillTimer(nullptr, g_deadline);
  ASSERT_TRUE(g_box) << "no box came up";
  EXPECT_FALSE(g_optionsShown);
  EXPECT_TRUE(g_boxInFront);
  EXPECT_FALSE(g_boxForcedShut) << "Enter did not answer the box";
  EXPECT_FALSE(IsWindow(g_box));
}

// Closed with Esc, Preferences opened from the quote window's menu hands the keyboard
// back to the quote window, not to whatever window comes next (here another program's).
void CALLBACK PressEscape(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  PressShortcut(VK_ESCAPE);
}

TEST_F(Commands, PreferencesHandsTheKeyboardBackToTheQuoteWindow) {
  HWND other = CreateWindowExA(0, "STATIC", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(other);
  WriteBook("two.txt", "Two", "", "first quote\r\nsecond quote\r\n");
  OptionsForm->CheckBoxFirstUse.SetChecked(false);
  M().ScanBooks();
  int calls = 0;
  Seams().Random = [&] { return calls++ < 3 ? 0 : 0x7FFF; };  // the first quote, then the second
  M().PickRandomQuote();
  ShowQuoteWindow();
  ASSERT_TRUE(apptest::FrontWithFocus(M().Handle(), M().ButtonOK.Handle()));
  SetTimer(nullptr, 0, 100, &PressEscape);
  M().PreferencesItem.Click();
  EXPECT_FALSE(OptionsForm->Modal());
  EXPECT_TRUE(apptest::PumpUntil([&] { return GetForegroundWindow() == M().Handle(); }, 2000));
  EXPECT_TRUE(apptest::TypeKeys('R'));
  EXPECT_EQ(M().QuoteText, "second quote");
  DestroyWindow(other);
}
