#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <stdexcept>
#include <thread>

#include "app/ClipboardPaste.h"
#include "app/QuoteDraw.h"
#include "kvutils/Kvutils_mini.h"
#include "resources/resource.h"
#include "tests/app_runtime/runtime_fixture.h"

namespace {

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "<closed>";
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      text = bytes;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Every draw of the generator gives this value from now on (0 picks the first
// quote, 32767 the last, 16384 the middle of three).
void FixRandom(int value) {
  Seams().Random = [value] { return value; };
}

}  // namespace

TEST(PasteKeys, TheSevenEventsOfAPaste) {
  std::vector<INPUT> events = PasteKeyEvents();
  const struct { WORD key; DWORD flags; } expected[] = {
      {VK_SHIFT, KEYEVENTF_KEYUP}, {VK_CONTROL, KEYEVENTF_KEYUP}, {VK_MENU, KEYEVENTF_KEYUP},
      {VK_CONTROL, 0},             {'V', 0},                      {'V', KEYEVENTF_KEYUP},
      {VK_CONTROL, KEYEVENTF_KEYUP}};
  ASSERT_EQ(events.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(events[i].type, static_cast<DWORD>(INPUT_KEYBOARD)) << i;
    EXPECT_EQ(events[i].ki.wVk, expected[i].key) << i;
    EXPECT_EQ(events[i].ki.dwFlags, expected[i].flags) << i;
    EXPECT_EQ(events[i].ki.wScan, MapVirtualKeyA(expected[i].key, MAPVK_VK_TO_VSC)) << i;
    EXPECT_EQ(events[i].ki.time, 0u) << i;
    EXPECT_EQ(events[i].ki.dwExtraInfo, 0u) << i;
  }
}

TEST_F(RuntimeTest, PopupHotKeyTogglesTheWindow) {
  AddBook("Wisdom", {"alpha", "beta", "gamma"});
  ScanAndApply();
  ASSERT_NE(main->PopupHotKeyId, 0);
  ASSERT_NE(main->PasteHotKeyId, 0);
  ASSERT_NE(main->PopupHotKeyId, main->PasteHotKeyId);
  ASSERT_TRUE(main->IsHiddenInTray());
  FixRandom(32767);

  main->HotKeyManagerHotKeyPressed(0, main->PopupHotKeyId);
  EXPECT_FALSE(main->IsHiddenInTray());
  EXPECT_TRUE(IsWindowVisible(main->Handle()));
  EXPECT_EQ(main->QuoteText, "gamma");

  main->HotKeyManagerHotKeyPressed(0, main->PopupHotKeyId | 0x10000);  // only the low 16 bits count
  EXPECT_TRUE(main->IsHiddenInTray());
  EXPECT_FALSE(IsWindowVisible(main->Handle()));
  EXPECT_TRUE(sentKeys.empty());
}

TEST_F(RuntimeTest, PopupHotKeyWithoutHidingShowsANewQuoteInTheOpenWindow) {
  AddBook("Wisdom", {"alpha", "beta", "gamma"});
  options->CheckBoxHotkeyToggles.SetChecked(false);
  ScanAndApply();
  FixRandom(0);
  main->HotKeyManagerHotKeyPressed(0, main->PopupHotKeyId);  // hidden: shows
  EXPECT_EQ(main->QuoteText, "alpha");
  FixRandom(32767);
  main->HotKeyManagerHotKeyPressed(0, main->PopupHotKeyId);  // open: a new quote, stays up
  EXPECT_EQ(main->QuoteText, "gamma");
  EXPECT_FALSE(main->IsHiddenInTray());
  EXPECT_TRUE(IsWindowVisible(main->Handle()));
}

// A fault while a hotkey or a tray click is handled (here the clock, asked for the
// date line while the open window is laid out hidden) reaches the exception display
// like a form's, and leaves the window shown exactly when the tray says so.
TEST_F(RuntimeTest, HotKeyAndTrayFaultsAreShownAndTheWindowStaysAsTheTraySays) {
  AddBook("Wisdom", {"alpha", "beta", "gamma"});
  options->CheckBoxHotkeyToggles.SetChecked(false);
  options->RadioGroupDateTime.SetItemIndex(1);
  ScanAndApply();
  main->PickRandomQuote();
  main->ShowPopUp();
  ASSERT_TRUE(IsWindowVisible(main->Handle()));
  Seams().Now = []() -> time_t { throw std::runtime_error("no clock"); };

  // The pop-up hotkey as the system delivers it: a new quote in the open window.
  SendMessageA(main->HotKeyManager.Handle(), WM_HOTKEY, main->PopupHotKeyId, 0);
  EXPECT_EQ(messageBoxes, std::vector<std::string>({"no clock."}));
  EXPECT_FALSE(main->IsHiddenInTray());
  EXPECT_TRUE(IsWindowVisible(main->Handle()));

  // A double click on the tray icon.
  SendMessageA(main->acTrayIcon.Handle(), TacTrayIcon::CallbackMessage, 0, WM_LBUTTONDBLCLK);
  EXPECT_EQ(messageBoxes, std::vector<std::string>({"no clock.", "no clock."}));
  EXPECT_FALSE(main->IsHiddenInTray());
  EXPECT_TRUE(IsWindowVisible(main->Handle()));
}

TEST_F(RuntimeTest, PasteHotKeyPastesARandomQuoteWithoutShowingTheWindow) {
  AddBook("Wisdom", {"alpha", "beta", "gamma"});
  ScanAndApply();
  FixRandom(16384);
  main->HotKeyManagerHotKeyPressed(0, main->PasteHotKeyId);
  EXPECT_EQ(main->QuoteText, "beta");
  EXPECT_EQ(ClipboardText(), "beta\n");
  ASSERT_EQ(sentKeys.size(), 1u);
  EXPECT_EQ(sentKeys[0].size(), 7u);
  EXPECT_TRUE(main->IsHiddenInTray());

  // An id that is none of ours does nothing.
  main->HotKeyManagerHotKeyPressed(0, 0xBEEF);
  main->HotKeyManagerHotKeyPressed(0, 0);
  EXPECT_EQ(sentKeys.size(), 1u);
  EXPECT_TRUE(main->IsHiddenInTray());
}

// The paste hotkey pressed for real while one of the program's own windows is in front
// (the quote window, activated): a new quote is drawn, but no keys are sent and the
// clipboard is left alone, since Ctrl+V would land in the program itself.
TEST_F(RuntimeTest, PasteHotKeySendsNoKeysIntoTheProgramsOwnWindows) {
  AddBook("Wisdom", {"alpha", "beta", "gamma"});
  options->CheckBoxPopupFocus.SetChecked(true);
  ScanAndApply();
  FixRandom(0);
  main->PickRandomQuote();
  main->ShowPopUp();
  ASSERT_TRUE(PutTextOnClipboard(nullptr, "kept"));
  ASSERT_TRUE(PumpUntil([&] {
    if (GetForegroundWindow() != main->Handle()) SetForegroundWindow(main->Handle());
    return GetForegroundWindow() == main->Handle();
  }));
  FixRandom(32767);
  PressShortcut(0xE000 | VK_F8);
  EXPECT_TRUE(PumpUntil([&] { return main->QuoteText == "gamma"; }));
  EXPECT_TRUE(sentKeys.empty());
  EXPECT_EQ(ClipboardText(), "kept");
}

TEST_F(RuntimeTest, RefusedHotKeyKeepsIdZeroAndNeverFires) {
  THotKeyManager other;  // another program holding the pop-up combination
  ASSERT_NE(other.AddHotKey(0xE000 | VK_F7), 0);
  ScanAndApply();
  EXPECT_EQ(main->PopupHotKeyId, 0);
  EXPECT_NE(main->PasteHotKeyId, 0);
  main->HotKeyManagerHotKeyPressed(0, 0);
  EXPECT_TRUE(main->IsHiddenInTray());
}

TEST_F(RuntimeTest, NoPasteKeysWhenTheClipboardIsHeldElsewhere) {
  main->QuoteText = "held";
  HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    if (OpenClipboard(nullptr)) {
      SetEvent(opened);
      WaitForSingleObject(release, 10000);
      CloseClipboard();
    }
  });
  // The holder is joined before any assertion can leave the test.
  const bool held = WaitForSingleObject(opened, 5000) == WAIT_OBJECT_0;
  if (held) main->PasteQuote();
  SetEvent(release);
  holder.join();
  CloseHandle(opened);
  CloseHandle(release);
  ASSERT_TRUE(held) << "the clipboard could not be opened by the holder";
  EXPECT_TRUE(sentKeys.empty());

  main->PasteQuote();  // free again
  EXPECT_EQ(sentKeys.size(), 1u);
  EXPECT_EQ(ClipboardText(), "held\n");
}

