// Records every top-level window of this thread that comes on screen while the
// recorder lives, however briefly: one that shows and hides again between two looks
// is recorded all the same. Each showing gets the next number of a count that marks
// can be taken from, so a test can tell what came up after a moment of its own (an
// exit request posted, say). A thread hook; one recorder at a time. Header only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class ShownWindows {
 public:
  struct Shown {
    HWND hwnd;
    std::string className;
    std::string caption;
    unsigned order;  // of all showings and marks, from 1
  };

  ShownWindows() {
    Current() = this;
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &ShownWindows::Hook, nullptr, GetCurrentThreadId());
  }
  ~ShownWindows() {
    if (hook_) UnhookWindowsHookEx(hook_);
    Current() = nullptr;
  }
  ShownWindows(const ShownWindows&) = delete;
  ShownWindows& operator=(const ShownWindows&) = delete;

  bool Recording() const { return hook_ != nullptr; }
  const std::vector<Shown>& All() const { return shown_; }
  // A moment in the count: windows shown from now on come after it.
  unsigned Mark() { return ++count_; }
  std::vector<Shown> ShownAfter(unsigned mark) const {
    std::vector<Shown> after;
    for (const Shown& s : shown_)
      if (s.order > mark) after.push_back(s);
    return after;
  }
  // "class \"caption\"" of each, one a line.
  static std::string Describe(const std::vector<Shown>& shown) {
    std::string text;
    for (const Shown& s : shown) text += s.className + " \"" + s.caption.substr(0, 60) + "\"\n";
    return text;
  }

 private:
  static ShownWindows*& Current() {
    static ShownWindows* current = nullptr;
    return current;
  }

  // A window comes on screen by ShowWindow or SetWindowPos: either way the system
  // sends it WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW (and WM_SHOWWINDOW for the first).
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    ShownWindows* self = Current();
    if (code == HC_ACTION && self && call->message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_SHOWWINDOW) &&
        !(GetWindowLongA(call->hwnd, GWL_STYLE) & WS_CHILD)) {
      char name[128] = "";
      GetClassNameA(call->hwnd, name, sizeof name);
      char caption[256] = "";
      GetWindowTextA(call->hwnd, caption, sizeof caption);
      self->shown_.push_back({call->hwnd, name, caption, ++self->count_});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK hook_ = nullptr;
  unsigned count_ = 0;
  std::vector<Shown> shown_;
};
