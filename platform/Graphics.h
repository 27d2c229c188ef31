#pragma once
// Colours, fonts and image lists.
#include <windows.h>
#include <commctrl.h>
#include <cstdint>
#include <functional>
#include <string>
#include "platform/Component.h"

// A colour: 0x00BBGGRR, or a system colour index with the high bit set (0x80000000 | COLOR_...).
typedef std::int32_t TColor;
const TColor clBlack = 0x000000;
const TColor clRed = 0x0000FF;
const TColor clBlue = 0xFF0000;
const TColor clWhite = 0xFFFFFF;
const TColor clNone = 0x1FFFFFFF;
const TColor clDefault = 0x20000000;
const TColor clWindowText = static_cast<TColor>(0x80000000u | COLOR_WINDOWTEXT);
const TColor clWindow = static_cast<TColor>(0x80000000u | COLOR_WINDOW);
const TColor clBtnFace = static_cast<TColor>(0x80000000u | COLOR_BTNFACE);
const TColor clGrayText = static_cast<TColor>(0x80000000u | COLOR_GRAYTEXT);
// A COLORREF for GDI (system colours resolved).
COLORREF ColorToRGB(TColor color);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
typedef unsigned TFontStyles;  // a set of TFontStyle bits
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// Names as the settings file keeps them: "fpDefault"..., and "[fsBold,fsItalic]" ("[]" when empty).
const char* FontPitchName(TFontPitch pitch);
bool FontPitchFromName(const std::string& name, TFontPitch& pitch);
std::string FontStylesText(TFontStyles styles);
// Accepts the bracketed names (any order, blanks ignored); false for an unknown name.
bool FontStylesFromText(const std::string& text, TFontStyles& styles);

// Pixels per logical inch of the screen (LOGPIXELSY), read once.
int ScreenPixelsPerInch();

// A font description with its GDI font made on demand. Height in pixels (negative: character
// height without internal leading); Size in points; the two convert at the screen's pixels per
// inch (14 pt at 96 dpi is height -19).
class TFont {
public:
    TFont();
    TFont(const TFont& other);
    TFont& operator=(const TFont& other);
    ~TFont();

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    int Charset() const { return charset_; }
    void SetCharset(int charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);

    // The GDI font (owned by this object; valid until the next change or destruction).
    HFONT Handle() const;
    LOGFONTA ToLogFont() const;
    void FromLogFont(const LOGFONTA& lf);

    bool operator==(const TFont& o) const;
    bool operator!=(const TFont& o) const { return !(*this == o); }

private:
    void Changed();
    std::string name_;
    int height_;
    TFontStyles style_;
    TColor color_;
    int charset_;
    TFontPitch pitch_;
    mutable HFONT handle_ = nullptr;
};

// A list of equally sized images (ImageList_Create, ILC_COLOR32 | ILC_MASK), owned. The list
// is made when first used (its handle or count asked for), and then filled by its loader.
class TImageList : public TComponent {
public:
    TImageList(TComponent* owner, const std::string& name, int width = 16, int height = 16);
    ~TImageList() override;
    // Fills the list when it is first used; runs at most once.
    void SetLoader(std::function<void(TImageList&)> loader) { loader_ = std::move(loader); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const;
    // Adds a copy of the icon; returns its index or -1.
    int AddIcon(HICON icon);
    // Adds an icon resource of the module (nullptr: the executable); -1 when missing.
    int AddIconResource(HINSTANCE module, const char* resourceName);
    void Clear();
    HIMAGELIST Handle() const;
    bool HandleAllocated() const { return handle_ != nullptr; }

private:
    int width_, height_;
    mutable HIMAGELIST handle_ = nullptr;
    mutable bool made_ = false;
    std::function<void(TImageList&)> loader_;
};