TEST_F(RuntimeTest, CopyPutsTheQuoteAndALineFeedOnTheClipboard) {
  main->CopytoClipboardItemClick(nullptr);
  EXPECT_EQ(ClipboardText(), "\n") << "before the first pick";
  main->QuoteText = "line one\r\nline two";
  main->CopytoClipboardItemClick(nullptr);
  EXPECT_EQ(ClipboardText(), "line one\r\nline two\n");
}

// A quote longer than the window shows is shown cut, with the mark, but copied and
// pasted whole: from the copy button and from the paste hotkey.
TEST_F(RuntimeTest, ALongQuoteIsShownCutButCopiedAndPastedWhole) {
  std::string quote;
  for (int i = 0; quote.size() < 10 * 1024; ++i) quote += "Line " + std::to_string(i) + " of a long poem.\\n";
  std::string clean = quote.substr(0, quote.size() - 2);
  KV_ReplaceAll(clean, "\\n", "\r\n", false);
  AddBook("Long", {quote});
  ScanAndApply();
  main->HotKeyManagerHotKeyPressed(0, main->PasteHotKeyId);
  EXPECT_EQ(main->QuoteText, clean);
  EXPECT_EQ(ClipboardText(), clean + "\n");
  main->HotKeyManagerHotKeyPressed(0, main->PopupHotKeyId);
  const std::string shown = main->RichEditQuote.Text();  // with the date line
  const std::string mark = kCutQuoteMark;
  EXPECT_LE(shown.size(), kShownQuoteLimit + 100);
  EXPECT_EQ(mark, shown.substr(shown.size() - mark.size()));
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  main->ButtonCopyClip.Click();
  EXPECT_EQ(ClipboardText(), clean + "\n");
}

