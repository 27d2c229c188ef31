#pragma once
#include <cstddef>
#include <vector>

// What the window-fitting arithmetic needs from the quote window: the form's outer size,
// the rich edit's size and text margins, and the text as the edit lays it out. The real
// rich edit (TRichEditLayoutHost in RichEdit.h) and test fakes implement it. No Win32 here.

struct ITextLayoutHost {
    virtual ~ITextLayoutHost() = default;

    // The form's outer size in pixels. SetFormWidth/SetFormHeight resize the form at once
    // (an edit anchored to all sides follows and re-wraps before the next measurement);
    // the form refuses a width below its minimum.
    virtual int FormWidth() const = 0;
    virtual int FormHeight() const = 0;
    virtual void SetFormWidth(int width) = 0;
    virtual void SetFormHeight(int height) = 0;
    virtual int MinFormWidth() const = 0;

    // The edit's outer size and the part of it outside its formatting rectangle.
    virtual int EditWidth() const = 0;
    virtual int EditHeight() const = 0;
    virtual int HorizontalMargin() const = 0;  // edit width - formatting rectangle width
    virtual int VerticalMargin() const = 0;    // edit height - formatting rectangle height

    // Lines as the edit displays them: each wrapped piece counts; an empty last line does not.
    virtual int DisplayedLineCount() const = 0;
    virtual int LineHeight() const = 0;         // character cell height of the edit's font
    virtual int WidestLineWidth() const = 0;    // 0 when there are no lines

    // The edit's font size in points; setting it re-formats the whole text.
    virtual int FontSize() const = 0;
    virtual void SetFontSize(int points) = 0;
};

// Text measurement in the quote edit's font at a given point size, for laying a text out
// off-screen as the edit would (TEditTextMeasurer in RichEdit.h; tests fake it).
struct ITextMeasurer {
    virtual ~ITextMeasurer() = default;
    // Character cell height of the font at that size.
    virtual int LineHeight(int points) = 0;
    // widths[i] = pixel width of text[0..i] (the first i + 1 characters) at that size.
    virtual void Advances(const wchar_t* text, size_t length, int points, std::vector<int>& widths) = 0;
};
