#include "app/QuoteLayout.h"

#include <algorithm>

namespace {

// Lines of one paragraph wrapped at `width`; `x(k)` is the width of its first k
// characters. A line takes whole words while they fit; the blanks after its last
// word stay on it (and count in its measured width, as the edit's line text holds
// them); a word wider than the whole line is broken where it stops fitting.
template <typename Width>
void WrapParagraph(const wchar_t* text, size_t length, int width, const Width& x, int& lines, int& widest) {
  if (length == 0) {
    ++lines;
    return;
  }
  size_t start = 0;
  while (start < length) {
    const int left = x(start);
    size_t end = start;  // after the last blank run that ends a fitting word
    size_t at = start;
    for (;;) {
      size_t wordEnd = at;
      while (wordEnd < length && text[wordEnd] != L' ') ++wordEnd;
      size_t next = wordEnd;
      while (next < length && text[next] == L' ') ++next;
      // The blank after the word must fit too: the edit measures a little differently
      // from the screen font, and this way no line ever needs more room than it gets.
      const bool blank = wordEnd < length && text[wordEnd] == L' ';
      if (x(blank ? wordEnd + 1 : wordEnd) - left > width) break;
      end = next;
      at = next;
      if (at >= length) break;
    }
    if (end == start) {
      // Not even the first word fits: as many of its characters as fit, at least one.
      end = start + 1;
      while (end < length && text[end] != L' ' && x(end + 1) - left <= width) ++end;
    }
    ++lines;
    widest = std::max(widest, x(end) - left);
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
    const int* widths = widths_.data() + p.first;
    auto x = [widths](size_t k) { return k == 0 ? 0 : widths[k - 1]; };
    WrapParagraph(text_.data() + p.first, p.second, width, x, w.lines, w.widest);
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