// A NUL byte in a book line neither ends the shown text nor the copied one.
TEST_F(RuntimeTest, ANulByteInAQuoteShowsAsABlank) {
  AddBook("Zero byte", {std::string("before NUL\0after NUL", 20)});
  ScanAndApply();
  options->RadioGroupDateTime.SetItemIndex(0);
  ASSERT_EQ(main->TotalQuoteCount, 1);
  main->HotKeyManagerHotKeyPressed(0, main->PopupHotKeyId);
  EXPECT_EQ(main->RichEditQuote.Text(), "before NUL after NUL");
  main->CopytoClipboardItemClick(nullptr);
  EXPECT_EQ(ClipboardText(), "before NUL after NUL\n");
}

TEST_F(RuntimeTest, AHugeOneLineQuotePopsUpCutAndCopiesItsFirstMebibyte) {
  // One book line of 100 MB: the pop-up shows its first few kilobytes and copies its
  // first mebibyte, each cut at a blank, with the mark. Before, the edit re-wrapped the
  // whole text at every fitting step and the pop-up never came.
  {
    std::string line;
    line.reserve(100u << 20);
    while (line.size() < (100u << 20)) line += "patience and a little wisdom go a long way; ";
    AddBook("Huge", {line});
  }
  ScanAndApply();
  FixRandom(0);
  main->HotKeyManagerHotKeyPressed(0, main->PopupHotKeyId);
  EXPECT_TRUE(IsWindowVisible(main->Handle()));
  const std::string mark = kCutQuoteMark;
  ASSERT_GT(main->QuoteText.size(), mark.size());
  EXPECT_LE(main->QuoteText.size(), kQuoteTextLimit);
  EXPECT_GE(main->QuoteText.size(), kQuoteTextLimit * 3 / 4);
  EXPECT_EQ(mark, main->QuoteText.substr(main->QuoteText.size() - mark.size()));
  EXPECT_EQ(0u, main->QuoteText.find("patience and a little wisdom"));
  const std::string shown = main->RichEditQuote.Text();  // with the date line
  EXPECT_LE(shown.size(), kShownQuoteLimit + 100);
  EXPECT_GE(shown.size(), kShownQuoteLimit * 3 / 4);
  EXPECT_EQ(mark, shown.substr(shown.size() - mark.size()));
  EXPECT_NE(std::string::npos, shown.find("patience and a little wisdom"));
  main->CopytoClipboardItemClick(nullptr);
  EXPECT_EQ(main->QuoteText + "\n", ClipboardText());
}

