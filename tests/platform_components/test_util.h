// Helpers shared by the component tests: a plain top-level window to stand in for a
// form, and the common test tools (message pumping with a deadline).
#pragma once

#include <windows.h>

#include "tests/support/WinTestTools.h"

// A top-level test window of a class registered by this program.
inline HWND MakeTestWindow(const char* title, DWORD exStyle = 0) {
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OrvaneComponentTestWindow";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    atom = RegisterClassA(&wc);
  }
  return CreateWindowExA(exStyle, "OrvaneComponentTestWindow", title, WS_OVERLAPPEDWINDOW, 50, 50,
                         300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}
