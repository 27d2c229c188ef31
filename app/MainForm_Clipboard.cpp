// Copying the quote on display and pasting a random one into the program in front.
#include "app/ClipboardPaste.h"
#include "app/MainFormUnit.h"

void TMainForm::CopytoClipboardItemClick(TComponent*) {
  // A clipboard held by another program: nothing is copied, nothing reported.
  PutTextOnClipboard(Handle(), QuoteText + "\n");
}

void TMainForm::PasteQuote() {
  // Without our text on the clipboard, Ctrl+V would paste whatever it holds.
  if (!PutTextOnClipboard(Handle(), QuoteText + "\n")) return;
  SendPasteKeys();
}

void TMainForm::SendPasteKeys() {
  std::vector<INPUT> events = PasteKeyEvents();
  PasteKeySender()(events);
}