TEST_F(RuntimeTest, ArmingTheTimersFollowsTheOptions) {
  options->CheckBoxAutoPopup.SetChecked(true);
  options->CheckBoxOnTheHour.SetChecked(true);
  options->acNumberEditPopUpMinutes.SetValue(0);
  main->ArmAutoPopUpTimer();
  EXPECT_EQ(main->OnTheHourPeriod, 60);
  EXPECT_EQ(main->TimerAutoPopUp.Interval(), 58000u);
  EXPECT_TRUE(main->TimerAutoPopUp.Enabled());

  options->CheckBoxOnTheHour.SetChecked(false);
  options->CheckBoxAutoPopup.SetChecked(false);
  options->acNumberEditPopUpMinutes.SetValue(1);
  main->ArmAutoPopUpTimer();
  EXPECT_EQ(main->OnTheHourPeriod, -1);
  EXPECT_EQ(main->TimerAutoPopUp.Interval(), 60000u);
  EXPECT_FALSE(main->TimerAutoPopUp.Enabled()) << "stopped, but period and interval set";

  options->CheckBoxAutoHide.SetChecked(true);
  options->acNumberEditAutoHideTime.SetValue(0);
  main->ArmAutoHideTimer();
  EXPECT_FALSE(main->TimerAutoHide.Enabled()) << "0 seconds does not run";
  options->acNumberEditAutoHideTime.SetValue(60);
  main->ArmAutoHideTimer();
  EXPECT_TRUE(main->TimerAutoHide.Enabled());
  EXPECT_EQ(main->TimerAutoHide.Interval(), 60000u);
  options->CheckBoxAutoHide.SetChecked(false);
  main->ArmAutoHideTimer();
  EXPECT_FALSE(main->TimerAutoHide.Enabled());
}

TEST_F(RuntimeTest, OnTheHourTicksPopUpOnceInTheQualifyingMinute) {
  AddBook("Wisdom", {"alpha", "beta"});
  options->CheckBoxAutoPopup.SetChecked(true);
  options->CheckBoxOnTheHour.SetChecked(true);
  options->acNumberEditPopUpMinutes.SetValue(60);
  ScanAndApply();
  HWND front = main->Handle();  // a window that is not full-screen
  Seams().GetForeground = [&] { return front; };
  const time_t tenOClock = 1765670400 + 10 * 3600;
  time_t now = tenOClock - 30;
  Seams().Now = [&] { return now; };

  main->TimerAutoPopUpTimer(nullptr);  // 09:59:30
  EXPECT_TRUE(main->IsHiddenInTray());
  now = tenOClock + 1;
  main->TimerAutoPopUpTimer(nullptr);
  EXPECT_FALSE(main->IsHiddenInTray());
  main->HideToTray();
  now = tenOClock + 59;  // the next 58 s tick, same minute
  main->TimerAutoPopUpTimer(nullptr);
  EXPECT_TRUE(main->IsHiddenInTray());
  now = tenOClock + 3600 + 57;
  main->TimerAutoPopUpTimer(nullptr);
  EXPECT_FALSE(main->IsHiddenInTray());
}

