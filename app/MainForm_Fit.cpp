// Sizing the quote window to its text and placing it on the screen.
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "app/QuoteLayout.h"
#include "app/WindowFit.h"
#include "app/WindowPlacement.h"
#include "kvutils/Kvutils_win_mini.h"
#include "platform/Monitors.h"

// Sizes the quote window to its text and places it on the screen. QuoteFitOptions reads the fit
// switches from the options dialog, and QuoteGeometry takes the current sizes and margins of the
// form and its edit. FitWindowToText passes both, with the primary work area, to FitQuoteWindow,
// then gives the edit the model's font size and returns the fitted form size. PositionWindow picks
// a work area and a place from the options and sets the bounds in one call. The first show has a
// timer do one deferred placement.
FitOptions TMainForm::QuoteFitOptions() const {
  FitOptions o;
  o.dateLineHeight = DateLineHeight;
  // With no options dialog, only the date line height is set and every other field keeps its
  // default.
  if (!OptionsForm) return o;
  o.expandWindow = OptionsForm->CheckBoxExpandWindow.Checked();
  o.shrinkFonts = OptionsForm->CheckBoxShrinkFonts.Checked();
  o.preferWideWindow = OptionsForm->CheckBoxPreferWideWindow.Checked();
  o.maxWidth = OptionsForm->acNumberEditMaxWidth.Value();
  o.maxHeight = OptionsForm->acNumberEditMaxHeight.Value();
  o.chosenFontSize = OptionsForm->FontDialog.Font().Size();
  return o;
}

namespace {

// The window and its edit as they are now; the margins without the scroll bar.
QuoteWindowGeometry QuoteGeometry(TForm& form, TRichEdit& edit) {
  QuoteWindowGeometry g;
  g.formWidth = form.Width();
  g.formHeight = form.Height();
  g.minWidth = form.MinWidth();
  g.minHeight = form.MinHeight();
  // The system refuses a window larger than this (the form sets no maximum of its own).
  g.maxWidth = GetSystemMetrics(SM_CXMAXTRACK);
  g.maxHeight = GetSystemMetrics(SM_CYMAXTRACK);
  // How much wider and taller the form is than its edit.
  g.editDW = form.Width() - edit.Width();
  g.editDH = form.Height() - edit.Height();
  g.scrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
  TRichEditLayoutHost host(form, edit);
  const int marginH = host.HorizontalMargin();  // creates the edit's window when missing
  const bool bar = (GetWindowLongA(edit.Handle(), GWL_STYLE) & WS_VSCROLL) != 0;
  // The host's margin includes a visible vertical bar: a host margin of 29 with a 17-pixel bar
  // gives 12.
  g.marginH = marginH - (bar ? g.scrollBarWidth : 0);
  g.marginV = host.VerticalMargin();
  g.tabWidth = TRichEdit::TabStopWidth();
  return g;
}

}  // namespace

SIZE TMainForm::FitWindowToText(const std::string& text) {
  TEditTextMeasurer measurer(RichEditQuote.Font());
  QuoteLayoutModel model(KV_WideFromAnsi(text), measurer, QuoteGeometry(*this, RichEditQuote),
                         RichEditQuote.FontSize());
  FitQuoteWindow(model, QuoteFitOptions(), PrimaryWorkArea());
  // The model may have shrunk the font; the edit takes its final size.
  RichEditQuote.SetFontSize(model.FontSize());
  return SIZE{model.FormWidth(), model.FormHeight()};
}

void TMainForm::PositionWindow() { PositionWindow(Width(), Height()); }

void TMainForm::PositionWindow(int width, int height) {
  const bool force = OptionsForm && OptionsForm->CheckBoxForceMonitor.Checked();
  const long long monitor = OptionsForm ? OptionsForm->acNumberEditMonitorId.Value() : 0;
  // The monitor list is gathered only when a monitor is forced.
  const ScreenRect area = ChooseWorkArea(force, monitor, force ? MonitorWorkAreas() : std::vector<ScreenRect>(),
                                         PrimaryWorkArea());
  // Without the dialog, placement index 1 is used.
  const int position = OptionsForm ? OptionsForm->RadioGroupWindowPosition.ItemIndex() : 1;
  const WindowBox box = PlaceWindow(position, area, {Left(), Top(), width, height});
  SetBounds(box.left, box.top, box.width, box.height);
}

void TMainForm::FormShow(TComponent* /*sender*/) {
  if (FirstShowPending) TimerFirstShow.SetEnabled(true);
}

void TMainForm::TimerFirstShowTimer(TComponent* /*sender*/) {
  // Disabled first, so the timer places the window only once.
  TimerFirstShow.SetEnabled(false);
  PositionWindow();
  FirstShowPending = false;
}
