// A quote window with its options form on a temporary configuration folder, the
// tray icon silent, and the paste keys and message boxes caught by seams.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ClipboardPaste.h"
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "platform/Application.h"
#include "platform/Seams.h"
#include "tests/support/WinTestTools.h"

class RuntimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder = MakeTempFolder("orvane_rt_");
    CreateDirectoryA((folder + "Books").c_str(), nullptr);
    main.reset(new TMainForm());
    MainForm = main.get();
    options.reset(new TOptionsForm());
    OptionsForm = options.get();
    search.reset(new TSearchForm());
    SearchForm = search.get();
    main->ProgramFolder = folder;
    main->ProgramBooksFolder = folder + "Books";
    main->ConfigFolder = folder;
    main->UserBooksFolder = folder + "Books";
    main->SetIniFileLocation();
    // Settings that would reach outside the test: no Run value, no update check,
    // no sound file; hotkeys nobody else uses.
    options->CheckBoxStartWithWindows.SetChecked(false);
    options->CheckBoxCheckUpdates.SetChecked(false);
    options->CheckBoxSoundOnPopUp.SetChecked(false);
    options->HotKeyTrigger.SetHotKey(0xE000 | VK_F7);
    options->HotKeyTriggerRandQuote.SetHotKey(0xE000 | VK_F8);
    main->HandleNeeded();
    main->acTrayIcon.PlaySystemSound = [](const char*) {};
    main->acTrayIcon.Create(main->Handle(), nullptr, nullptr, "test");
    PasteKeySender() = [this](std::vector<INPUT>& events) {
      sentKeys.push_back(events);
      return static_cast<UINT>(events.size());
    };
    Seams().ShowMessageBox = [this](HWND, const std::string& text, const std::string&, UINT) {
      messageBoxes.push_back(text);
      return IDOK;
    };
  }

  void TearDown() override {
    ResetPasteKeySender();
    ResetSeams();
    search.reset();
    SearchForm = nullptr;
    options.reset();
    OptionsForm = nullptr;
    main.reset();
    MainForm = nullptr;
    RemoveTree(folder);
    for (const std::string& name : leftovers.TakeLeftovers())
      ADD_FAILURE() << "left in the temp folder: " << name;
  }

  // Ends a death test's child, which std::exit would end past TearDown: its forms and
  // folder go first. What went wrong goes to stderr; the exit code is 0 when nothing did.
  [[noreturn]] void EndChild(const std::string& faults) {
    std::fprintf(stderr, "%s", faults.c_str());
    TearDown();
    std::exit(faults.empty() && !HasFailure() ? 0 : 1);
  }

  // A book of plain quotes in the Books folder; books are switched on.
  void AddBook(const std::string& name, const std::vector<std::string>& quotes) {
    std::string text = "Orvane|" + name + "|about|" + name + " site|\r\n";
    for (const std::string& q : quotes) text += q + "\r\n";
    WriteFileBytes(folder + "Books\\" + name + ".txt", text);
    options->CheckBoxFirstUse.SetChecked(false);
  }

  // Books scanned and options applied, as the start-up leaves them.
  void ScanAndApply() {
    main->ScanBooks();
    main->ApplyOptions(true);
  }

  TempLeftoverWatch leftovers{"orvane_rt_"};  // made before the test's own folder
  std::string folder;
  std::unique_ptr<TMainForm> main;
  std::unique_ptr<TOptionsForm> options;
  std::unique_ptr<TSearchForm> search;
  std::vector<std::vector<INPUT>> sentKeys;
  std::vector<std::string> messageBoxes;
};
