// Real keys for the program's forms: a shortcut typed with SendInput into the window in
// front, the program's own message loop run until it was taken. Needs the platform layer.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/Application.h"
#include "tests/support/WinTestTools.h"

namespace formtest {

// Dispatches messages until done() or the deadline; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  return Application.ProcessMessagesUntil(done, timeoutMs);
}

namespace detail {
inline DWORD& KeyReleases(WORD vk) {
  static DWORD counts[256] = {};
  return counts[vk & 0xFF];
}
inline LRESULT CALLBACK CountKeyReleases(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP))
    ++KeyReleases(static_cast<WORD>(msg->wParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace detail

// A shortcut word (0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt, low byte the key) typed for real
// (SendInput) into the window in front; messages are dispatched through the program's loop
// until this thread has taken the last key release from its queue (so whatever the keys
// do has been done), or the deadline passed: false then. Keys that take the window away
// (its release then goes elsewhere) are waited for by `gone` instead.
inline bool TypeKeys(WORD shortcut, const std::function<bool()>& gone = nullptr, DWORD timeoutMs = 5000) {
  const WORD last = (shortcut & 0x2000) ? VK_SHIFT : (shortcut & 0x4000) ? VK_CONTROL
                    : (shortcut & 0x8000) ? VK_MENU : static_cast<WORD>(shortcut & 0xFF);
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, detail::CountKeyReleases, nullptr, GetCurrentThreadId());
  const DWORD before = detail::KeyReleases(last);
  PressShortcut(shortcut);
  const bool done = PumpUntil([&] { return detail::KeyReleases(last) != before || (gone && gone()); }, timeoutMs);
  UnhookWindowsHookEx(hook);
  return done;
}

// Brings the form to the front with the keyboard focus on one of its windows; false when
// the display did not let it within the deadline.
inline bool FrontWithFocus(HWND form, HWND focus) {
  return PumpUntil([&] {
    if (GetForegroundWindow() != form) SetForegroundWindow(form);
    if (GetForegroundWindow() == form && GetFocus() != focus) SetFocus(focus);
    return GetForegroundWindow() == form && GetFocus() == focus;
  });
}

}  // namespace formtest