TEST_F(RuntimeTest, AutoHideTickHidesAVisibleWindow) {
  options->CheckBoxAutoHide.SetChecked(true);
  main->ShowPopUp();
  EXPECT_TRUE(main->TimerAutoHide.Enabled());
  main->TimerAutoHideTimer(nullptr);
  EXPECT_FALSE(main->TimerAutoHide.Enabled());
  EXPECT_TRUE(main->IsHiddenInTray());
}

TEST_F(RuntimeTest, FocusGoesBackOnlyToAWindowThatStillExists) {
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  HWND front = other;
  std::vector<HWND> activated;
  Seams().GetForeground = [&] { return front; };
  Seams().SetForeground = [&](HWND w) {
    activated.push_back(w);
    return true;
  };

  main->RememberForegroundWindow();
  EXPECT_EQ(main->PreviousForegroundWindow, other);
  front = main->Handle();
  main->RememberForegroundWindow();  // the quote window itself is never remembered
  EXPECT_EQ(main->PreviousForegroundWindow, other);

  main->RestoreForegroundWindow();
  ASSERT_EQ(activated, std::vector<HWND>({other}));
  DestroyWindow(other);
  main->RestoreForegroundWindow();
  EXPECT_EQ(activated.size(), 1u) << "closed meanwhile: the focus stays";

  front = nullptr;  // the quote window never had the focus
  main->PreviousForegroundWindow = main->Handle();
  main->RestoreForegroundWindow();
  EXPECT_EQ(activated.size(), 1u);
}

TEST_F(RuntimeTest, SkinIsFoundByNameInTheSkinsFolderAndOffWithoutAFile) {
  CreateDirectoryA((folder + "Skins").c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(ORVANE_SKINS_DIR "/Longhorn.skn", (folder + "Skins\\Longhorn.skn").c_str(), FALSE));
  options->CheckBoxUseSkin.SetChecked(true);
  options->EditSkinFileName.SetText("Longhorn");
  main->ApplySkin();
  EXPECT_TRUE(main->SkinData1.Active());
  EXPECT_EQ(main->SkinData1.SkinFile(), folder + "Skins\\Longhorn.skn");

  // A folder with a dot and a file name without one: no ".skn" added, so no file.
  options->EditSkinFileName.SetText("C:\\my.skins\\Longhorn");
  main->ApplySkin();
  EXPECT_FALSE(main->SkinData1.Active());

  options->EditSkinFileName.SetText("C:\\elsewhere\\Longhorn.skn");  // found by its file name
  main->ApplySkin();
  EXPECT_TRUE(main->SkinData1.Active());

  options->CheckBoxUseSkin.SetChecked(false);
  main->ApplySkin();
  EXPECT_FALSE(main->SkinData1.Active());
}

TEST_F(RuntimeTest, ApplyingOptionsSetsMenuTicksLoadsTheSoundAndReplacesTheWelcomeText) {
  AddBook("Wisdom", {"alpha"});
  options->CheckBoxAutoPopup.SetChecked(false);
  options->CheckBoxSoundOnPopUp.SetChecked(true);
  options->EditSoundFile.SetText("missing.wav");
  ScanAndApply();
  EXPECT_FALSE(main->EnableAutoPopUpTimerItem.Checked());
  EXPECT_FALSE(main->EnableAutoPopUpTimer2.Checked());
  EXPECT_EQ(messageBoxes, std::vector<std::string>({"This file can not be uploaded."}));
  EXPECT_TRUE(main->QuoteText.empty()) << "nothing picked at start-up";

  options->CheckBoxSoundOnPopUp.SetChecked(false);
  options->CheckBoxAutoPopup.SetChecked(true);
  main->QuoteText = WelcomeText;
  main->ApplyOptions(false);
  EXPECT_TRUE(main->EnableAutoPopUpTimerItem.Checked());
  EXPECT_TRUE(main->EnableAutoPopUpTimer2.Checked());
  EXPECT_EQ(main->QuoteText, "alpha");
  EXPECT_EQ(messageBoxes.size(), 1u);

  main->QuoteText = "kept";  // a normal quote is laid out again, not replaced
  main->ApplyOptions(false);
  EXPECT_EQ(main->QuoteText, "kept");
}

