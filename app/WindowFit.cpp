/*
 * Sizes the quote window and its font to the text through the layout host alone. FitQuoteWindow
 * sets the chosen font, then either expands the window (ExpandQuoteWindow) and clamps it, or only
 * tests for overflow. A clamp or an overflow shrinks the font for another round. The host's
 * setters clamp sizes and may rewrap, so each step reads the host again.
 */
#include "app/WindowFit.h"

namespace {

// The factors are long double on purpose: 1.2499999999999999306 is just below
// 1.25 only in extended precision, so a whole-number product truncates to one less.
constexpr long double kWideFactor = 1.4285714285714286L;
constexpr long double kHeightToWidth = 1.7692307692307692L;
constexpr long double kWorkAreaLimit = 1.2499999999999999306L;

// Truncates toward zero, so 1000 × kWideFactor (1428.57...) gives 1428.
int Scale(int value, long double factor) {
  const long double product = static_cast<long double>(value) * factor;
  return static_cast<int>(product);
}

// Grows or shrinks the window so the edit is exactly as high and as wide as its
// displayed lines need.
void FitPass(ITextLayoutHost& host, const FitOptions& options, int lineHeight) {
  const int marginH = host.HorizontalMargin();
  const int marginV = host.VerticalMargin();
  const int lines = host.DisplayedLineCount();
  // The line count is read first, and the edit is made exactly tall enough for it. Then 34 and the
  // date line are added as separate setter calls, each clamped on its own.
  host.SetFormHeight(host.FormHeight() + (lines * lineHeight + marginV - host.EditHeight()));
  host.SetFormHeight(host.FormHeight() + 34);
  host.SetFormHeight(host.FormHeight() + options.dateLineHeight);
  // Read after the height is set, since a new height can show or hide the scroll bar and rewrap.
  const int widest = host.WidestLineWidth();
  // The edit becomes the widest line plus margin: with EditWidth 500, widest 380 and margin 20,
  // the form narrows by 100.
  host.SetFormWidth(host.FormWidth() - (host.EditWidth() - (widest + marginH)));
  if (host.FormWidth() < host.MinFormWidth()) host.SetFormWidth(host.MinFormWidth());
}

void ApplyMaxWidth(ITextLayoutHost& host, const FitOptions& options) {
  const long long maxWidth = options.maxWidth;
  // Only narrows, and a maximum of 300 or less is ignored.
  if (maxWidth > 300 && maxWidth < host.FormWidth()) host.SetFormWidth(static_cast<int>(maxWidth));
}

}  // namespace

void ExpandQuoteWindow(ITextLayoutHost& host, const FitOptions& options, int workAreaWidth) {
  const int lineHeight = host.LineHeight();
  if (options.preferWideWindow) host.SetFormWidth(Scale(workAreaWidth, kWideFactor));
  ApplyMaxWidth(host, options);
  FitPass(host, options, lineHeight);
  if (!options.preferWideWindow) {
    // The width follows the fitted height: a 300-high form becomes 530 wide.
    host.SetFormWidth(Scale(host.FormHeight(), kHeightToWidth));
    ApplyMaxWidth(host, options);
  }
  const int limit = Scale(workAreaWidth, kWorkAreaLimit);
  if (limit < host.FormWidth()) host.SetFormWidth(limit);
  // Refits the height at the width just settled.
  FitPass(host, options, lineHeight);
  host.SetFormWidth(host.FormWidth() + 4);
}

// Repeats FitPass's arithmetic without changing the host. Either dimension falling short counts as
// overflow.
bool QuoteOverflowsWindow(ITextLayoutHost& host, const FitOptions& options) {
  const int marginH = host.HorizontalMargin();
  const int marginV = host.VerticalMargin();
  const int lines = host.DisplayedLineCount();
  const int lineHeight = host.LineHeight();
  const int widest = host.WidestLineWidth();
  const int height = host.FormHeight();
  const int width = host.FormWidth();
  const long long neededHeight = static_cast<long long>(height) +
                                 (static_cast<long long>(lines) * lineHeight + marginV - host.EditHeight()) +
                                 34 + options.dateLineHeight;
  long long neededWidth = static_cast<long long>(width) - (host.EditWidth() - (widest + marginH));
  if (neededWidth < host.MinFormWidth()) neededWidth = host.MinFormWidth();
  return neededHeight > height || neededWidth > width;
}

void FitQuoteWindow(ITextLayoutHost& host, const FitOptions& options, const ScreenRect& area) {
  host.SetFontSize(options.chosenFontSize);
  const int areaWidth = area.Width();
  const int areaHeight = area.Height();
  // 64-bit so that a huge stored maximum cannot wrap around.
  const long long maxWidth = options.maxWidth;
  const long long maxHeight = options.maxHeight;
  for (;;) {
    bool changed = false;
    if (options.expandWindow) {
      ExpandQuoteWindow(host, options, areaWidth);
      if (areaWidth < host.FormWidth()) {
        host.SetFormWidth(areaWidth);
        changed = true;
      }
      if (areaHeight < host.FormHeight()) {
        host.SetFormHeight(areaHeight);
        changed = true;
      }
      if (maxWidth > 160 && maxWidth + 10 < host.FormWidth()) {
        host.SetFormWidth(static_cast<int>(maxWidth));
        changed = true;
      }
      if (maxHeight > 160 && maxHeight + 10 < host.FormHeight()) {
        host.SetFormHeight(static_cast<int>(maxHeight));
        changed = true;
      }
    } else {
      changed = QuoteOverflowsWindow(host, options);
    }
    const int size = host.FontSize();
    // Stops when shrinking is off, nothing was clamped or overflowed, or the font is 7 or less.
    // Otherwise 14 steps to 12, 10, 8, then 7.
    if (!options.shrinkFonts || !changed || size <= 7) break;
    host.SetFontSize(size >= 10 ? size - 2 : size - 1);
  }
}
