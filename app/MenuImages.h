// The program's menu pictures (one bitmap strip in the resources) in an image list.
#pragma once

#include <windows.h>

class TImageList;

// Fills the list from the strip the first time (nothing when it holds images already,
// or when the strip is missing, as in a test program without the resources).
void EnsureMenuImages(TImageList& images);

// An icon made from one picture of the strip for a picture button; owned by this
// module and alive until the program ends. nullptr when the strip is missing.
HICON MenuImageIcon(int index);
