// The program's three forms made as WinMain makes them, over a fresh program folder
// in the temp folder (portable: settings and books beside the "program"), with the
// shell, message boxes, common dialogs and system sounds replaced. Shared by the
// options dialog and quote-window command tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DialogRunner.h"
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "platform/Application.h"
#include "platform/Seams.h"
#include "tests/support/FormKeys.h"
#include "tests/support/WinTestTools.h"

namespace apptest {

using ::ReadFileBytes;
using ::RemoveTree;
using ::WriteFileBytes;

using formtest::FrontWithFocus;
using formtest::PumpUntil;
using formtest::TypeKeys;

using ::WindowText;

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
    for (const std::string& name : leftovers_.TakeLeftovers())
      ADD_FAILURE() << "left in the temp folder: " << name;
  }

  // Ends a death test's child, which std::exit would end past TearDown: its forms and
  // folder go first. The exit code is 0 when nothing went wrong.
  [[noreturn]] void EndChild(bool ok) {
    TearDown();
    std::exit(ok && !HasFailure() ? 0 : 1);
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

  TempLeftoverWatch leftovers_{"orvane_forms_"};  // made before the test's own folder
  std::string folder_;   // no trailing backslash
  std::string program_;  // with one
  std::vector<std::string> opened_;
  std::vector<std::string> messages_;
};

}  // namespace apptest
