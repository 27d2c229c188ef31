// The random pick and laying a quote into the window.
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "app/QuoteDraw.h"
#include "platform/Application.h"
#include "platform/Seams.h"

void TMainForm::PickRandomQuote() {
  ReloadChangedBooks();
  int index = DrawQuoteIndex(TotalQuoteCount, Seams().Random);

  QuoteText.clear();
  BookTitle.clear();
  BookLinkUrl.clear();
  BookLinkCaption.clear();
  CurrentBookEntry = nullptr;

  std::vector<ConfigEntryBook*>& entries = BookManager.entries;
  const int found = FindBookForIndex(
      static_cast<int>(entries.size()),
      [&](int i) { return entries[static_cast<size_t>(i)] && entries[static_cast<size_t>(i)]->bookStore.enabled; },
      [&](int i) {
        BookStore& book = entries[static_cast<size_t>(i)]->bookStore;
        if (book.quoteCount == -1) book.LoadQuoteFile(book.path.c_str(), false, true);
        return book.quoteCount;
      },
      index);

  std::string_view quote;  // into the book: a quote may be as long as its file
  if (found >= 0) {
    ConfigEntryBook* entry = entries[static_cast<size_t>(found)];
    BookStore& book = entry->bookStore;
    quote = book.QuoteView(index);
    BookTitle = book.GetTitle();
    BookLinkUrl = book.GetLinkUrl();
    BookLinkCaption = book.GetLinkCaption();
    CurrentBookEntry = entry;
  }
  QuoteText = quote.empty() ? std::string(WelcomeText) : CleanStoredQuote(quote);

  DisplayQuote();
  ArmAutoPopUpTimer();
}

namespace {

// Short time, " - ", long date, in the user's formats.
std::string DateLineText() {
  const SYSTEMTIME st = LocalSystemTime(Seams().Now());
  char time[128] = "", date[256] = "";
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, time, sizeof time);
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, date, sizeof date);
  return std::string(time) + " - " + date;
}

}  // namespace

void TMainForm::DisplayQuote() {
  SetCaption(BookTitle.empty() ? std::string("Orvane") : "Orvane - " + BookTitle);
  if (!BookLinkUrl.empty()) {
    LabelQuoteInfo.SetCaption(BookLinkCaption);
    LabelQuoteInfo.SetVisible(true);
  } else {
    LabelQuoteInfo.SetCaption("");
    LabelQuoteInfo.SetVisible(false);
  }
  std::string text = QuoteText.empty() ? std::string(WelcomeText) : QuoteText;

  // The window stays up while the new text goes in: the fit is laid out off-screen and
  // the window then takes its final size and place in one move, so the user never sees
  // an intermediate size. Hiding it would hand the keyboard to another window (the
  // system activates the next one), and a window that was in front would stay behind.
  const bool wasVisible = HandleAllocated() && IsWindowVisible(Handle());
  // The whole quote is copied and pasted; the edit gets only what a window can show.
  text = CutQuoteText(TrimAtOrBelowSpace(text), kShownQuoteLimit);
  RichEditQuote.Clear();
  RichEditQuote.SetSelStart(0);
  ApplyDisplayFont();

  const int dateMode = OptionsForm ? OptionsForm->RadioGroupDateTime.ItemIndex() : 0;
  if (dateMode == 0) DateLineHeight = 0;
  else if (dateMode == 1) DateLineHeight = 26;
  else if (dateMode == 2) DateLineHeight = 30;

  // Fitted before the text goes into the empty edit, so the edit lays it out once, at
  // its final size.
  const SIZE size = FitWindowToText(text);
  PositionWindow(size.cx, size.cy);
  RichEditQuote.SetSelStart(0);
  RichEditQuote.SelAttributes().Assign(RichEditQuote.Font());  // at the fitted size
  RichEditQuote.SetSelText(text);

  if (dateMode == 1 || dateMode == 2) {
    const std::string date = DateLineText();
    if (dateMode == 1) {
      RichEditQuote.SetSelStart(0);
    } else {
      // The real end: the text length counts each line break twice, positions once.
      RichEditQuote.SetSelStart(RichEditQuote.EndPosition());
    }
    RichEditQuote.SetSelLength(0);
    TTextAttributes attributes = RichEditQuote.SelAttributes();
    attributes.SetColor(clRed);
    attributes.SetSize(8);
    RichEditQuote.SetSelText(dateMode == 1 ? date + "\r\n\r\n" : "\r\n\r\n" + date);
  }

  if (wasVisible) {
    // A new quote in an open window restarts the auto-hide delay, and takes the focus
    // from the program in front only when the user wants pop-ups to.
    if (OptionsForm && OptionsForm->CheckBoxPopupFocus.Checked() && Seams().GetForeground() != Handle())
      BringToFront();
    ArmAutoHideTimer();
  }
  ShowWindow(Application.Handle(), SW_HIDE);
}

void TMainForm::ApplyDisplayFont() {
  if (!OptionsForm) return;
  const TFont& font = OptionsForm->FontDialog.Font();
  RichEditQuote.SetFont(font);
  RichEditQuote.SetSelStart(0);
  RichEditQuote.SelAttributes().Assign(font);
}
