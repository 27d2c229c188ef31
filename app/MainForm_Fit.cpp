// Sizing the quote window to its text and placing it on the screen.
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "app/WindowFit.h"
#include "app/WindowPlacement.h"
#include "platform/Monitors.h"

namespace {

FitOptions ReadFitOptions(const TMainForm& form) {
  FitOptions o;
  o.dateLineHeight = form.DateLineHeight;
  if (!OptionsForm) return o;
  o.expandWindow = OptionsForm->CheckBoxExpandWindow.Checked();
  o.shrinkFonts = OptionsForm->CheckBoxShrinkFonts.Checked();
  o.preferWideWindow = OptionsForm->CheckBoxPreferWideWindow.Checked();
  o.maxWidth = OptionsForm->acNumberEditMaxWidth.Value();
  o.maxHeight = OptionsForm->acNumberEditMaxHeight.Value();
  o.chosenFontSize = OptionsForm->FontDialog.Font().Size();
  return o;
}

}  // namespace

void TMainForm::FitWindowToQuote() {
  TRichEditLayoutHost host(*this, RichEditQuote);
  FitQuoteWindow(host, ReadFitOptions(*this), PrimaryWorkArea());
}

void TMainForm::ExpandWindowToText() {
  TRichEditLayoutHost host(*this, RichEditQuote);
  ExpandQuoteWindow(host, ReadFitOptions(*this), PrimaryWorkArea().Width());
}

bool TMainForm::TextOverflowsWindow() {
  TRichEditLayoutHost host(*this, RichEditQuote);
  return QuoteOverflowsWindow(host, ReadFitOptions(*this));
}

void TMainForm::PositionWindow() {
  const bool force = OptionsForm && OptionsForm->CheckBoxForceMonitor.Checked();
  const long long monitor = OptionsForm ? OptionsForm->acNumberEditMonitorId.Value() : 0;
  const ScreenRect area = ChooseWorkArea(force, monitor, force ? MonitorWorkAreas() : std::vector<ScreenRect>(),
                                         PrimaryWorkArea());
  const int position = OptionsForm ? OptionsForm->RadioGroupWindowPosition.ItemIndex() : 1;
  const WindowBox box = PlaceWindow(position, area, {Left(), Top(), Width(), Height()});
  SetBounds(box.left, box.top, box.width, box.height);
}

void TMainForm::FormShow(TComponent* /*sender*/) {
  if (FirstShowPending) TimerFirstShow.SetEnabled(true);
}

void TMainForm::TimerFirstShowTimer(TComponent* /*sender*/) {
  TimerFirstShow.SetEnabled(false);
  PositionWindow();
  FirstShowPending = false;
}
