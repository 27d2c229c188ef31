// The common dialogs of the options form run through these hooks, so tests can
// answer them (a file chosen, a font picked, or cancel) without a real dialog.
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
