// The quote window laid out off-screen: the fitting arithmetic runs against this
// model instead of the live rich edit, so a fit costs one measurement of the text
// per font size rather than a re-wrap of the whole control at every resize.
// It wraps the text as the edit does (at blanks and tabs; a word wider than a line
// is broken), measures lines in the edit's font with tabs reaching the edit's tab
// stops, and shows the edit's vertical scroll bar while the lines are taller than
// the edit, as the edit does.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/TextLayoutHost.h"

struct QuoteWindowGeometry {
  int formWidth = 0, formHeight = 0;  // the form's outer size now
  int minWidth = 0, minHeight = 0;    // the form refuses smaller sizes
  int maxWidth = 0, maxHeight = 0;    // and larger ones (the system's limit; 0: none)
  int editDW = 0, editDH = 0;         // form size minus edit size (the edit follows the form)
  int marginH = 0, marginV = 0;       // edit size minus its formatting rectangle, no scroll bar
  int scrollBarWidth = 0;             // the vertical scroll bar's width
  int tabWidth = 0;                   // the edit's tab stops, this far apart (0: none)
};

class QuoteLayoutModel : public ITextLayoutHost {
 public:
  // `text` as the edit holds it; `fontSize` the edit's size in points now.
  QuoteLayoutModel(const std::wstring& text, ITextMeasurer& measurer, const QuoteWindowGeometry& geometry,
                   int fontSize);

  int FormWidth() const override { return width_; }
  int FormHeight() const override { return height_; }
  void SetFormWidth(int width) override;
  void SetFormHeight(int height) override;
  int MinFormWidth() const override { return geometry_.minWidth; }
  int EditWidth() const override { return width_ - geometry_.editDW; }
  int EditHeight() const override { return height_ - geometry_.editDH; }
  int HorizontalMargin() const override;
  int VerticalMargin() const override { return geometry_.marginV; }
  int DisplayedLineCount() const override;
  int LineHeight() const override { return lineHeight_; }
  int WidestLineWidth() const override;
  int FontSize() const override { return fontSize_; }
  void SetFontSize(int points) override;

  bool ScrollBarShown() const { return scrollBar_; }
  // How many times the text was measured (once per font size used).
  int Measurements() const { return measurements_; }

 private:
  struct Wrapped {
    int lines = 0;
    int widest = 0;
  };
  const Wrapped& WrapAt(int width) const;
  int TextAreaWidth() const;
  void Settle();

  std::wstring text_;
  std::vector<std::pair<size_t, size_t>> paragraphs_;  // start and length in text_
  std::vector<size_t> tabs_;                           // where text_ holds tabs
  ITextMeasurer& measurer_;
  QuoteWindowGeometry geometry_;
  int width_, height_;
  int fontSize_ = 0;
  int lineHeight_ = 0;
  bool scrollBar_ = false;
  int measurements_ = 0;
  std::vector<int> widths_;  // per paragraph: cumulative widths at fontSize_, back to back
  mutable std::map<int, Wrapped> wrapped_;  // by text area width, at fontSize_
};
