// The quote window's window-free logic: the random draw and the book walk, the
// escape clean-up, the fitting loop on a fake window, and the placement rules.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/QuoteDraw.h"
#include "app/QuoteLayout.h"
#include "app/WindowFit.h"
#include "app/WindowPlacement.h"

namespace {

// ---- Draw and walk -----------------------------------------------------------

TEST(QuoteDraw, ReachesEveryPartOfALargeLibrary) {
  std::srand(12345);
  const int total = 100000;
  int lowest = total, highest = -1, beyond15Bits = 0;
  for (int i = 0; i < 2000; ++i) {
    const int index = DrawQuoteIndex(total, [] { return std::rand(); });
    ASSERT_GE(index, 0);
    ASSERT_LT(index, total);
    lowest = std::min(lowest, index);
    highest = std::max(highest, index);
    if (index > 32768) ++beyond15Bits;
  }
  EXPECT_LT(lowest, 1000);
  EXPECT_GT(highest, 99000);
  EXPECT_GT(beyond15Bits, 1000);  // about two thirds of the draws
}

TEST(QuoteDraw, Bounds) {
  const auto max = [] { return 32767; };
  const auto zero = [] { return 0; };
  EXPECT_EQ(-1, DrawQuoteIndex(0, max));
  EXPECT_EQ(-1, DrawQuoteIndex(0, zero));
  EXPECT_EQ(0, DrawQuoteIndex(1, max));
  EXPECT_EQ(0, DrawQuoteIndex(5, zero));
  EXPECT_EQ(4, DrawQuoteIndex(5, max));
  EXPECT_EQ(99999, DrawQuoteIndex(100000, max));
  EXPECT_EQ(2147483646, DrawQuoteIndex(2147483647, max));
  int calls = 0;
  // The first draw gives the high bits.
  EXPECT_EQ(50000, DrawQuoteIndex(100000, [&calls] { return calls++ == 0 ? 16384 : 0; }));
  calls = 0;
  EXPECT_EQ(1, DrawQuoteIndex(2147483647, [&calls] { return calls++ == 2 ? 3 : 0; }));
}

struct Book {
  int count;
  bool enabled;
};

int Walk(const std::vector<Book>& books, int& index, std::vector<int>* counted = nullptr) {
  return FindBookForIndex(
      static_cast<int>(books.size()), [&](int i) { return books[i].enabled; },
      [&](int i) {
        if (counted) counted->push_back(i);
        return books[i].count;
      },
      index);
}

TEST(QuoteDraw, BookWalk) {
  const std::vector<Book> books = {{3, true}, {0, true}, {2, true}};
  struct Case {
    int index, book, within;
  } cases[] = {{0, 0, 0}, {2, 0, 2}, {3, 2, 0}, {4, 2, 1}, {5, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    int index = c.index;
    EXPECT_EQ(c.book, Walk(books, index));
    if (c.book >= 0) {
      EXPECT_EQ(c.within, index);
    }
  }

  // A disabled book between enabled ones consumes no index values and is not counted.
  const std::vector<Book> withDisabled = {{3, true}, {5, false}, {2, true}};
  int index = 3;
  std::vector<int> counted;
  EXPECT_EQ(2, Walk(withDisabled, index, &counted));
  EXPECT_EQ(0, index);
  EXPECT_EQ((std::vector<int>{0, 2}), counted);

  // A total of 0 with an enabled empty book: index -1 takes that book.
  const std::vector<Book> empty = {{0, false}, {0, true}};
  index = -1;
  EXPECT_EQ(1, Walk(empty, index));
  EXPECT_EQ(-1, index);
}

TEST(QuoteDraw, EscapeCleanUp) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"a\\nb", "a\r\nb"},
      {"a\\\\nb", "a\\nb"},
      {"\\tx", "x"},  // leading blanks are trimmed
      {"x\\ty", "x   y"},
      {"x\\\\ty", "x\\ty"},
      {"c:\\\\temp\\\\", "c:\\temp\\"},
      {"  \r\n quote \t\r\n", "quote"},
      {"\\nline\\n", "line"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(c.shown, CleanQuoteEscapes(c.stored));
    EXPECT_EQ(c.shown, CleanStoredQuote(c.stored));  // a quote within the limit is kept whole
  }
  EXPECT_EQ("a b", TrimAtOrBelowSpace("\x01 a b\x1f "));
  // A NUL byte would end the text for the edit and the clipboard: it shows as a blank.
  EXPECT_EQ("before NUL after NUL", CleanStoredQuote(std::string("before NUL\0after NUL\0", 21)));
}

