// The common dialogs of the options form. They run through hooks, so tests can answer
// them (a file chosen, a font picked, or cancel) without a real dialog, and through
// AskTheUser, so none comes up once the program is ending and none's answer counts
// once it began to end meanwhile.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/Dialogs.h"

struct TDialogHooks {
  // Runs an open or save dialog (its Execute); true on OK with FileName() set.
  std::function<bool(TOpenDialog& dialog, HWND owner)> RunFileDialog;
  // Runs the font dialog; true on OK with Font() set.
  std::function<bool(TFontDialog& dialog, HWND owner)> RunFontDialog;
};

TDialogHooks& DialogHooks();
// Puts the real dialogs back.
void ResetDialogHooks();

// Run the dialog; true on the user's OK. Otherwise the dialog keeps the file name or
// font it had before.
bool RunFileDialog(TOpenDialog& dialog, HWND owner);
bool RunFontDialog(TFontDialog& dialog, HWND owner);
