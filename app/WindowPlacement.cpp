/*
 * Chooses the work area for the quote window, places a box in it by a corner rule, pushes the box
 * inside the area, and cuts the box's size only if it is still too big.
 */
#include "app/WindowPlacement.h"

ScreenRect ChooseWorkArea(bool forceMonitor, long long monitorNumber, const std::vector<ScreenRect>& monitorWorkAreas,
                    const ScreenRect& primaryWorkArea) {
  // A negative or out-of-range number falls back to the primary work area.
  if (forceMonitor && monitorNumber >= 0 && monitorNumber < static_cast<long long>(monitorWorkAreas.size()))
    return monitorWorkAreas[static_cast<size_t>(monitorNumber)];
  return primaryWorkArea;
}

WindowBox PlaceWindow(int positionIndex, const ScreenRect& a, WindowBox b) {
  switch (positionIndex) {
    case 0:
      // Integer halves: a 301-wide box in an area from 0 to 1000 gets left 350.
      b.left = (a.Left + a.Right) / 2 - b.width / 2;
      b.top = (a.Top + a.Bottom) / 2 - b.height / 2;
      break;
    case 1:
      b.top = a.Bottom - b.height;
      b.left = a.Right - b.width;
      break;
    case 2:
      b.top = a.Top;
      b.left = a.Right - b.width;
      break;
    default:
      break;  // "Custom": where the user left it
  }
  // The order matters: a box larger than the area ends at its top left, then is cut.
  if (b.top < a.Top) b.top = a.Top;
  if (b.left < a.Left) b.left = a.Left;
  if (b.top + b.height > a.Bottom) b.top = a.Bottom - b.height;
  if (b.left + b.width > a.Right) b.left = a.Right - b.width;
  if (b.top < a.Top) b.top = a.Top;
  if (b.left < a.Left) b.left = a.Left;
  if (b.top + b.height > a.Bottom) b.height = a.Bottom - b.top;
  if (b.left + b.width > a.Right) b.width = a.Right - b.left;
  return b;
}
