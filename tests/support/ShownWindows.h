// Every top-level window of this thread that is shown while the recorder lives, however
// briefly (a window shown and hidden again is no longer visible when asked later): each
// road to the screen (ShowWindow, SetWindowPos, a window made visible) moves it with the
// show flag, which a hook on the window procedure calls sees. Each showing gets the next
// number of a count that marks can be taken from, so a test can tell what came up after
// a moment of its own (an exit request posted, say). One recorder at a time. Header only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/WinTestTools.h"

class ShownWindows {
 public:
  ShownWindows() {
    shown_.clear();
    count_ = 0;
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Record, nullptr, GetCurrentThreadId());
  }
  ~ShownWindows() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  }
  ShownWindows(const ShownWindows&) = delete;
  ShownWindows& operator=(const ShownWindows&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  // In the order shown: the window, its class and caption when it was shown, and its
  // place in the count.
  struct Shown {
    HWND window;
    std::string what;
    unsigned order;
  };
  const std::vector<Shown>& List() const { return shown_; }
  bool Saw(HWND window) const {
    for (const Shown& s : shown_) {
      if (s.window == window) return true;
    }
    return false;
  }
  // A moment in the count: windows shown from now on come after it.
  unsigned Mark() { return ++count_; }
  std::vector<Shown> ShownAfter(unsigned mark) const {
    std::vector<Shown> after;
    for (const Shown& s : shown_) {
      if (s.order > mark) after.push_back(s);
    }
    return after;
  }
  // One line for each.
  static std::string Describe(const std::vector<Shown>& shown) {
    std::string text;
    for (const Shown& s : shown) text += s.what + "\n";
    return text;
  }

 private:
  static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_SHOWWINDOW) &&
        !(GetWindowLongA(call->hwnd, GWL_STYLE) & WS_CHILD)) {
      char name[64] = "";
      GetClassNameA(call->hwnd, name, sizeof name);
      shown_.push_back(
          {call->hwnd, std::string(name) + " \"" + WindowText(call->hwnd).substr(0, 60) + "\"", ++count_});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline std::vector<Shown> shown_;
  static inline unsigned count_ = 0;
  HHOOK hook_ = nullptr;
};
