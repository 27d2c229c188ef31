/*
 * Converts colours, font descriptions and image lists between the layer's own values and their GDI
 * and common-control forms. TFont keeps a plain description and makes its HFONT only when Handle()
 * is asked for; every setter that changes the LOGFONT fields drops that handle so the next call
 * rebuilds it. The font pitch and style names convert to and from text in both directions.
 * TImageList likewise creates its list on first use and then runs its loader once.
 */
#include "platform/Graphics.h"

#include <cstring>

COLORREF ColorToRGB(TColor color) {
    // A negative value has the high bit set, so its low byte is the system colour index.
    if (color < 0) return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color) & 0xFFFFFF;
}

const char* FontPitchName(TFontPitch pitch) {
    switch (pitch) {
    case fpVariable: return "fpVariable";
    case fpFixed: return "fpFixed";
    default: return "fpDefault";
    }
}

bool FontPitchFromName(const std::string& name, TFontPitch& pitch) {
    static const TFontPitch all[] = {fpDefault, fpVariable, fpFixed};
    for (TFontPitch p : all)
        if (lstrcmpiA(name.c_str(), FontPitchName(p)) == 0) {
            pitch = p;
            return true;
        }
    return false;
}

static const struct { TFontStyle style; const char* name; } kStyleNames[] = {
    {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"},
    {fsStrikeOut, "fsStrikeOut"}};

std::string FontStylesText(TFontStyles styles) {
    std::string out = "[";
    for (const auto& s : kStyleNames)
        if (styles & s.style) {
            // Size above one means a name already follows the "[", so a comma goes first: bold and
            // italic give "[fsBold,fsItalic]".
            if (out.size() > 1) out += ",";
            out += s.name;
        }
    return out + "]";
}

bool FontStylesFromText(const std::string& text, TFontStyles& styles) {
    std::string t;
    for (char c : text)
        if (c != ' ' && c != '\t') t += c;
    // After the blanks are dropped, "[]" leaves nothing inside, so the loop is skipped and the
    // result is an empty set.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    t = t.substr(1, t.size() - 2);
    TFontStyles result = 0;
    size_t pos = 0;
    while (pos < t.size()) {
        size_t comma = t.find(',', pos);
        if (comma == std::string::npos) comma = t.size();
        std::string name = t.substr(pos, comma - pos);
        bool found = false;
        for (const auto& s : kStyleNames)
            if (lstrcmpiA(name.c_str(), s.name) == 0) {
                result |= s.style;
                found = true;
            }
        // An empty name, as in "[,fsBold]", matches nothing and fails the whole parse.
        if (!found) return false;
        pos = comma + 1;
    }
    styles = result;
    return true;
}

int ScreenPixelsPerInch() {
    // The lambda runs once, on first call; without a screen DC, or with a reading of zero or less,
    // 96 is used.
    static int ppi = [] {
        HDC dc = GetDC(nullptr);
        int v = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) ReleaseDC(nullptr, dc);
        return v > 0 ? v : 96;
    }();
    return ppi;
}

TFont::TFont()
    : name_("MS Sans Serif"), height_(-11), style_(0), color_(clWindowText),
      charset_(DEFAULT_CHARSET), pitch_(fpDefault) {}

TFont::TFont(const TFont& o)
    : name_(o.name_), height_(o.height_), style_(o.style_), color_(o.color_),
      charset_(o.charset_), pitch_(o.pitch_) {}

TFont& TFont::operator=(const TFont& o) {
    if (this != &o) {
        name_ = o.name_;
        height_ = o.height_;
        style_ = o.style_;
        color_ = o.color_;
        charset_ = o.charset_;
        pitch_ = o.pitch_;
        // The old GDI font belonged to the old description, so it is released.
        Changed();
    }
    return *this;
}

TFont::~TFont() { Changed(); }

void TFont::Changed() {
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
}

void TFont::SetName(const std::string& name) { name_ = name; Changed(); }
void TFont::SetHeight(int height) { height_ = height; Changed(); }
// Only the four style bits are kept.
void TFont::SetStyle(TFontStyles style) { style_ = style & 0xF; Changed(); }
void TFont::SetCharset(int charset) { charset_ = charset; Changed(); }
void TFont::SetPitch(TFontPitch pitch) { pitch_ = pitch; Changed(); }

// With height -19 at 96 ppi, MulDiv(-19, 72, 96) rounds to -14, so the size is 14 pt; SetSize(14)
// gives back -MulDiv(14, 96, 72) = -19.
int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch()); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch(), 72)); }

LOGFONTA TFont::ToLogFont() const {
    LOGFONTA lf{};
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
    lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(charset_);
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH
                                                                                  : DEFAULT_PITCH;
    lstrcpynA(lf.lfFaceName, name_.c_str(), LF_FACESIZE);
    return lf;
}

void TFont::FromLogFont(const LOGFONTA& lf) {
    name_ = lf.lfFaceName;
    height_ = lf.lfHeight;
    style_ = 0;
    // Semibold (600) stays below FW_BOLD and reads as not bold.
    if (lf.lfWeight >= FW_BOLD) style_ |= fsBold;
    if (lf.lfItalic) style_ |= fsItalic;
    if (lf.lfUnderline) style_ |= fsUnderline;
    if (lf.lfStrikeOut) style_ |= fsStrikeOut;
    charset_ = lf.lfCharSet;
    // The pitch is kept in the low two bits; the family bits above are ignored.
    switch (lf.lfPitchAndFamily & 3) {
    case FIXED_PITCH: pitch_ = fpFixed; break;
    case VARIABLE_PITCH: pitch_ = fpVariable; break;
    default: pitch_ = fpDefault; break;
    }
    Changed();
}

HFONT TFont::Handle() const {
    if (!handle_) {
        LOGFONTA lf = ToLogFont();
        handle_ = CreateFontIndirectA(&lf);
    }
    return handle_;
}

bool TFont::operator==(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ &&
           color_ == o.color_ && charset_ == o.charset_ && pitch_ == o.pitch_;
}

TImageList::TImageList(TComponent* owner, const std::string& name, int width, int height)
    : TComponent(owner, name), width_(width), height_(height) {}

HIMAGELIST TImageList::Handle() const {
    // made_ is set before the loader runs: the loader's own AddIcon calls come back through
    // Handle() and must not create again. Since made_ never clears, a failed create is not
    // retried.
    if (!made_) {
        made_ = true;
        handle_ = ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 4, 4);
        if (handle_ && loader_) loader_(const_cast<TImageList&>(*this));
    }
    return handle_;
}

TImageList::~TImageList() {
    if (handle_) ImageList_Destroy(handle_);
}

// Going through Handle() creates and fills the list first, so the count includes what the loader
// added.
int TImageList::Count() const { return Handle() ? ImageList_GetImageCount(handle_) : 0; }

int TImageList::AddIcon(HICON icon) {
    if (!Handle() || !icon) return -1;
    return ImageList_AddIcon(handle_, icon);
}

int TImageList::AddIconResource(HINSTANCE module, const char* resourceName) {
    if (!module) module = GetModuleHandleA(nullptr);
    HICON icon = static_cast<HICON>(LoadImageA(module, resourceName, IMAGE_ICON, width_, height_, 0));
    if (!icon) return -1;
    int index = AddIcon(icon);
    // The image list keeps its own copy of the icon, so the loaded one can go right away.
    DestroyIcon(icon);
    return index;
}

void TImageList::Clear() {
    if (Handle()) ImageList_RemoveAll(handle_);
}
