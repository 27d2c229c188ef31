// Sizing the quote window to its text: the fitting loop, one sizing attempt and
// the overflow test, over the text layout host that the real form (window plus
// rich edit) implements and tests fake.
#pragma once

#include "platform/Monitors.h"
#include "platform/TextLayoutHost.h"

struct FitOptions {
  bool expandWindow = true;      // "Expand Window to Fit"
  bool shrinkFonts = true;       // "Shrink Font to Fit"
  bool preferWideWindow = true;  // "Prefer Wide Window"
  unsigned maxWidth = 640;       // "Max Width"
  unsigned maxHeight = 480;      // "Max Height"
  int chosenFontSize = 14;       // point size of the chosen display font
  int dateLineHeight = 0;        // 0, 26 or 30
};

// Sizes the window and the font to the text against the primary work area.
void FitQuoteWindow(ITextLayoutHost& host, const FitOptions& options, const ScreenRect& primaryWorkArea);
// One sizing attempt at the current font size; `workAreaWidth` is the primary's.
void ExpandQuoteWindow(ITextLayoutHost& host, const FitOptions& options, int workAreaWidth);
// True when the text needs more room than the window has.
bool QuoteOverflowsWindow(ITextLayoutHost& host, const FitOptions& options);
