// Where the quote window goes: the work area to use and the corner rules with
// their clamping, as plain arithmetic on rectangles.
#pragma once

#include "platform/Monitors.h"

#include <vector>

// The work area to place on: monitor `monitorNumber` (0-based, in the system's
// enumeration order) when forcing is on and the number names a monitor,
// otherwise the primary work area.
ScreenRect ChooseWorkArea(bool forceMonitor, long long monitorNumber, const std::vector<ScreenRect>& monitorWorkAreas,
                    const ScreenRect& primaryWorkArea);

struct WindowBox {
  int left = 0, top = 0, width = 0, height = 0;
};

// Position item: 0 centre, 1 bottom right, 2 top right, anything else keeps the
// box where it is; then the box is pushed (and at last cut) into the area.
WindowBox PlaceWindow(int positionIndex, const ScreenRect& area, WindowBox box);
