// Helpers shared by the component tests: message pumping with a deadline and a
// plain top-level window to stand in for a form.
#pragma once

#include <windows.h>

#include <functional>

// Dispatches messages until `done` is true or `timeoutMs` passed; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return done();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

inline void PumpPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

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