// The tray waits without the quote window's controls and without the menu pictures;
// the first pop-up makes the controls and shows its quote fitted and skinned exactly
// as a later pop-up does, and the first menu loads its pictures.
TEST_F(RuntimeTest, FirstPopUpAndFirstMenuMakeWhatTheTrayDidNotNeed) {
  const std::string quote =
      "A longer quote that goes on for a while, so that the window has to grow and wrap it over a few "
      "lines before it fits; the words keep coming until the text is clearly more than one line.";
  AddBook("Wisdom", {quote});
  CreateDirectoryA((folder + "Skins").c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(ORVANE_SKINS_DIR "/Longhorn.skn", (folder + "Skins\\Longhorn.skn").c_str(), FALSE));
  options->CheckBoxUseSkin.SetChecked(true);
  options->RadioGroupDateTime.SetItemIndex(0);  // no date line: the quote alone is fitted
  ScanAndApply();
  main->HideToTray();
  ASSERT_TRUE(main->SkinData1.Active());
  EXPECT_FALSE(main->RichEditQuote.HandleAllocated());
  EXPECT_FALSE(main->ButtonOK.HandleAllocated());
  EXPECT_FALSE(main->ImageListMenus.HandleAllocated());

  struct Shown {
    RECT bounds;
    int fontSize;
    COLORREF background;  // what the window gives its static controls
  };
  auto popUp = [&] {
    main->HotKeyManagerHotKeyPressed(0, main->PopupHotKeyId);
    EXPECT_FALSE(main->IsHiddenInTray());
    EXPECT_TRUE(IsWindowVisible(main->RichEditQuote.Handle()));
    EXPECT_NE(main->RichEditQuote.Text().find(quote), std::string::npos);
    TRichEditLayoutHost live(*main, main->RichEditQuote);
    EXPECT_FALSE(QuoteOverflowsWindow(live, main->QuoteFitOptions()));
    Shown shown{};
    GetWindowRect(main->Handle(), &shown.bounds);
    shown.fontSize = main->RichEditQuote.FontSize();
    HDC dc = CreateCompatibleDC(nullptr);
    LOGBRUSH brush{};
    GetObjectA(reinterpret_cast<HBRUSH>(SendMessageA(main->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(main->LabelQuoteInfo.Handle()))),
               sizeof brush, &brush);
    DeleteDC(dc);
    shown.background = brush.lbColor;
    main->HotKeyManagerHotKeyPressed(0, main->PopupHotKeyId);
    EXPECT_TRUE(main->IsHiddenInTray());
    return shown;
  };
  const Shown first = popUp(), second = popUp();
  EXPECT_TRUE(EqualRect(&first.bounds, &second.bounds));
  EXPECT_GT(first.bounds.right - first.bounds.left, 410) << "widened for the long quote";
  EXPECT_EQ(first.fontSize, second.fontSize);
  EXPECT_EQ(first.background, RGB(0xE1, 0xEA, 0xF6)) << "the skin's window colour";
  EXPECT_EQ(first.background, second.background);

  // The tray menu's first opening: every item with a picture gets one.
  HMENU menu = main->PopupMenuTray.BuildMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(main->ImageListMenus.Count(), ORVANE_MENUIMG_COUNT);
  MENUITEMINFOA exit{};
  exit.cbSize = sizeof exit;
  exit.fMask = MIIM_BITMAP | MIIM_DATA;
  ASSERT_TRUE(GetMenuItemInfoA(menu, GetMenuItemCount(menu) - 1, TRUE, &exit));
  EXPECT_EQ(exit.dwItemData, reinterpret_cast<ULONG_PTR>(&main->ExitItem2));
  EXPECT_EQ(exit.hbmpItem, HBMMENU_CALLBACK);
  DestroyMenu(menu);
}
