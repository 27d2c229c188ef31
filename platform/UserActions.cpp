/*
 * Checks the application's ending state before each box or shell open, and drops an answer given
 * after ending began.
 */
#include "platform/UserActions.h"

#include "platform/Application.h"
#include "platform/Seams.h"

bool AskTheUser(const std::function<bool()>& ask) {
  if (Application.Ending()) return false;
  const bool answered = ask();
  // Still running: the answer stands; otherwise the box's loop took the quit message and it is
  // passed on.
  if (!Application.Terminated()) return answered;
  Application.HandBackQuit();
  return false;
}

int ShowUserBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
  int button = 0;
  const bool answered = AskTheUser([&] {
    button = Seams().ShowMessageBox(owner, text, caption, flags);
    return true;
  });
  return answered ? button : 0;
}

void OpenWithShell(const std::string& target) {
  if (!Application.Ending()) Seams().ShellOpen(target);
}
