#pragma once
// Rich edit over "RichEdit20A" (riched20.dll, loaded once): text, caret, selection character
// format, line metrics and text measurement in the edit's own font.
#include <windows.h>
#include <richedit.h>
#include "platform/Controls.h"
#include "platform/TextLayoutHost.h"

class TRichEdit;
class TForm;

// Character format of the selection (EM_GET/SETCHARFORMAT with SCF_SELECTION); each setter
// changes only its attribute. The text inserted next at the caret takes it.
class TTextAttributes {
public:
    explicit TTextAttributes(TRichEdit& edit) : edit_(edit) {}
    TColor Color() const;
    void SetColor(TColor color);
    int Size() const;  // points
    void SetSize(int points);
    std::string Name() const;
    void SetName(const std::string& name);
    TFontStyles Style() const;
    void SetStyle(TFontStyles style);
    int Charset() const;
    void SetCharset(int charset);
    TFontPitch Pitch() const;
    void SetPitch(TFontPitch pitch);
    // Every attribute from a font (face, size, style, colour, character set, pitch).
    void Assign(const TFont& font);

private:
    CHARFORMAT2A Get() const;
    void Set(CHARFORMAT2A& cf);
    TRichEdit& edit_;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TRichEdit : public TWinControl {
public:
    TRichEdit(TWinControl* parent, const std::string& name);

    // Appearance and behaviour (set before the window exists, or pushed to it).
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool BorderVisible() const { return border_; }
    void SetBorderVisible(bool border) { border_ = border; }  // before creation
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle bars) { scrollBars_ = bars; }  // before creation
    // Wrap at the window's width (EM_SETTARGETDEVICE 0).
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool want) { wantReturns_ = want; }
    unsigned MaxLength() const { return maxLength_; }
    void SetMaxLength(unsigned maxLength);

    // Text. These need the window and create it (with its form's) when missing.
    std::string Text();
    void SetText(const std::string& text);
    void Clear();
    // Appends text and a line break at the end of the text (as adding a line to the lines).
    void AddLine(const std::string& text);
    // Caret position (character positions: a line break counts 1).
    int SelStart();
    void SetSelStart(int position);
    int SelLength();
    void SetSelLength(int length);
    // Replaces the selection (inserts at the caret) with text (EM_REPLACESEL).
    void SetSelText(const std::string& text);
    TTextAttributes SelAttributes() { return TTextAttributes(*this); }
    // Length as WM_GETTEXTLENGTH counts it: a line break counts 2 (CR LF).
    int TextLength();
    // The last character position (a line break counts 1): where appended text goes.
    int EndPosition();

    // The edit's font: setting it (or its size) re-formats the whole text and is the font
    // text is measured in.
    void SetFont(const TFont& font) override;
    int FontSize() const { return Font().Size(); }
    void SetFontSize(int points);

    // Line metrics (EM_GETLINECOUNT, EM_LINEINDEX, EM_LINELENGTH, EM_GETLINE, EM_GETRECT).
    int LineCount();
    int LineIndex(int line);
    int LineLength(int charIndex);
    std::string Line(int line);  // without the line break
    RECT FormattingRect();
    // Displayed lines: each wrapped piece counts; an empty last line does not.
    int DisplayedLineCount();
    // Measurement in Font(): character cell height (tmHeight) and a text's pixel width
    // on a line of its own (tabs reach the tab stops).
    int LineHeight() const;
    int TextWidth(const std::string& text) const;
    // The distance of the edit's tab stops: its default, half an inch of the screen.
    static int TabStopWidth();
    int WidestDisplayedLineWidth();

    // The whole text's character format (SCF_ALL) from a font.
    void SetAllAttributes(const TFont& font, DWORD mask);

protected:
    friend class TTextAttributes;
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    void PullValues() override;
    LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    HWND Window();  // the window, created when missing
    bool readOnly_ = false;
    bool border_ = true;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    unsigned maxLength_ = 0;
    std::string pendingText_;  // text held while no window exists
};

// CHARFORMAT2A fields from a font, with the given mask of what to take.
CHARFORMAT2A CharFormatFromFont(const TFont& font, DWORD mask);

// Measures text as the edit does: in its font (at any point size), on the screen.
class TEditTextMeasurer : public ITextMeasurer {
public:
    explicit TEditTextMeasurer(const TFont& font);
    ~TEditTextMeasurer() override;
    TEditTextMeasurer(const TEditTextMeasurer&) = delete;
    TEditTextMeasurer& operator=(const TEditTextMeasurer&) = delete;
    int LineHeight(int points) override;
    void Advances(const wchar_t* text, size_t length, int points, std::vector<int>& widths) override;

private:
    HDC Select(int points);
    TFont font_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
    bool selected_ = false;
    int points_ = 0;
};

// The quote window's measurements for the fitting arithmetic: a form and a rich edit on it.
class TRichEditLayoutHost : public ITextLayoutHost {
public:
    TRichEditLayoutHost(TForm& form, TRichEdit& edit) : form_(form), edit_(edit) {}
    int FormWidth() const override;
    int FormHeight() const override;
    void SetFormWidth(int width) override;
    void SetFormHeight(int height) override;
    int MinFormWidth() const override;
    int EditWidth() const override;
    int EditHeight() const override;
    int HorizontalMargin() const override;
    int VerticalMargin() const override;
    int DisplayedLineCount() const override;
    int LineHeight() const override;
    int WidestLineWidth() const override;
    int FontSize() const override;
    void SetFontSize(int points) override;

private:
    TForm& form_;
    TRichEdit& edit_;
};
