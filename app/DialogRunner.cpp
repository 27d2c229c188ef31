#include "app/DialogRunner.h"

namespace {

TDialogHooks RealDialogs() {
  TDialogHooks hooks;
  hooks.RunFileDialog = [](TOpenDialog& dialog, HWND owner) { return dialog.Execute(owner); };
  hooks.RunFontDialog = [](TFontDialog& dialog, HWND owner) { return dialog.Execute(owner); };
  return hooks;
}

}  // namespace

TDialogHooks& DialogHooks() {
  static TDialogHooks hooks = RealDialogs();
  return hooks;
}

void ResetDialogHooks() { DialogHooks() = RealDialogs(); }
