/*
 * PrimaryWorkArea and MonitorWorkAreas answer through Seams(), so whatever seam is installed
 * decides their result; the System* functions make the direct Win32 queries behind those seams.
 */
#include "platform/Monitors.h"

#include <windows.h>
#include "platform/Seams.h"

ScreenRect PrimaryWorkArea() { return Seams().PrimaryWorkArea(); }

std::vector<ScreenRect> MonitorWorkAreas() { return Seams().MonitorWorkAreas(); }

ScreenRect SystemPrimaryWorkArea() {
    RECT r{};
    // If SPI_GETWORKAREA fails, the whole primary screen is used instead, with left and top
    // staying 0 from the zeroed RECT.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0)) {
        r.right = GetSystemMetrics(SM_CXSCREEN);
        r.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    return ScreenRect{r.left, r.top, r.right, r.bottom};
}

static BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* list = reinterpret_cast<std::vector<ScreenRect>*>(data);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (GetMonitorInfoA(monitor, &mi))
        list->push_back(ScreenRect{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom});
    // TRUE keeps the enumeration going, so a monitor whose info cannot be read is skipped rather
    // than ending the list.
    return TRUE;
}

std::vector<ScreenRect> SystemMonitorWorkAreas() {
    std::vector<ScreenRect> list;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&list));
    return list;
}
