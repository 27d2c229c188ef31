#include "app/MenuImages.h"

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <vector>

#include "platform/Graphics.h"
#include "resources/resource.h"

namespace {

bool AddStrip(TImageList& images) {
  HBITMAP strip = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_MENUIMAGES),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!strip) return false;
  // The strip carries its own alpha, so no mask is given.
  const bool added = ImageList_Add(images.Handle(), strip, nullptr) >= 0;
  DeleteObject(strip);
  return added;
}

// The strip's pixels, top row first (32 bits each, the alpha in the top byte); empty
// when the strip is missing.
std::vector<DWORD> StripPixels(int& width) {
  width = 0;
  HBITMAP strip = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_MENUIMAGES),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!strip) return {};
  BITMAP info{};
  GetObjectA(strip, sizeof info, &info);
  std::vector<DWORD> pixels(static_cast<size_t>(info.bmWidth) * ORVANE_MENUIMG_SIZE);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = info.bmWidth;
  bi.bmiHeader.biHeight = -ORVANE_MENUIMG_SIZE;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, strip, 0, ORVANE_MENUIMG_SIZE, pixels.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(strip);
  if (rows != ORVANE_MENUIMG_SIZE) return {};
  width = info.bmWidth;
  return pixels;
}

// One picture of the strip as an icon whose mask follows the picture's alpha, so that
// the greyed drawing of a disabled button (which works from the mask) shows its shape.
HICON MakeButtonIcon(const std::vector<DWORD>& strip, int stripWidth, int index) {
  const int size = ORVANE_MENUIMG_SIZE;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = size;
  bi.bmiHeader.biHeight = -size;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color) return nullptr;
  auto* out = static_cast<DWORD*>(bits);
  std::vector<WORD> mask(static_cast<size_t>(size), 0);  // one 16-pixel row a word
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      DWORD pixel = strip[static_cast<size_t>(y * stripWidth + index * size + x)];
      const bool transparent = (pixel >> 24) < 128;
      // Mask bits run from the high bit of the row's first byte.
      if (transparent) {
        mask[static_cast<size_t>(y)] |= static_cast<WORD>(x < 8 ? 0x80 >> x : 0x8000 >> (x - 8));
        pixel = 0;
      }
      out[y * size + x] = pixel;
    }
  }
  HBITMAP maskBitmap = CreateBitmap(size, size, 1, 1, mask.data());
  ICONINFO icon{};
  icon.fIcon = TRUE;
  icon.hbmColor = color;
  icon.hbmMask = maskBitmap;
  HICON result = maskBitmap ? CreateIconIndirect(&icon) : nullptr;
  DeleteObject(color);
  if (maskBitmap) DeleteObject(maskBitmap);
  return result;
}

// The icons of the picture buttons, made once.
struct ButtonIcons {
  std::vector<DWORD> strip;
  int stripWidth = -1;  // -1: not read yet
  std::map<int, HICON> icons;
  ~ButtonIcons() {
    for (auto& entry : icons) DestroyIcon(entry.second);
  }
};

}  // namespace

void EnsureMenuImages(TImageList& images) {
  if (images.Count() > 0 || !images.Handle()) return;
  AddStrip(images);
}

HICON MenuImageIcon(int index) {
  static ButtonIcons buttons;
  auto found = buttons.icons.find(index);
  if (found != buttons.icons.end()) return found->second;
  if (buttons.stripWidth < 0) buttons.strip = StripPixels(buttons.stripWidth);
  if (index < 0 || index >= buttons.stripWidth / ORVANE_MENUIMG_SIZE) return nullptr;
  HICON icon = MakeButtonIcon(buttons.strip, buttons.stripWidth, index);
  if (icon) buttons.icons[index] = icon;
  return icon;
}
