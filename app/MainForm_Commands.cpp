// The quote window's commands: its four buttons, keys and mouse gestures, the link
// label, and the menu commands that open something (help, home page, book file,
// Preferences, search form).
#include <windows.h>

#include <algorithm>
#include <string>

#include "app/BookLinks.h"
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "kvutils/Kvutils_mini.h"
#include "platform/Seams.h"
#include "platform/UserActions.h"

void TMainForm::ButtonOkClick(TComponent*) { HideToTray(); }

void TMainForm::ButtonRandomClick(TComponent*) { PickRandomQuote(); }

void TMainForm::ButtonCopyClipClick(TComponent* sender) { CopytoClipboardItemClick(sender); }

// The text never keeps the focus, so the keys always reach the OK button's handlers.
void TMainForm::RichEditQuoteEnter(TComponent*) { ButtonOK.SetFocus(); }

void TMainForm::AnyFormKeyDown(TComponent*, WORD&, TShiftState) {}

void TMainForm::EscFormKeyDown(TComponent*, WORD&, TShiftState) {}

// On the OK button, the text and the form: m opens the menu, r draws a new quote,
// t plays the tick; any other character hides the window.
void TMainForm::AnyFormKeyPress(TComponent*, char& key) {
  switch (key) {
    case 'm':
    case 'M':
      ButtonMenu.Click();
      break;
    case 'r':
    case 'R':
      ButtonRandom.Click();
      break;
    case 't':
    case 'T':
      acWavPlayer2.Play();
      break;
    default:
      HideToTray();
      break;
  }
}

// On the menu, copy and random buttons: only Esc hides; t plays the tick.
void TMainForm::EscFormKeyPress(TComponent*, char& key) {
  if (key == 27) {
    HideToTray();
  } else if (key == 't' || key == 'T') {
    acWavPlayer2.Play();
  }
}

void TMainForm::ButtonOKMouseDown(TComponent*, TMouseButton, TShiftState shift, int, int) {
  if (shift & ssRight) acWavPlayer2.Play();
}

void TMainForm::RichEditQuoteMouseDown(TComponent*, TMouseButton, TShiftState, int, int) {}

void TMainForm::RichEditQuoteMouseUp(TComponent*, TMouseButton, TShiftState shift, int, int) {
  if (shift & ssRight) {
    acWavPlayer2.Play();
  } else {
    HideToTray();
  }
}

// Only web pages are opened from a book's link; the label shows either way.
void TMainForm::LabelQuoteInfoClick(TComponent*) {
  if (BookLinkUrl.empty()) return;
  const std::string target = WebLinkTarget(BookLinkUrl);
  if (!target.empty()) OpenWithShell(target);
}

void TMainForm::HelpItemClick(TComponent*) { OpenWithShell(ProgramFolder + HelpFileName); }

void TMainForm::VisitHomepageItemClick(TComponent*) {
  const std::string target = KV_WebAddressForShell(HomePageUrl);
  if (!target.empty()) OpenWithShell(target);
}

void TMainForm::SearchItemClick(TComponent*) {
  if (SearchForm) SearchForm->Show();
}

namespace {

// A box that waits for the user's answer: a dialog the system made for the program
// (a message box), shown and taking input.
BOOL CALLBACK FindWaitingBox(HWND hwnd, LPARAM found) {
  char name[16] = "";
  GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "#32770" || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;
  if (reinterpret_cast<HMODULE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)) == GetModuleHandleA(nullptr))
    return TRUE;  // one of the program's own dialogs
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

HWND WaitingBox() {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindWaitingBox, reinterpret_cast<LPARAM>(&box));
  return box;
}

}  // namespace

// The dialog's close handler stores the book switches and applies the options, which
// registers the hotkeys again; the settings are saved once it is closed, and a hotkey that
// could not be registered is named. While it is open the hotkeys are released, so they can
// be typed into its editors and never act on it.
// Asked again while it is open, it comes to the front. A box of the program still
// waiting for its answer comes to the front instead: the dialog would cover it and
// take its keys away.
void TMainForm::PreferencesItemClick(TComponent*) {
  if (!OptionsForm) return;
  if (HWND box = WaitingBox()) {
    SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Seams().SetForeground(box);
    return;
  }
  if (OptionsForm->Modal()) {
    OptionsForm->BringToFront();
    return;
  }
  UnregisterHotKeys();
  const int result = OptionsForm->ShowModal();
  // Ended by the program's exit: that stored the dialog's choices and saved already.
  if (ExitRequested) return;
  // No result: the loop was ended from outside (the quit message), so the dialog was
  // never closed; the book switches are kept all the same, and the hotkeys come back.
  if (result == mrNone) {
    OptionsForm->StoreDisabledBooks();
    RegisterHotKeys();
  }
  SaveOptions();
  TellRefusedHotKeys();
}

// Opens the file of the book the quote on display came from; nothing when the text
// is not from a book (welcome text) or that book is no longer in the list.
void TMainForm::MenuItemEditContainingQuoteBookClick(TComponent*) {
  if (!CurrentBookEntry) return;
  const std::vector<ConfigEntryBook*>& entries = BookManager.entries;
  if (std::find(entries.begin(), entries.end(), CurrentBookEntry) == entries.end()) return;
  OpenWithShell(CurrentBookEntry->GetPath());
}
