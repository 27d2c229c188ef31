/*
 * Tests global hotkeys and the tray icon. A hotkey is packed into one WORD, with the virtual key
 * in the low byte and Shift, Ctrl and Alt in the top bits. THotKeyManager registers such words,
 * returns a nonzero id, refuses combinations that HotKeyFault rejects or that another holder has,
 * and reports presses through OnHotKeyPressed. TacTrayIcon hides and restores a form, plays named
 * sounds through its replaceable PlaySystemSound, and turns its callback messages into
 * double-click, menu and re-add actions.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/HotKeyManager.h"
#include "platform/Menus.h"
#include "platform/TrayIcon.h"
#include "tests/platform_components/test_util.h"

// ---- hotkeys ---------------------------------------------------------------

TEST(HotKeyShortcut, ConvertsBetweenWordAndSystemModifiers) {
  struct Case { WORD word; UINT mods; UINT vk; };
  // 32855 is 0x8000 | 'W' (0x57) and 49239 is 0xC000 | 'W'. So Alt is 0x8000, Ctrl 0x4000 and
  // Shift 0x2000, and 0xE000 holds all three.
  const Case cases[] = {
      {32855, MOD_ALT, 'W'},                           // Alt+W, the pop-up default
      {49239, MOD_ALT | MOD_CONTROL, 'W'},             // Ctrl+Alt+W, the paste default
      {0x2000 | VK_F5, MOD_SHIFT, VK_F5},
      {0xE000 | 'Q', MOD_SHIFT | MOD_CONTROL | MOD_ALT, 'Q'},
      {'A', 0, 'A'},
  };
  // Each case is checked in both directions: word to modifiers and key, then back to the same
  // word.
  for (const Case& c : cases) {
    EXPECT_EQ(HotKeyShortcutToModifiers(c.word), c.mods) << c.word;
    EXPECT_EQ(HotKeyShortcutToVirtualKey(c.word), c.vk) << c.word;
    EXPECT_EQ(HotKeyToShortcut(c.mods, c.vk), c.word) << c.word;
  }
  // The Windows key and the no-repeat flag have no place in the word.
  EXPECT_EQ(HotKeyToShortcut(MOD_WIN | MOD_ALT, 'W'), 32855);
}

// A combination nobody else is likely to hold.
const WORD kRareHotKey = 0xE000 | VK_F9;  // Ctrl+Alt+Shift+F9

// Both managers live in one process, yet the second cannot take the combination while the first
// holds it.
TEST(HotKeyManager, IdsAreNonZeroAndATakenCombinationIsRefused) {
  THotKeyManager first, second;
  WORD id = first.AddHotKey(kRareHotKey);
  ASSERT_NE(id, 0);
  EXPECT_EQ(second.AddHotKey(kRareHotKey), 0) << "held by the first manager";
  WORD other = first.AddHotKey(0xE000 | VK_F10);
  EXPECT_NE(other, 0);
  EXPECT_NE(other, id);
  // 0xE000 has all three modifiers but a zero key byte.
  EXPECT_EQ(first.AddHotKey(0xE000), 0) << "a word without a key";

  // ClearHotKeys gives the combination up, so the other manager can now register it.
  first.ClearHotKeys();
  EXPECT_EQ(first.Count(), 0u);
  WORD again = second.AddHotKey(kRareHotKey);
  EXPECT_NE(again, 0) << "free again after ClearHotKeys";
}

// What cannot serve as a global hotkey is refused by the manager itself, though the
// system would register it and so take the key from every program.
TEST(HotKeyManager, RefusesWhatWouldTakeACommonKeyFromEveryProgram) {
  const WORD C = kShortcutCtrl, A = kShortcutAlt, S = kShortcutShift;
  const struct {
    WORD shortcut;
    THotKeyFault fault;
  } cases[] = {
      {0, hkNoKey},
      {C | A, hkNoKey},
      {'W', hkNoCtrlOrAlt},
      {S | VK_F9, hkNoCtrlOrAlt},
      {A | VK_F4, hkWindowCommand},
      {A | VK_TAB, hkWindowCommand},
      {A | S | VK_TAB, hkWindowCommand},
      {A | VK_ESCAPE, hkWindowCommand},
      {C | VK_ESCAPE, hkWindowCommand},
      {A | VK_SPACE, hkWindowCommand},
      {C | VK_F4, hkWindowCommand},
      {C | 'C', hkClipboardKey},
      {C | 'X', hkClipboardKey},
      {C | 'V', hkClipboardKey},
      {C | VK_INSERT, hkClipboardKey},
      {S | VK_INSERT, hkClipboardKey},
      {S | VK_DELETE, hkClipboardKey},
      {static_cast<WORD>(C | S | 'V'), hkUsable},
      {static_cast<WORD>(C | A | VK_F4), hkUsable},
      {static_cast<WORD>(A | VK_F5), hkUsable},
      {kRareHotKey, hkUsable},
  };
  // Only refused shortcuts are registered, since a usable one may be held by another program or
  // test right now. The rare one is then expected to succeed.
  THotKeyManager manager;
  for (const auto& c : cases) {
    EXPECT_EQ(HotKeyFault(c.shortcut), c.fault) << c.shortcut;
    // A usable one may be another test's just now; only the rare one must be free.
    if (c.fault != hkUsable) {
      EXPECT_EQ(manager.AddHotKey(c.shortcut), 0) << c.shortcut;
    }
  }
  EXPECT_NE(manager.AddHotKey(kRareHotKey), 0);
}

// The WM_HOTKEY posted here carries the id in wParam and the modifiers and key in lParam. The
// callback must rebuild the shortcut word from them and pass the id as its second argument.
TEST(HotKeyManager, ReportsThePressedHotKeyWithItsId) {
  THotKeyManager manager;
  WORD id = manager.AddHotKey(kRareHotKey);
  ASSERT_NE(id, 0);
  std::vector<std::pair<WORD, WPARAM>> pressed;
  manager.OnHotKeyPressed = [&](WORD hotkey, WPARAM index) { pressed.push_back({hotkey, index}); };

  // The system's WM_HOTKEY: id in wParam, modifiers and key in lParam.
  PostMessageA(manager.Handle(), WM_HOTKEY, id, MAKELPARAM(MOD_SHIFT | MOD_CONTROL | MOD_ALT, VK_F9));
  // A posted message is only delivered while messages are pumped, so PumpUntil runs the loop until
  // the callback fires or its deadline passes.
  ASSERT_TRUE(PumpUntil([&] { return !pressed.empty(); }));
  EXPECT_EQ(pressed[0].first, kRareHotKey);
  EXPECT_EQ(pressed[0].second, id);
}

TEST(HotKeyManager, RealKeyPressFiresTheHotKey) {
  THotKeyManager manager;
  WORD id = manager.AddHotKey(kRareHotKey);
  ASSERT_NE(id, 0);
  WPARAM got = 0;
  manager.OnHotKeyPressed = [&](WORD, WPARAM index) { got = index; };

  // Presses Shift, Ctrl, Alt and F9, then releases them in reverse order. All eight events must be
  // accepted, or no press reaches the system.
  const WORD keys[] = {VK_SHIFT, VK_CONTROL, VK_MENU, VK_F9};
  std::vector<INPUT> inputs;
  for (WORD k : keys) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = k;
    inputs.push_back(in);
  }
  for (int i = 3; i >= 0; --i) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = keys[i];
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
  ASSERT_TRUE(PumpUntil([&] { return got != 0; }));
  EXPECT_EQ(got, id);
}

// ---- tray icon -------------------------------------------------------------

class TrayIconTest : public ::testing::Test {
protected:
  void SetUp() override {
    form = MakeTestWindow("tray form");
    ASSERT_TRUE(form);
    // Sounds are recorded by alias instead of played, so the tests can count them.
    tray.PlaySystemSound = [this](const char* alias) { sounds.push_back(alias); };
    // No application window is given here. The form starts hidden in the tray.
    ASSERT_TRUE(tray.Create(form, nullptr, LoadIcon(nullptr, IDI_APPLICATION), "Orvane test"));
  }
  void TearDown() override {
    tray.Destroy();
    DestroyWindow(form);
  }
  HWND form = nullptr;
  TacTrayIcon tray;
  std::vector<std::string> sounds;
};

TEST_F(TrayIconTest, StartsMinimizedAndRestoresWithoutTakingTheFocus) {
  EXPECT_TRUE(tray.Minimized());
  EXPECT_FALSE(IsWindowVisible(form));
  int restores = 0;
  tray.OnRestore = [&] { ++restores; };

  // Another window is brought to the front, so the test can tell whether restoring took the focus.
  HWND other = MakeTestWindow("in front");
  ShowWindow(other, SW_SHOWNORMAL);
  SetForegroundWindow(other);
  PumpPending();

  // RestoreFromTray(false) shows the form, fires OnRestore once and plays "RestoreUp", but leaves
  // the foreground window as it was.
  tray.RestoreFromTray(false);
  EXPECT_TRUE(IsWindowVisible(form));
  EXPECT_FALSE(tray.Minimized());
  EXPECT_EQ(restores, 1);
  EXPECT_NE(GetForegroundWindow(), form);
  ASSERT_EQ(sounds, std::vector<std::string>({"RestoreUp"}));
  DestroyWindow(other);
}

TEST_F(TrayIconTest, MinimizeHidesOnceWithOneSound) {
  // The form is restored first so that minimizing has something to hide. The sounds are cleared so
  // only the minimize sound is counted.
  tray.RestoreFromTray(true);
  EXPECT_TRUE(IsWindowVisible(form));
  sounds.clear();

  tray.MinimizeToTray();
  EXPECT_FALSE(IsWindowVisible(form));
  EXPECT_TRUE(tray.Minimized());
  tray.MinimizeToTray();  // already in the tray: nothing, no second sound
  EXPECT_EQ(sounds, std::vector<std::string>({"Minimize"}));
}

TEST_F(TrayIconTest, HidesTheApplicationWindowToo) {
  // The tool window is passed as the second tray's application window, and it must be hidden
  // together with the form.
  HWND app = MakeTestWindow("application window", WS_EX_TOOLWINDOW);
  TacTrayIcon second;
  second.PlaySystemSound = [](const char*) {};
  ASSERT_TRUE(second.Create(form, app, nullptr, "second"));
  second.RestoreFromTray(false);
  ShowWindow(app, SW_SHOWNA);
  second.MinimizeToTray();
  EXPECT_FALSE(IsWindowVisible(app));
  EXPECT_FALSE(IsWindowVisible(form));
  second.Destroy();
  DestroyWindow(app);
}

TEST_F(TrayIconTest, DoubleClickFiresTheEvent) {
  int clicks = 0;
  tray.OnDblClick = [&] { ++clicks; };
  // The callback message carries the mouse message in lParam. Only WM_LBUTTONDBLCLK counts, so the
  // button-down adds nothing.
  SendMessageA(tray.Handle(), TacTrayIcon::CallbackMessage, 0, WM_LBUTTONDBLCLK);
  SendMessageA(tray.Handle(), TacTrayIcon::CallbackMessage, 0, WM_LBUTTONDOWN);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(tray.Minimized()) << "a double click alone does not restore";
}

TEST_F(TrayIconTest, IconComesBackWhenTheTaskbarIsCreated) {
  // Without a shell (no taskbar window) there is no notification area to add to.
  if (FindWindowA("Shell_TrayWnd", nullptr) == nullptr) GTEST_SKIP() << "no notification area in this session";
  // NIM_DELETE with the tray's window and uID 1 removes the icon. The "TaskbarCreated" message
  // then makes the tray add it again, and NIM_MODIFY only succeeds for an icon the shell holds.
  ASSERT_TRUE(tray.IconAdded()) << "the notification area took no icon";
  NOTIFYICONDATAA data = {};
  data.cbSize = sizeof(data);
  data.hWnd = tray.Handle();
  data.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));  // as if Explorer had died
  SendMessageA(tray.Handle(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  EXPECT_TRUE(tray.IconAdded());
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data)) << "the shell knows the icon again";
}

// Chooses the second item of the open menu by keyboard, from a timer of the menu loop.
static void CALLBACK PickSecondItem(HWND, UINT, UINT_PTR id, DWORD) {
  // The timer is killed first so it fires once. It runs inside the menu's modal loop, and "#32768"
  // is the menu window class. The first down key selects the first item, the second moves to
  // "second", and Return runs it.
  KillTimer(nullptr, id);
  HWND menu = FindWindowA("#32768", nullptr);
  if (!menu) return;
  PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
}

TEST_F(TrayIconTest, RightClickMenuRunsTheChosenItem) {
  TPopupMenu menu(nullptr, "PopupMenuTray");
  TMenuItem first(&menu, "first"), second(&menu, "second");
  first.SetCaption("first");
  second.SetCaption("second");
  int firstClicks = 0, secondClicks = 0;
  first.OnClick = [&](TComponent*) { ++firstClicks; };
  second.OnClick = [&](TComponent*) { ++secondClicks; };
  tray.SetPopupMenu(&menu);
  // This thread timer fires after 200 ms inside the menu loop that the following SendMessage
  // starts.
  SetTimer(nullptr, 0, 200, &PickSecondItem);
  // WM_CONTEXTMENU and WM_RBUTTONUP are the two callbacks the shell may send for one right click,
  // with the click position in wParam. A single click on "second" shows that only one of them
  // opened the menu.
  SendMessageA(tray.Handle(), TacTrayIcon::CallbackMessage, MAKEWPARAM(100, 100), WM_CONTEXTMENU);
  SendMessageA(tray.Handle(), TacTrayIcon::CallbackMessage, 0, WM_RBUTTONUP);
  EXPECT_EQ(firstClicks, 0);
  EXPECT_EQ(secondClicks, 1) << "one menu per right click, whatever the shell's version";
}
