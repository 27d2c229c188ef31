/*
 * Runs the file and font dialogs through replaceable hooks inside AskTheUser. When the answer is
 * not OK, it puts back the file name or font the dialog held before.
 */
#include "app/DialogRunner.h"

#include "platform/UserActions.h"

namespace {

TDialogHooks RealDialogs() {
  TDialogHooks hooks;
  hooks.RunFileDialog = [](TOpenDialog& dialog, HWND owner) { return dialog.Execute(owner); };
  hooks.RunFontDialog = [](TFontDialog& dialog, HWND owner) { return dialog.Execute(owner); };
  return hooks;
}

}  // namespace

TDialogHooks& DialogHooks() {
  // Built on first use; tests replace it, and ResetDialogHooks restores the real dialogs.
  static TDialogHooks hooks = RealDialogs();
  return hooks;
}

void ResetDialogHooks() { DialogHooks() = RealDialogs(); }

bool RunFileDialog(TOpenDialog& dialog, HWND owner) {
  const std::string before = dialog.FileName();
  if (AskTheUser([&] { return DialogHooks().RunFileDialog(dialog, owner); })) return true;
  dialog.SetFileName(before);
  return false;
}

bool RunFontDialog(TFontDialog& dialog, HWND owner) {
  const TFont before = dialog.Font();
  if (AskTheUser([&] { return DialogHooks().RunFontDialog(dialog, owner); })) return true;
  dialog.SetFont(before);
  return false;
}
