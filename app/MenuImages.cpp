#include "app/MenuImages.h"

#include <windows.h>
#include <commctrl.h>

#include <map>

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

// The icons of the picture buttons, made once from a private list.
struct ButtonIcons {
  TImageList images{nullptr, "ButtonImages", ORVANE_MENUIMG_SIZE, ORVANE_MENUIMG_SIZE};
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
  EnsureMenuImages(buttons.images);
  if (index < 0 || index >= buttons.images.Count()) return nullptr;
  HICON icon = ImageList_GetIcon(buttons.images.Handle(), index, ILD_TRANSPARENT);
  if (icon) buttons.icons[index] = icon;
  return icon;
}
