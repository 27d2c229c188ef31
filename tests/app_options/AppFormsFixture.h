// The program's three forms made as WinMain makes them, over a fresh program folder
// in the temp folder (portable: settings and books beside the "program"), with the
// shell, message boxes, common dialogs and system sounds replaced. Shared by the
// options dialog and quote-window command tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DialogRunner.h"
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "platform/Application.h"
#include "platform/Seams.h"
#include "tests/support/WinTestTools.h"

namespace apptest {

using ::ReadFileBytes;
using ::RemoveTree;
using ::WriteFileBytes;

// Dispatches messages until done() or the deadline; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  return Application.ProcessMessagesUntil(done, timeoutMs);
}

namespace detail {
inline DWORD& KeyReleases(WORD vk) {
  static DWORD counts[256] = {};
  return counts[vk & 0xFF];
}
inline LRESULT CALLBACK CountKeyReleases(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP))
    ++KeyReleases(static_cast<WORD>(msg->wParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace detail

// A shortcut word (0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt, low byte the key) typed for real
// (SendInput) into the window in front; messages are dispatched through the program's loop
// until this thread has taken the last key release from its queue (so whatever the keys
// do has been done), or the deadline passed: false then. Keys that take the window away
// (its release then goes elsewhere) are waited for by `gone` instead.
inline bool TypeKeys(WORD shortcut, const std::function<bool()>& gone = nullptr, DWORD timeoutMs = 5000) {
  const WORD last = (shortcut & 0x2000) ? VK_SHIFT : (shortcut & 0x4000) ? VK_CONTROL
                    : (shortcut & 0x8000) ? VK_MENU : static_cast<WORD>(shortcut & 0xFF);
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, detail::CountKeyReleases, nullptr, GetCurrentThreadId());
  const DWORD before = detail::KeyReleases(last);
  PressShortcut(shortcut);
  const bool done = PumpUntil([&] { return detail::KeyReleases(last) != before || (gone && gone()); }, timeoutMs);
  UnhookWindowsHookEx(hook);
  return done;
}

// Brings the form to the front with the keyboard focus on one of its windows; false when
// the display did not let it within the deadline.
inline bool FrontWithFocus(HWND form, HWND focus) {
  return PumpUntil([&] {
    if (GetForegroundWindow() != form) SetForegroundWindow(form);
    if (GetForegroundWindow() == form && GetFocus() != focus) SetFocus(focus);
    return GetForegroundWindow() == form && GetFocus() == focus;
  });
}

inline std::string WindowText(HWND hwnd) {
  char text[512] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

class AppForms : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int serial = 0;
    folder_ = std::string(temp) + "orvane_forms_" + std::to_string(GetCurrentProcessId()) + "_" +
              std::to_string(++serial);
    RemoveTree(folder_);  // left behind by an earlier run that crashed
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    program_ = folder_ + "\\";
    CreateDirectoryA((program_ + "Books").c_str(), nullptr);

    Application.Initialize();
    Seams().ShellOpen = [this](const std::string& target) { opened_.push_back(target); };
    Seams().ShowMessageBox = [this](HWND, const std::string& text, const std::string&, UINT) {
      messages_.push_back(text);
      return IDOK;
    };

    MainForm = new TMainForm();
    OptionsForm = new TOptionsForm();
    SearchForm = new TSearchForm();
    TMainForm& m = *MainForm;
    m.ProgramFolder = program_;
    m.ProgramBooksFolder = program_ + "Books";
    m.ConfigFolder = program_;
    m.UserBooksFolder = program_ + "Books";
    m.PortableMode = true;
    m.SetIniFileLocation();
    m.acTrayIcon.PlaySystemSound = [](const char*) {};
    // Nothing the tests do may touch the Run key or register global hotkeys that
    // another test program holds.
    OptionsForm->CheckBoxStartWithWindows.SetChecked(false);
    OptionsForm->HotKeyTrigger.SetHotKey(0);
    OptionsForm->HotKeyTriggerRandQuote.SetHotKey(0);
    OptionsForm->CheckBoxSoundOnPopUp.SetChecked(false);
  }

  void TearDown() override {
    delete SearchForm;
    delete OptionsForm;
    delete MainForm;
    ResetDialogHooks();
    ResetSeams();
    RemoveTree(folder_);
  }

  // A book file in the program's Books folder; header: title, info, caption, link.
  std::string WriteBook(const std::string& fileName, const std::string& title, const std::string& link,
                        const std::string& quotes, const std::string& info = "About it") {
    const std::string path = program_ + "Books\\" + fileName;
    WriteFileBytes(path, "Orvane|" + title + "|" + info + "|Learn more..|" + link + "\r\n" + quotes);
    return path;
  }

  // Shows the quote window from the tray. The tray icon itself is not made: without a
  // notification area under Xvfb every shell call of the icon waits for a time-out, and
  // whether the window is hidden in the tray is recorded by the icon's minimized state,
  // which HideToTray and ShowPopUp drive all the same.
  void ShowQuoteWindow() {
    TMainForm& m = *MainForm;
    m.HandleNeeded();
    m.ShowPopUp();
    m.ShowNoActivate();
    ASSERT_FALSE(m.IsHiddenInTray());
  }

  bool QuoteWindowHidden() { return MainForm->IsHiddenInTray(); }

  std::string folder_;   // no trailing backslash
  std::string program_;  // with one
  std::vector<std::string> opened_;
  std::vector<std::string> messages_;
};

}  // namespace apptest
