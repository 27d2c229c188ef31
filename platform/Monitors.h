#pragma once
// Work areas of the screen: the part of a monitor not covered by the taskbar and docked bars.
#include <functional>
#include <vector>

struct ScreenRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const ScreenRect& o) const {
        return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
    }
};

// The primary monitor's work area (SPI_GETWORKAREA), through the seam below.
ScreenRect PrimaryWorkArea();
// Work areas of all monitors in the order the system enumerates them (numbered from 0).
std::vector<ScreenRect> MonitorWorkAreas();

// The real queries, used by the seams' defaults.
ScreenRect SystemPrimaryWorkArea();
std::vector<ScreenRect> SystemMonitorWorkAreas();
