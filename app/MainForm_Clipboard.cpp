// Copying the quote on display and pasting a random one into the program in front.
#include "app/ClipboardPaste.h"
#include "app/MainFormUnit.h"

void TMainForm::CopytoClipboardItemClick(TComponent*) {
  // A clipboard held by another program: nothing is copied, nothing reported.
  PutTextOnClipboard(Handle(), QuoteText + "\n");
}

namespace {

// The paste is for the program the user works in; in one of ours Ctrl+V would land in a
// field of Preferences, say, or in a box.
bool OwnWindowInFront() {
  DWORD process = 0;
  HWND front = GetForegroundWindow();
  return front && GetWindowThreadProcessId(front, &process) && process == GetCurrentProcessId();
}

}  // namespace

void TMainForm::PasteQuote() {
  if (OwnWindowInFront()) return;
  // Without our text on the clipboard, Ctrl+V would paste whatever it holds.
  if (!PutTextOnClipboard(Handle(), QuoteText + "\n")) return;
  SendPasteKeys();
}

void TMainForm::SendPasteKeys() {
  std::vector<INPUT> events = PasteKeyEvents();
  PasteKeySender()(events);
}
