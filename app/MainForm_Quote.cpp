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
  QuoteText = quote.empty() ? std::string(WelcomeText) : QuoteForDisplay(quote);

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

  // Laid out hidden, so the user never sees the intermediate sizes.
  const bool wasVisible = HandleAllocated() && IsWindowVisible(Handle());
  const bool wasInFront = wasVisible && Seams().GetForeground() == Handle();
  if (wasVisible) SetVisible(false);
  // Should the layout fail, the window comes back as it was: the tray still counts
  // it as shown.
  struct ShowAgainOnFailure {
    TMainForm& form;
    bool pending;
    ~ShowAgainOnFailure() {
      if (pending) form.ShowNoActivate();
    }
  } showAgain{*this, wasVisible};

  // The window and font are fitted to the text before it goes into the empty edit,
  // so the edit lays the text out once, at its final size.
  text = TrimAtOrBelowSpace(text);
  RichEditQuote.Clear();
  RichEditQuote.SetSelStart(0);
  ApplyDisplayFont();

  const int dateMode = OptionsForm ? OptionsForm->RadioGroupDateTime.ItemIndex() : 0;
  if (dateMode == 0) DateLineHeight = 0;
  else if (dateMode == 1) DateLineHeight = 26;
  else if (dateMode == 2) DateLineHeight = 30;

  FitWindowToText(text);
  PositionWindow();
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

  showAgain.pending = false;
  if (wasVisible) {
    // Shown again without taking the focus from the program in front, unless this
    // window was in front or the user wants the pop-up to take the focus.
    const bool activate = wasInFront || (OptionsForm && OptionsForm->CheckBoxPopupFocus.Checked());
    if (activate) Show();
    else ShowNoActivate();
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
