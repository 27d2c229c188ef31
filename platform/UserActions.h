#pragma once
// What the program does for the user that waits for an answer or reaches outside it: a
// message box, a common dialog, a page or file opened with the shell. Everything of the
// kind goes through here, so that one rule holds for all of it: once the program is
// ending (Application.Ending(): an exit request answered, the session's end), nothing
// acts for the user any more.
// - Nothing new is shown, and nothing is opened.
// - What a box or dialog hands back once the program began to end while it was up is
//   dropped: a dialog whose loop the quit message ended may answer as if OK had been
//   pressed (Wine's do), and nothing may act on that answer.
#include <windows.h>

#include <functional>
#include <string>

// Runs `ask` (it shows a box or dialog and returns true on the user's OK) unless the
// program is ending. False when nothing was shown, the user said no, or the program
// began to end meanwhile. The quit message that the box's own loop took is handed back
// to the loop outside.
bool AskTheUser(const std::function<bool()>& ask);
// A message box (through the message-box seam); the button pressed, or 0 when nothing
// was shown or the answer was dropped.
int ShowUserBox(HWND owner, const std::string& text, const std::string& caption, UINT flags);
// Opens a file or page with the shell (through the shell seam) unless the program is ending.
void OpenWithShell(const std::string& target);
