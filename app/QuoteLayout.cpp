#include "app/QuoteLayout.h"

#include <algorithm>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Widths within one paragraph as the edit lays it out. `widths[k]` is the width of its
// first k + 1 characters in a row, each tab as wide as the font's glyph for it; in the
// edit a tab reaches the next tab stop, every `tabWidth` pixels from the start of the
// line it is on, so a piece's width depends on where its line starts.
class ParagraphWidths {
 public:
  ParagraphWidths(const int* widths, const size_t* tabsBegin, const size_t* tabsEnd, size_t base, int tabWidth)
      : widths_(widths), tabsBegin_(tabsBegin), tabsEnd_(tabsEnd), base_(base), tabWidth_(tabWidth) {}

  // The width of characters [from, to) on a line that starts at `from`.
  int Width(size_t from, size_t to) const {
    int x = 0;
    size_t piece = from;
    const size_t* t = std::lower_bound(tabsBegin_, tabsEnd_, base_ + from);
    for (; t != tabsEnd_ && *t < base_ + to; ++t) {
      const size_t tab = *t - base_;
      x += X(tab) - X(piece);
      x = tabWidth_ > 0 ? (x / tabWidth_ + 1) * tabWidth_ : x + Glyph(tab);
      piece = tab + 1;
    }
    return x + X(to) - X(piece);
  }
  // The width of the glyph of character k.
  int Glyph(size_t k) const { return X(k + 1) - X(k); }

 private:
  int X(size_t k) const { return k == 0 ? 0 : widths_[k - 1]; }
  const int* widths_;
  const size_t* tabsBegin_;  // the positions of the text's tabs, in order
  const size_t* tabsEnd_;
  size_t base_;  // the paragraph's start in the text
  int tabWidth_;
};

// Lines of one paragraph wrapped at `width`. A line takes whole words while they fit;
// the blanks after its last word stay on it (and count in its measured width, as the
// edit's line text holds them), and so do its tabs while they end within the line: a
// tab that does not starts the next line. A word wider than the whole line is broken
// where it stops fitting.
void WrapParagraph(const wchar_t* text, size_t length, int width, const ParagraphWidths& w, int& lines,
                   int& widest) {
  if (length == 0) {
    ++lines;
    return;
  }
  size_t start = 0;
  while (start < length) {
    size_t end = start;  // after the blanks that end the last fitting word
    for (;;) {
      size_t wordEnd = end;
      while (wordEnd < length && !IsBlank(text[wordEnd])) ++wordEnd;
      // A blank after the word must fit too: the edit measures a little differently
      // from the screen font, and this way no line ever needs more room than it gets.
      const bool blank = wordEnd < length && text[wordEnd] == L' ';
      if (w.Width(start, blank ? wordEnd + 1 : wordEnd) > width) break;
      size_t next = wordEnd;
      while (next < length && IsBlank(text[next]) &&
             (text[next] == L' ' || next == start || w.Width(start, next + 1) <= width)) {
        ++next;
      }
      end = next;
      if (end >= length || text[end] == L'\t') break;  // the end, or a tab for the next line
    }
    if (end == start) {
      // Not even the first word fits: as many of its characters as fit, at least one.
      end = start + 1;
      while (end < length && !IsBlank(text[end]) && w.Width(start, end + 1) <= width) ++end;
    }
    ++lines;
    widest = std::max(widest, w.Width(start, end));
    start = end;
  }
}

}  // namespace

QuoteLayoutModel::QuoteLayoutModel(const std::wstring& text, ITextMeasurer& measurer,
                                   const QuoteWindowGeometry& geometry, int fontSize)
    : text_(text), measurer_(measurer), geometry_(geometry), width_(geometry.formWidth),
      height_(geometry.formHeight) {
  // Paragraphs end at CR LF, CR or LF, as the edit breaks them.
  size_t start = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] != L'\r' && text_[i] != L'\n') continue;
    paragraphs_.emplace_back(start, i - start);
    if (text_[i] == L'\r' && i + 1 < text_.size() && text_[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  if (start < text_.size() || paragraphs_.empty()) paragraphs_.emplace_back(start, text_.size() - start);
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == L'\t') tabs_.push_back(i);
  }
  SetFontSize(fontSize);
}

void QuoteLayoutModel::SetFormWidth(int width) {
  if (geometry_.maxWidth > 0) width = std::min(width, geometry_.maxWidth);
  width_ = std::max(width, geometry_.minWidth);
  Settle();
}

void QuoteLayoutModel::SetFormHeight(int height) {
  if (geometry_.maxHeight > 0) height = std::min(height, geometry_.maxHeight);
  height_ = std::max(height, geometry_.minHeight);
  Settle();
}

void QuoteLayoutModel::SetFontSize(int points) {
  if (points != fontSize_ || measurements_ == 0) {
    fontSize_ = points;
    lineHeight_ = measurer_.LineHeight(points);
    widths_.assign(text_.size(), 0);
    std::vector<int> widths;
    for (const auto& p : paragraphs_) {
      if (p.second == 0) continue;
      measurer_.Advances(text_.data() + p.first, p.second, points, widths);
      std::copy(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(p.second),
                widths_.begin() + static_cast<std::ptrdiff_t>(p.first));
    }
    ++measurements_;
    wrapped_.clear();
  }
  Settle();
}

int QuoteLayoutModel::TextAreaWidth() const {
  return EditWidth() - geometry_.marginH - (scrollBar_ ? geometry_.scrollBarWidth : 0);
}

int QuoteLayoutModel::HorizontalMargin() const {
  return geometry_.marginH + (scrollBar_ ? geometry_.scrollBarWidth : 0);
}

const QuoteLayoutModel::Wrapped& QuoteLayoutModel::WrapAt(int width) const {
  auto found = wrapped_.find(width);
  if (found != wrapped_.end()) return found->second;
  Wrapped w;
  for (const auto& p : paragraphs_) {
    const ParagraphWidths widths(widths_.data() + p.first, tabs_.data(), tabs_.data() + tabs_.size(), p.first,
                                 geometry_.tabWidth);
    WrapParagraph(text_.data() + p.first, p.second, width, widths, w.lines, w.widest);
  }
  return wrapped_.emplace(width, w).first->second;
}

// The edit shows its scroll bar while its lines are taller than its text area and
// wraps again at the narrower width; it hides the bar once they fit.
void QuoteLayoutModel::Settle() {
  for (int i = 0; i < 2; ++i) {
    const long long tall = static_cast<long long>(WrapAt(TextAreaWidth()).lines) * lineHeight_;
    const bool overflow = tall > EditHeight() - geometry_.marginV;
    if (overflow == scrollBar_) return;
    scrollBar_ = overflow;
  }
}

int QuoteLayoutModel::DisplayedLineCount() const { return WrapAt(TextAreaWidth()).lines; }

int QuoteLayoutModel::WidestLineWidth() const { return WrapAt(TextAreaWidth()).widest; }
