#pragma once
// Replaceable entry points for what tests must control: the clock, the random draw, the shell,
// message boxes, the foreground window and the screen's work areas. Each is a function object
// whose default calls the real system; tests assign their own and call ResetSeams() after.
#include <windows.h>
#include <ctime>
#include <functional>
#include <string>
#include <vector>
#include "platform/Monitors.h"

struct TSeams {
    // Current time as seconds since 1970 UTC (time_t is 64-bit on every target).
    std::function<time_t()> Now;
    // The C library's generator: Seed(s) seeds it, Random() draws 0..RAND_MAX.
    std::function<void(unsigned seed)> Seed;
    std::function<int()> Random;
    // ShellExecuteA(no owner, "open", target, no parameters, no folder, SW_SHOWNORMAL).
    std::function<void(const std::string& target)> ShellOpen;
    // MessageBoxA; returns the button pressed (IDOK...).
    std::function<int(HWND owner, const std::string& text, const std::string& caption,
                      UINT flags)> ShowMessageBox;
    std::function<HWND()> GetForeground;
    std::function<bool(HWND)> SetForeground;
    // Work areas (Monitors.h): the primary one and all monitors in enumeration order.
    std::function<ScreenRect()> PrimaryWorkArea;
    std::function<std::vector<ScreenRect>()> MonitorWorkAreas;
};

// The process-wide seams (GUI thread only).
TSeams& Seams();
// Puts every seam back to its real default.
void ResetSeams();

// Local and UTC calendar time of a Now() value.
SYSTEMTIME LocalSystemTime(time_t t);
SYSTEMTIME UtcSystemTime(time_t t);
