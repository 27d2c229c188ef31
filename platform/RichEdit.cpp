/*
 * TRichEdit wraps a RichEdit 2.0 control. Text given while no window can be obtained is kept in
 * pendingText_, written into the window by PushValues, and saved back by PullValues.
 * TTextAttributes reads and changes the character format of the current selection through
 * EM_GETCHARFORMAT/EM_SETCHARFORMAT, and CharFormatFromFont turns a TFont into that format. Line
 * height and text widths are measured on the screen DC with the control's font. TEditTextMeasurer
 * keeps one font selected at one size across calls, and TRichEditLayoutHost hands form and edit
 * sizes plus these measurements to layout code.
 */
#include "platform/RichEdit.h"

#include <algorithm>
#include "platform/Forms.h"

namespace {

void LoadRichEditLibrary() {
    // The static local loads riched20.dll once, on the first window creation, which registers the
    // class RICHEDIT_CLASSA names; the library is never freed.
    static HMODULE module = LoadLibraryA("riched20.dll");
    (void)module;
}

// This mask covers every field CharFormatFromFont fills.
const DWORD kAllFontMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                           CFM_STRIKEOUT | CFM_COLOR | CFM_CHARSET;

// Measures in a font selected into the screen's device context.
class FontDC {
public:
    // The font is selected into the screen DC, and the destructor reselects the previous object
    // before releasing the DC.
    explicit FontDC(HFONT font) : dc_(GetDC(nullptr)) {
        old_ = SelectObject(dc_, font);
    }
    ~FontDC() {
        SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
    }
    FontDC(const FontDC&) = delete;
    FontDC& operator=(const FontDC&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace

CHARFORMAT2A CharFormatFromFont(const TFont& font, DWORD mask) {
    CHARFORMAT2A cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = mask;
    TFontStyles s = font.Style();
    if (s & fsBold) cf.dwEffects |= CFE_BOLD;
    if (s & fsItalic) cf.dwEffects |= CFE_ITALIC;
    if (s & fsUnderline) cf.dwEffects |= CFE_UNDERLINE;
    if (s & fsStrikeOut) cf.dwEffects |= CFE_STRIKEOUT;
    // clWindowText becomes CFE_AUTOCOLOR so the text follows the system window-text colour instead
    // of a fixed RGB.
    if (font.Color() == clWindowText) cf.dwEffects |= CFE_AUTOCOLOR;
    else cf.crTextColor = ColorToRGB(font.Color());
    // The font's exact pixel height in twips, so the text shows in the size it is measured in.
    int height = font.Height();
    // For example, a height of -16 at 96 pixels per inch gives 16 * 1440 / 96 = 240 twips (12 pt).
    // A positive height falls back to points * 20.
    cf.yHeight = height < 0 ? MulDiv(-height, 1440, ScreenPixelsPerInch()) : font.Size() * 20;
    cf.bCharSet = static_cast<BYTE>(font.Charset());
    cf.bPitchAndFamily = font.Pitch() == fpFixed ? FIXED_PITCH
                         : font.Pitch() == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    // Names longer than LF_FACESIZE - 1 characters are cut, and the result is always terminated.
    lstrcpynA(cf.szFaceName, font.Name().c_str(), LF_FACESIZE);
    return cf;
}

// ---- TTextAttributes

CHARFORMAT2A TTextAttributes::Get() const {
    CHARFORMAT2A cf{};
    cf.cbSize = sizeof(cf);
    // Reports the format of the current selection; for a mixed selection, the returned dwMask
    // tells which fields are uniform.
    SendMessageA(edit_.Window(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    return cf;
}

void TTextAttributes::Set(CHARFORMAT2A& cf) {
    // cbSize is filled here, so setters only set dwMask and their fields.
    cf.cbSize = sizeof(cf);
    SendMessageA(edit_.Window(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

TColor TTextAttributes::Color() const {
    CHARFORMAT2A cf = Get();
    // Auto colour reads back as clWindowText, the reverse of SetColor.
    return (cf.dwEffects & CFE_AUTOCOLOR) ? clWindowText : static_cast<TColor>(cf.crTextColor);
}

void TTextAttributes::SetColor(TColor color) {
    CHARFORMAT2A cf{};
    cf.dwMask = CFM_COLOR;
    // With CFM_COLOR in the mask, leaving CFE_AUTOCOLOR out of dwEffects turns auto colour off for
    // any other colour.
    if (color == clWindowText) cf.dwEffects = CFE_AUTOCOLOR;
    else cf.crTextColor = ColorToRGB(color);
    Set(cf);
}

// Twips to points, truncated: 230 twips gives 11.
int TTextAttributes::Size() const { return Get().yHeight / 20; }

void TTextAttributes::SetSize(int points) {
    CHARFORMAT2A cf{};
    cf.dwMask = CFM_SIZE;
    cf.yHeight = points * 20;
    Set(cf);
}

std::string TTextAttributes::Name() const { return Get().szFaceName; }

void TTextAttributes::SetName(const std::string& name) {
    CHARFORMAT2A cf{};
    cf.dwMask = CFM_FACE;
    lstrcpynA(cf.szFaceName, name.c_str(), LF_FACESIZE);
    Set(cf);
}

TFontStyles TTextAttributes::Style() const {
    CHARFORMAT2A cf = Get();
    TFontStyles s = 0;
    if (cf.dwEffects & CFE_BOLD) s |= fsBold;
    if (cf.dwEffects & CFE_ITALIC) s |= fsItalic;
    if (cf.dwEffects & CFE_UNDERLINE) s |= fsUnderline;
    if (cf.dwEffects & CFE_STRIKEOUT) s |= fsStrikeOut;
    return s;
}

void TTextAttributes::SetStyle(TFontStyles style) {
    CHARFORMAT2A cf{};
    // All four effects are in the mask, so styles missing from the set are cleared rather than
    // left as they were.
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    if (style & fsBold) cf.dwEffects |= CFE_BOLD;
    if (style & fsItalic) cf.dwEffects |= CFE_ITALIC;
    if (style & fsUnderline) cf.dwEffects |= CFE_UNDERLINE;
    if (style & fsStrikeOut) cf.dwEffects |= CFE_STRIKEOUT;
    Set(cf);
}

int TTextAttributes::Charset() const { return Get().bCharSet; }

void TTextAttributes::SetCharset(int charset) {
    CHARFORMAT2A cf{};
    cf.dwMask = CFM_CHARSET;
    cf.bCharSet = static_cast<BYTE>(charset);
    Set(cf);
}

TFontPitch TTextAttributes::Pitch() const {
    // Only the low two bits hold the pitch; the family bits are ignored.
    switch (Get().bPitchAndFamily & 3) {
    case FIXED_PITCH: return fpFixed;
    case VARIABLE_PITCH: return fpVariable;
    default: return fpDefault;
    }
}

void TTextAttributes::SetPitch(TFontPitch pitch) {
    // The pitch travels with the face name in the character format.
    CHARFORMAT2A cf = Get();
    cf.dwMask = CFM_FACE;
    cf.bPitchAndFamily = pitch == fpFixed ? FIXED_PITCH : pitch == fpVariable ? VARIABLE_PITCH
                                                                              : DEFAULT_PITCH;
    Set(cf);
}

void TTextAttributes::Assign(const TFont& font) {
    CHARFORMAT2A cf = CharFormatFromFont(font, kAllFontMask);
    Set(cf);
}

// ---- TRichEdit

TRichEdit::TRichEdit(TWinControl* parent, const std::string& name) : TWinControl(parent, name) {
    tabStop_ = true;
}

HWND TRichEdit::Window() {
    HandleNeeded();
    return hwnd_;
}

HWND TRichEdit::CreateWindowHandle(HWND parentWindow) {
    LoadRichEditLibrary();
    // The style comes from the fields only when the window is created. ES_NOHIDESEL keeps the
    // selection shown without focus.
    DWORD style = ES_MULTILINE | ES_NOHIDESEL;
    if (readOnly_) style |= ES_READONLY;
    if (wantReturns_) style |= ES_WANTRETURN;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) style |= WS_VSCROLL | ES_AUTOVSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) style |= WS_HSCROLL;
    // Without word wrap, ES_AUTOHSCROLL lets lines run past the right edge.
    if (!wordWrap_) style |= ES_AUTOHSCROLL;
    return CreateChild(parentWindow, RICHEDIT_CLASSA, style, border_ ? WS_EX_CLIENTEDGE : 0, "");
}

void TRichEdit::PushValues() {
    // An event mask of 0 means the control sends no EN_ notifications.
    SendMessageA(hwnd_, EM_SETEVENTMASK, 0, 0);
    // A maxLength_ of 0 leaves the control's own default limit.
    if (maxLength_) SendMessageA(hwnd_, EM_EXLIMITTEXT, 0, maxLength_);
    // With a null target device, a line width of 0 wraps at the window edge and 1 turns wrapping
    // off.
    SendMessageA(hwnd_, EM_SETTARGETDEVICE, 0, wordWrap_ ? 0 : 1);
    SendMessageA(hwnd_, EM_SETREADONLY, readOnly_ ? TRUE : FALSE, 0);
    // The default format is set before the pending text goes in, so that text takes it.
    SetAllAttributes(Font(), kAllFontMask);
    if (!pendingText_.empty()) {
        SetWindowTextA(hwnd_, pendingText_.c_str());
        // The text is cleared so a later PushValues does not write it again.
        pendingText_.clear();
    }
}

// The current text is saved so PushValues can put it into a new window.
void TRichEdit::PullValues() { pendingText_ = Text(); }

void TRichEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (hwnd_) SendMessageA(hwnd_, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void TRichEdit::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    if (hwnd_) SendMessageA(hwnd_, EM_SETTARGETDEVICE, 0, wordWrap ? 0 : 1);
}

void TRichEdit::SetMaxLength(unsigned maxLength) {
    maxLength_ = maxLength;
    if (hwnd_ && maxLength) SendMessageA(hwnd_, EM_EXLIMITTEXT, 0, maxLength);
}

std::string TRichEdit::Text() {
    HWND h = Window();
    if (!h) return pendingText_;
    int n = GetWindowTextLengthA(h);
    // One extra byte holds the terminator, and the string is then cut to the count actually
    // copied.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(h, &s[0], n + 1);
    s.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return s;
}

void TRichEdit::SetText(const std::string& text) {
    HWND h = Window();
    if (!h) {
        pendingText_ = text;
        return;
    }
    SetWindowTextA(h, text.c_str());
}

void TRichEdit::Clear() { SetText(""); }

void TRichEdit::AddLine(const std::string& text) {
    HWND h = Window();
    if (!h) {
        // Without a window, each line is appended with CRLF.
        pendingText_ += text + "\r\n";
        return;
    }
    int end = EndPosition();
    std::string insert = text + "\r\n";
    if (end > 0) {
        // Start a new line when the last one holds text.
        int last = LineCount() - 1;
        // For example, with text "abc" the insert becomes "\r\nnew\r\n". With text ending in a
        // break, the last line is empty and no extra break is added.
        if (last >= 0 && LineLength(LineIndex(last)) > 0) insert = "\r\n" + insert;
    }
    // The caret moves to the end, so EM_REPLACESEL appends there.
    SetSelStart(end);
    SetSelText(insert);
}

int TRichEdit::SelStart() {
    CHARRANGE r{0, 0};
    SendMessageA(Window(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    return r.cpMin;
}

void TRichEdit::SetSelStart(int position) {
    CHARRANGE r{position, position};
    SendMessageA(Window(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
}

int TRichEdit::SelLength() {
    CHARRANGE r{0, 0};
    SendMessageA(Window(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    return r.cpMax - r.cpMin;
}

void TRichEdit::SetSelLength(int length) {
    CHARRANGE r{0, 0};
    SendMessageA(Window(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    // The start stays and only the end moves by length.
    r.cpMax = r.cpMin + length;
    SendMessageA(Window(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
}

void TRichEdit::SetSelText(const std::string& text) {
    // FALSE means the replacement cannot be undone.
    SendMessageA(Window(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

int TRichEdit::TextLength() {
    // GTL_USECRLF counts each line break as two characters, while EndPosition counts positions as
    // the control stores them, matching the offsets EM_EXSETSEL takes.
    GETTEXTLENGTHEX g{GTL_USECRLF | GTL_PRECISE | GTL_NUMCHARS, CP_ACP};
    return static_cast<int>(SendMessageA(Window(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&g), 0));
}

int TRichEdit::EndPosition() {
    GETTEXTLENGTHEX g{GTL_PRECISE | GTL_NUMCHARS, CP_ACP};
    return static_cast<int>(SendMessageA(Window(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&g), 0));
}

void TRichEdit::SetAllAttributes(const TFont& font, DWORD mask) {
    HWND h = Window();
    if (!h) return;
    CHARFORMAT2A cf = CharFormatFromFont(font, mask);
    // SCF_DEFAULT sets the format for text inserted later, and SCF_ALL reformats the existing
    // text.
    SendMessageA(h, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
    SendMessageA(h, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
}

void TRichEdit::SetFont(const TFont& font) {
    TWinControl::SetFont(font);
    if (hwnd_) SetAllAttributes(font, kAllFontMask);
}

void TRichEdit::SetFontSize(int points) {
    TFont f = Font();
    f.SetSize(points);
    // The font no longer follows the parent, and only CFM_SIZE is applied, so other per-character
    // formatting stays.
    font_ = f;
    parentFont_ = false;
    if (hwnd_) SetAllAttributes(font_, CFM_SIZE);
}

int TRichEdit::LineCount() {
    return static_cast<int>(SendMessageA(Window(), EM_GETLINECOUNT, 0, 0));
}

int TRichEdit::LineIndex(int line) {
    return static_cast<int>(SendMessageA(Window(), EM_LINEINDEX, static_cast<WPARAM>(line), 0));
}

// EM_LINELENGTH takes a character index, not a line number, which is why callers pass
// LineIndex(line).
int TRichEdit::LineLength(int charIndex) {
    return static_cast<int>(SendMessageA(Window(), EM_LINELENGTH, static_cast<WPARAM>(charIndex), 0));
}

std::string TRichEdit::Line(int line) {
    int start = LineIndex(line);
    if (start < 0) return std::string();
    int length = LineLength(start);
    // EM_GETLINE: the first WORD of the buffer gives its size; the line break may come along.
    std::string buffer(static_cast<size_t>(length < 0 ? 0 : length) + 4, '\0');
    *reinterpret_cast<WORD*>(&buffer[0]) = static_cast<WORD>(buffer.size());
    int n = static_cast<int>(SendMessageA(Window(), EM_GETLINE, static_cast<WPARAM>(line),
                                          reinterpret_cast<LPARAM>(&buffer[0])));
    // EM_GETLINE adds no terminator, and n is the number of characters copied, clamped to the
    // buffer.
    buffer.resize(static_cast<size_t>(std::max(0, std::min(n, static_cast<int>(buffer.size())))));
    while (!buffer.empty() && (buffer.back() == '\r' || buffer.back() == '\n')) buffer.pop_back();
    return buffer;
}

RECT TRichEdit::FormattingRect() {
    RECT r{0, 0, 0, 0};
    SendMessageA(Window(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
}

int TRichEdit::DisplayedLineCount() {
    int n = LineCount();
    // An empty last line after a final break is not counted: "a\r\nb\r\n" has 3 lines but 2
    // displayed ones.
    if (n > 0 && LineLength(LineIndex(n - 1)) == 0) --n;
    return n;
}

int TRichEdit::LineHeight() const {
    FontDC dc(Font().Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc.dc(), &tm);
    return tm.tmHeight;
}

// 720 twips is half an inch, the rich edit's default tab spacing; at 96 pixels per inch this gives
// 48 pixels.
int TRichEdit::TabStopWidth() { return MulDiv(720, ScreenPixelsPerInch(), 1440); }

int TRichEdit::TextWidth(const std::string& text) const {
    FontDC dc(Font().Handle());
    if (text.find('\t') != std::string::npos) {
        // Tabs reach the edit's tab stops, counted from the start of the text.
        int stops = TabStopWidth();
        // A single stop value makes every tab stop a multiple of it, and LOWORD of the result
        // holds the width.
        return LOWORD(GetTabbedTextExtentA(dc.dc(), text.c_str(), static_cast<int>(text.size()), 1, &stops));
    }
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc.dc(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int TRichEdit::WidestDisplayedLineWidth() {
    int widest = 0;
    int n = DisplayedLineCount();
    for (int i = 0; i < n; ++i) widest = std::max(widest, TextWidth(Line(i)));
    return widest;
}

LRESULT TRichEdit::ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Without wantReturns_, Enter goes only to DoKeyPress and is never inserted.
    if (msg == WM_CHAR && wParam == '\r' && !wantReturns_) {
        char key = '\r';
        DoKeyPress(key);
        return 0;
    }
    LRESULT r = TWinControl::ControlWndProc(msg, wParam, lParam);
    // Read-only text has no use for Enter, Esc and Tab: they stay the dialog's.
    if (msg == WM_GETDLGCODE && readOnly_)
        r &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
    return r;
}

// ---- TEditTextMeasurer

TEditTextMeasurer::TEditTextMeasurer(const TFont& font) : font_(font), dc_(GetDC(nullptr)) {}

TEditTextMeasurer::~TEditTextMeasurer() {
    // The original object is restored before the DC is released.
    if (selected_) SelectObject(dc_, old_);
    ReleaseDC(nullptr, dc_);
}

HDC TEditTextMeasurer::Select(int points) {
    // The font is reselected only when the size changes, so repeated LineHeight(10) calls reuse
    // one selection.
    if (!selected_ || points_ != points) {
        if (selected_) SelectObject(dc_, old_);
        font_.SetSize(points);  // the old handle goes once it is no longer selected
        points_ = points;
        old_ = SelectObject(dc_, font_.Handle());
        selected_ = true;
    }
    return dc_;
}

int TEditTextMeasurer::LineHeight(int points) {
    TEXTMETRICA tm{};
    GetTextMetricsA(Select(points), &tm);
    return tm.tmHeight;
}

void TEditTextMeasurer::Advances(const wchar_t* text, size_t length, int points, std::vector<int>& widths) {
    widths.assign(length, 0);
    // For empty text there is nothing to measure, so no GDI call is made.
    if (length == 0) return;
    // widths[i] receives the extent of the first i + 1 characters, with a maximum extent of 0 and
    // no fit count.
    SIZE size{0, 0};
    // One call measures every prefix of the paragraph.
    GetTextExtentExPointW(Select(points), text, static_cast<int>(length), 0, nullptr, widths.data(), &size);
}

// ---- TRichEditLayoutHost

int TRichEditLayoutHost::FormWidth() const { return form_.Width(); }
// These forward to the form or the edit unchanged.
int TRichEditLayoutHost::FormHeight() const { return form_.Height(); }
void TRichEditLayoutHost::SetFormWidth(int width) { form_.SetWidth(width); }
void TRichEditLayoutHost::SetFormHeight(int height) { form_.SetHeight(height); }
int TRichEditLayoutHost::MinFormWidth() const { return form_.MinWidth(); }
int TRichEditLayoutHost::EditWidth() const { return edit_.Width(); }
int TRichEditLayoutHost::EditHeight() const { return edit_.Height(); }

// For example, an edit 300 pixels wide with a formatting rectangle 290 pixels wide gives a margin
// of 10 pixels of border and padding.
int TRichEditLayoutHost::HorizontalMargin() const {
    RECT r = edit_.FormattingRect();
    return edit_.Width() - (r.right - r.left);
}

// This is the same difference as the horizontal margin, taken on heights.
int TRichEditLayoutHost::VerticalMargin() const {
    RECT r = edit_.FormattingRect();
    return edit_.Height() - (r.bottom - r.top);
}

int TRichEditLayoutHost::DisplayedLineCount() const { return edit_.DisplayedLineCount(); }
int TRichEditLayoutHost::LineHeight() const { return edit_.LineHeight(); }
int TRichEditLayoutHost::WidestLineWidth() const { return edit_.WidestDisplayedLineWidth(); }
int TRichEditLayoutHost::FontSize() const { return edit_.FontSize(); }
void TRichEditLayoutHost::SetFontSize(int points) { edit_.SetFontSize(points); }