TEST(QuoteDraw, EscapeCleanUpLeavesSecondByteOfDoubleByteCharacters) {
  // Shift-JIS 0x95 0x5C is one character whose second byte is a backslash; 0x88 0x9F
  // is one whose second byte may also lead a character. In Windows-1252 the same
  // bytes are single characters and 0x5C is a backslash.
  const struct {
    unsigned codePage;
    const char* stored;
    const char* shown;
  } cases[] = {
      {932, "\x95\x5cnx", "\x95\x5cnx"},
      {932, "\x95\x5ctx", "\x95\x5ctx"},
      {932, "\x95\x5c\\x", "\x95\x5c\\x"},
      {932, "\x95\x5c\\\\", "\x95\x5c\\"},
      {932, "\x95\x5c\\n\x95\x5c\\t\x95\x5c", "\x95\x5c\r\n\x95\x5c   \x95\x5c"},
      {932, "\x88\x9f\x95\x5cn", "\x88\x9f\x95\x5cn"},
      {932, "a\\nb\\\\nc\\td", "a\r\nb\\nc   d"},
      {1252, "\x95\x5cnx", "\x95\r\nx"},
      {1252, "\x95\x5ctx", "\x95   x"},
      {1252, "\x95\x5c\\x", "\x95\\x"},
      {1252, "\x95\x5c\\n", "\x95\\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.codePage << " " << ::testing::PrintToString(std::string(c.stored)));
    EXPECT_EQ(c.shown, CleanQuoteEscapes(c.stored, c.codePage));
    EXPECT_EQ(c.shown, CleanStoredQuote(c.stored, kQuoteTextLimit, c.codePage));
  }
}

TEST(QuoteDraw, LongQuoteIsCutNearTheLimitWithAMark) {
  const size_t limit = 100;
  const std::string mark = kCutQuoteMark;
  const std::string words = std::string(70, 'w') + " " + std::string(60, 'x');
  const std::string blanks(20000, ' ');
  const struct {
    std::string stored;
    std::string shown;
  } cases[] = {
      {std::string(100, 'a'), std::string(100, 'a')},  // exactly the limit: whole
      {"  \\n\\t " + std::string(100, 'a') + "  ", std::string(100, 'a')},
      // At the last line break near the limit, its blanks trimmed.
      {std::string(80, 'a') + "\\n" + std::string(5, 'b') + "  \\n" + std::string(50, 'c'),
       std::string(80, 'a') + "\r\n" + std::string(5, 'b') + mark},
      // No line break near it: at a blank; none either: at the limit.
      {std::string(20, 'a') + "\\n" + words, std::string(20, 'a') + "\r\n" + std::string(70, 'w') + mark},
      {std::string(300, 'z'), std::string(limit - mark.size(), 'z') + mark},
      // Doubled backslashes halve the text: the cut still sees enough of it.
      {std::string(400, '\\'), std::string(limit - mark.size(), '\\') + mark},
      // The mark only where visible text was left out: not for trailing blanks and
      // escapes, however many, but for a word after them.
      {"Short quote." + blanks, "Short quote."},
      {"Short quote." + blanks + "\\n\\t\\n" + blanks, "Short quote."},
      {"Short quote." + blanks + "more", "Short quote." + mark},
      // An escape is not split where the stored text is read up to.
      {"x" + std::string(200, ' ') + "\\n" + std::string(50, ' '), "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.substr(0, 40));
    const std::string shown = CleanStoredQuote(c.stored, limit);
    EXPECT_EQ(c.shown, shown);
    EXPECT_LE(shown.size(), limit);
  }
  // Leading blanks and escapes of any length are passed over, not copied.
  std::string escapes(5000000, ' ');
  for (size_t i = 0; i + 1 < escapes.size(); i += 4) escapes[i] = '\\', escapes[i + 1] = (i % 8) ? 'n' : 't';
  EXPECT_EQ("quote", CleanStoredQuote(escapes + "quote", limit));
  EXPECT_EQ("", CleanStoredQuote(escapes, limit));
}

TEST(QuoteDraw, CutKeepsWholeCharacters) {
  const std::string mark = kCutQuoteMark;
  const size_t limit = 100, keep = limit - mark.size();  // 94
  const struct {
    unsigned codePage;
    std::string text;
    size_t kept;  // bytes before the mark
  } cases[] = {
      // Shift-JIS: the second byte of U+4E9C (88 9F) may also lead a character; the
      // cut at byte 94 would leave the first byte of the character at 93.
      {932, "a" + [] { std::string s; for (int i = 0; i < 100; ++i) s += "\x88\x9f"; return s; }(), keep - 1},
      {932, "a" + [] { std::string s; for (int i = 0; i < 100; ++i) s += "\x82\xa0"; return s; }(), keep - 1},
      {932, "ab" + [] { std::string s; for (int i = 0; i < 100; ++i) s += "\x88\x9f"; return s; }(), keep},
      {CP_UTF8, "a" + [] { std::string s; for (int i = 0; i < 100; ++i) s += "\xc3\xa9"; return s; }(), keep - 1},
      {1252, std::string(200, '\xe9'), keep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    const std::string cut = CutQuoteText(c.text, limit, c.codePage);
    EXPECT_EQ(c.text.substr(0, c.kept) + mark, cut);
    EXPECT_EQ(c.text.substr(0, c.kept) + mark, CleanStoredQuote(c.text, limit, c.codePage));
  }
  EXPECT_EQ("short", CutQuoteText("short", limit, 932));
}

// ---- Fitting -----------------------------------------------------------------

// A form with an edit anchored to all sides. The text is a list of words that wrap at
// the edit's formatting width; a word wider than that stays on a line of its own.
// Word widths scale with the font size.
class FakeHost : public ITextLayoutHost {
 public:
  std::vector<int> wordWidthsAt10;  // width of each word at 10 points (a blank is 4)
  int width = 430, height = 190;
  int fontSize = 10;
  std::vector<int> widthsSet, sizesSet;
  std::vector<int> heightWhenWidthSet;
  static constexpr int kEditDW = 13, kEditDH = 57;  // form size minus edit size
  static constexpr int kMarginH = 6, kMarginV = 4;

  int FormWidth() const override { return width; }
  int FormHeight() const override { return height; }
  void SetFormWidth(int w) override {
    width = std::max(w, MinFormWidth());
    widthsSet.push_back(w);
    heightWhenWidthSet.push_back(height);
  }
  void SetFormHeight(int h) override { height = std::max(h, 90); }
  int MinFormWidth() const override { return 410; }
  int EditWidth() const override { return width - kEditDW; }
  int EditHeight() const override { return height - kEditDH; }
  int HorizontalMargin() const override { return kMarginH; }
  int VerticalMargin() const override { return kMarginV; }
  int LineHeight() const override { return fontSize * 2; }
  int FontSize() const override { return fontSize; }
  void SetFontSize(int points) override {
    fontSize = points;
    sizesSet.push_back(points);
  }
  int DisplayedLineCount() const override { return static_cast<int>(Lines().size()); }
  int WidestLineWidth() const override {
    int widest = 0;
    for (int w : Lines()) widest = std::max(widest, w);
    return widest;
  }

 private:
  int Scaled(int w) const { return w * fontSize / 10; }
  std::vector<int> Lines() const {
    std::vector<int> lines;
    const int room = EditWidth() - kMarginH;
    int current = -1;
    for (int w10 : wordWidthsAt10) {
      const int w = Scaled(w10);
      if (current < 0) {
        current = w;
      } else if (current + Scaled(4) + w <= room) {
        current += Scaled(4) + w;
      } else {
        lines.push_back(current);
        current = w;
      }
    }
    if (current >= 0) lines.push_back(current);
    return lines;
  }
};

FitOptions Options() {
  FitOptions o;
  o.chosenFontSize = 10;
  return o;
}

const ScreenRect kArea{0, 0, 1400, 1000};

TEST(WindowFit, ShrinksTheFontInStepsDownToSeven) {
  FakeHost host;
  host.wordWidthsAt10 = std::vector<int>(400, 50);  // far more text than any window holds
  FitOptions o = Options();
  o.expandWindow = false;
  o.chosenFontSize = 11;
  FitQuoteWindow(host, o, kArea);
  EXPECT_EQ((std::vector<int>{11, 9, 8, 7}), host.sizesSet);
  EXPECT_EQ(430, host.width);  // without expanding the window keeps its size
  EXPECT_EQ(190, host.height);

  // Expanding: the window is capped by the maxima, and the font still shrinks to 7.
  FakeHost grown;
  grown.wordWidthsAt10 = std::vector<int>(400, 50);
  o.expandWindow = true;
  FitQuoteWindow(grown, o, kArea);
  EXPECT_EQ((std::vector<int>{11, 9, 8, 7}), grown.sizesSet);
  EXPECT_LE(grown.width, 650);
  EXPECT_LE(grown.height, 490);

  // "Shrink Font to Fit" off: one attempt at the chosen size.
  FakeHost kept;
  kept.wordWidthsAt10 = std::vector<int>(400, 50);
  o.shrinkFonts = false;
  FitQuoteWindow(kept, o, kArea);
  EXPECT_EQ((std::vector<int>{11}), kept.sizesSet);
}

// One unbreakable word sized so that the expanded window comes out at `width`.
int FittedWidthFor(int wantedWidth) { return wantedWidth - 4 - FakeHost::kEditDW - FakeHost::kMarginH; }

TEST(WindowFit, MaxWidthHasTenPixelsOfSlack) {
  FakeHost at645;
  at645.wordWidthsAt10 = {FittedWidthFor(645)};
  FitQuoteWindow(at645, Options(), kArea);
  EXPECT_EQ(645, at645.width);
  EXPECT_EQ((std::vector<int>{10}), at645.sizesSet);

  FakeHost at651;
  at651.wordWidthsAt10 = {FittedWidthFor(651)};
  FitQuoteWindow(at651, Options(), kArea);
  EXPECT_EQ(8, at651.fontSize);  // 651 > 650: cut to 640, font shrinks
  EXPECT_LE(at651.width, 650);

  // A maximum of 160 or less is never applied in the loop.
  FakeHost small;
  small.wordWidthsAt10 = {FittedWidthFor(651)};
  FitOptions o = Options();
  o.maxWidth = 160;
  FitQuoteWindow(small, o, kArea);
  EXPECT_EQ(651, small.width);
  EXPECT_EQ((std::vector<int>{10}), small.sizesSet);

  // A huge maximum does not wrap around.
  FakeHost huge;
  huge.wordWidthsAt10 = {FittedWidthFor(651)};
  o.maxWidth = 4294967295u;
  o.maxHeight = 4294967295u;
  FitQuoteWindow(huge, o, kArea);
  EXPECT_EQ(651, huge.width);
}

TEST(WindowFit, ShortQuoteNeverNarrowerThanTheMinimum) {
  FakeHost host;
  host.wordWidthsAt10 = {30, 20};
  FitQuoteWindow(host, Options(), kArea);
  EXPECT_EQ(414, host.width);  // the minimum plus the final 4
  // One line needs 20 + 4 + 57 = 81, raised to the minimum height 90, then 34 more.
  EXPECT_EQ(90 + 34, host.height);
}

TEST(WindowFit, WithoutPreferWideTheWidthFollowsTheHeight) {
  FakeHost host;
  host.wordWidthsAt10 = std::vector<int>(60, 40);
  FitOptions o = Options();
  o.preferWideWindow = false;
  o.maxWidth = 2000;
  o.maxHeight = 2000;
  ExpandQuoteWindow(host, o, 1400);
  // The first pass sets the width to the text; then the width follows the height.
  ASSERT_GE(host.widthsSet.size(), 2u);
  EXPECT_EQ(static_cast<int>(host.heightWhenWidthSet[1] * 1.7692307692307692), host.widthsSet[1]);
  EXPECT_GE(host.width, 410);
}

TEST(WindowFit, WorkAreaLimitTruncatesJustBelowAQuarterMore) {
  FakeHost host;
  host.wordWidthsAt10 = std::vector<int>(200, 40);  // wraps at any width
  FitOptions o = Options();
  o.maxWidth = 0;  // no maximum
  ExpandQuoteWindow(host, o, 1024);
  // 1024 x 10/7 = 1462 first; then the limit 1024 x 1.2499999999999999306 = 1279.
  ASSERT_FALSE(host.widthsSet.empty());
  EXPECT_EQ(1462, host.widthsSet.front());
  EXPECT_NE(host.widthsSet.end(), std::find(host.widthsSet.begin(), host.widthsSet.end(), 1279));
  EXPECT_EQ(host.widthsSet.end(), std::find(host.widthsSet.begin(), host.widthsSet.end(), 1280));
  EXPECT_LE(host.width, 1279 + 4);
}

TEST(WindowFit, OverflowTest) {
  FakeHost host;
  host.wordWidthsAt10 = {100};
  host.width = 430;
  host.height = 20 + FakeHost::kMarginV + FakeHost::kEditDH + 34;
  EXPECT_FALSE(QuoteOverflowsWindow(host, Options()));
  FitOptions withDate = Options();
  withDate.dateLineHeight = 26;
  EXPECT_TRUE(QuoteOverflowsWindow(host, withDate));
  host.wordWidthsAt10 = {500};  // wider than the edit
  EXPECT_TRUE(QuoteOverflowsWindow(host, Options()));
}

// ---- Placement ---------------------------------------------------------------

// ---- Off-screen layout ----------------------------------------------------------

// Every character `points` pixels wide; lines twice as high.
struct FakeMeasurer : ITextMeasurer {
  int LineHeight(int points) override { return 2 * points; }
  void Advances(const wchar_t*, size_t length, int points, std::vector<int>& widths) override {
    ++calls;
    widths.resize(length);
    for (size_t i = 0; i < length; ++i) widths[i] = static_cast<int>(i + 1) * points;
  }
  int calls = 0;
};

// A form 10 pixels wider and higher than its edit, 2 pixels of margin, a 17-pixel bar,
// tab stops every 40 pixels.
QuoteWindowGeometry Geometry(int width, int height) {
  QuoteWindowGeometry g;
  g.formWidth = width;
  g.formHeight = height;
  g.minWidth = 50;
  g.minHeight = 20;
  g.maxWidth = 3000;
  g.maxHeight = 2000;
  g.editDW = 10;
  g.editDH = 10;
  g.marginH = 2;
  g.scrollBarWidth = 17;
  g.tabWidth = 40;
  return g;
}

TEST(QuoteLayout, WrapsAtBlanksAndTabsAsTheEditDoes) {
  const struct {
    const wchar_t* text;
    int textWidth;  // the edit's text area
    int lines, widest;
  } cases[] = {
      {L"aaa bbb ccc", 80, 2, 80},    // a line keeps the blank after its last word
      {L"aaa bbb ccc", 79, 2, 70},    // ... and that blank must fit
      {L"aaa bbb ccc", 200, 1, 110},
      {L"abcdefghij", 35, 4, 30},     // a word wider than a line is broken
      {L"ab   cd", 40, 2, 50},        // a run of blanks stays on its line
      {L"a\r\n\r\nb\nc\rd", 100, 5, 10},  // each kind of line break; an empty line counts
      {L"", 100, 1, 0},
      // A tab reaches the next stop from the start of its line; one that would end
      // beyond the line starts the next one.
      {L"a\tb", 100, 1, 50},
      {L"aaaa\tb", 100, 1, 90},           // a tab on a stop goes on to the next
      {L"aaa\tbbb\tccc", 75, 2, 70},     // 30, 40, 70 | 40, 70
      {L"aaa\tbbb\tccc", 80, 2, 80},     // ... one that ends on the edge stays
      {L"\t\t\tx", 50, 3, 50},           // a tab alone on its line stays there
  };
  FakeMeasurer measurer;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    QuoteLayoutModel model(c.text, measurer, Geometry(c.textWidth + 12, 500), 10);
    EXPECT_EQ(c.lines, model.DisplayedLineCount());
    EXPECT_EQ(c.widest, model.WidestLineWidth());
    EXPECT_EQ(20, model.LineHeight());
  }
}

TEST(QuoteLayout, ScrollBarWhileTheLinesOverflowAndSizeLimits) {
  FakeMeasurer measurer;
  // Four words of 40 (with their blanks) in a text area of 80: two lines of 20 pixels.
  QuoteLayoutModel model(L"aaa bbb ccc ddd", measurer, Geometry(92, 50), 10);
  EXPECT_FALSE(model.ScrollBarShown());
  EXPECT_EQ(2, model.DisplayedLineCount());
  model.SetFormHeight(40);  // 30 pixels for 40 of lines: the bar takes 17 of the width
  EXPECT_TRUE(model.ScrollBarShown());
  EXPECT_EQ(2 + 17, model.HorizontalMargin());
  EXPECT_EQ(4, model.DisplayedLineCount());
  model.SetFormHeight(90);  // 80 pixels hold the four lines; then the two at full width
  EXPECT_FALSE(model.ScrollBarShown());
  EXPECT_EQ(2, model.DisplayedLineCount());
  // The form refuses sizes beyond its limits, as the real one does.
  model.SetFormWidth(10);
  EXPECT_EQ(50, model.FormWidth());
  model.SetFormWidth(5000);
  EXPECT_EQ(3000, model.FormWidth());
  model.SetFormHeight(1);
  EXPECT_EQ(20, model.FormHeight());
}

TEST(QuoteLayout, FitMeasuresTheTextOncePerFontSizeWhateverItsLength) {
  FitOptions o = Options();
  o.chosenFontSize = 14;
  for (size_t words : {2000u, 20000u}) {
    std::wstring text;
    for (size_t i = 0; i < words; ++i) text += (i % 50 == 49) ? L"word\r\n" : L"word ";
    FakeMeasurer measurer;
    QuoteLayoutModel model(text, measurer, Geometry(400, 150), 14);
    FitQuoteWindow(model, o, kArea);
    EXPECT_EQ(7, model.FontSize());  // never fits: 14, 12, 10, 8, 7
    EXPECT_EQ(5, model.Measurements());
    EXPECT_EQ(5 * static_cast<int>(words / 50), measurer.calls);  // one call per paragraph and size
  }
}

TEST(WindowPlacement, CornersAndClamping) {
  const ScreenRect area{0, 0, 1920, 1040};
  const struct {
    int position;
    WindowBox in, out;
  } cases[] = {
      {0, {5, 5, 500, 200}, {710, 420, 500, 200}},
      {1, {5, 5, 500, 200}, {1420, 840, 500, 200}},
      {2, {5, 5, 500, 200}, {1420, 0, 500, 200}},
      {3, {5, 5, 500, 200}, {5, 5, 500, 200}},
      {7, {5, 5, 500, 200}, {5, 5, 500, 200}},            // any other value: kept
      {3, {-100, 2000, 500, 200}, {0, 840, 500, 200}},    // custom, pushed back inside
      {3, {1800, -50, 500, 200}, {1420, 0, 500, 200}},
      {1, {0, 0, 2000, 1100}, {0, 0, 1920, 1040}},        // larger than the area: cut
      {0, {0, 0, 501, 201}, {710, 420, 501, 201}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const WindowBox b = PlaceWindow(c.position, area, c.in);
    EXPECT_EQ(c.out.left, b.left);
    EXPECT_EQ(c.out.top, b.top);
    EXPECT_EQ(c.out.width, b.width);
    EXPECT_EQ(c.out.height, b.height);
  }
  // A monitor left of the primary: halves truncate toward zero.
  const WindowBox left = PlaceWindow(0, ScreenRect{-1281, 0, 0, 1024}, {0, 0, 501, 200});
  EXPECT_EQ(-640 - 250, left.left);
  EXPECT_EQ(412, left.top);
}

TEST(WindowPlacement, ForcedMonitor) {
  const ScreenRect primary{0, 0, 1920, 1040};
  const std::vector<ScreenRect> monitors = {{1920, 0, 3200, 1024}, {0, 0, 1920, 1040}};
  EXPECT_EQ(monitors[0], ChooseWorkArea(true, 0, monitors, primary));
  EXPECT_EQ(monitors[1], ChooseWorkArea(true, 1, monitors, primary));
  EXPECT_EQ(primary, ChooseWorkArea(true, 2, monitors, primary));  // not below the count
  EXPECT_EQ(primary, ChooseWorkArea(false, 0, monitors, primary));
  EXPECT_EQ(primary, ChooseWorkArea(true, 4294967295LL, monitors, primary));

  const WindowBox b = PlaceWindow(1, ChooseWorkArea(true, 0, monitors, primary), {0, 0, 500, 200});
  EXPECT_EQ(2700, b.left);
  EXPECT_EQ(824, b.top);
}

}  // namespace
