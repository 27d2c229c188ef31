// Another program holding a global hotkey: a thread of its own registers the
// combination (a shortcut word: 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt, low byte the
// key) and keeps it until the object goes.
#pragma once

#include <windows.h>

#include "platform/HotKeyManager.h"

class HotKeyHolder {
 public:
  explicit HotKeyHolder(WORD shortcut)
      : shortcut_(shortcut),
        ready_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
        stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
    if (thread_) WaitForSingleObject(ready_, 10000);
  }
  ~HotKeyHolder() {
    SetEvent(stop_);
    if (thread_) {
      WaitForSingleObject(thread_, 10000);
      CloseHandle(thread_);
    }
    CloseHandle(stop_);
    CloseHandle(ready_);
  }
  HotKeyHolder(const HotKeyHolder&) = delete;
  HotKeyHolder& operator=(const HotKeyHolder&) = delete;

  // True once the combination was registered by the holder.
  bool Held() const { return held_; }

 private:
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<HotKeyHolder*>(param);
    // A message queue of its own, as a program's thread has: the hotkey belongs to it.
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    self->held_ = RegisterHotKey(nullptr, kId, HotKeyShortcutToModifiers(self->shortcut_),
                                  HotKeyShortcutToVirtualKey(self->shortcut_)) != FALSE;
    SetEvent(self->ready_);
    WaitForSingleObject(self->stop_, 300000);  // the test's own time-out
    if (self->held_) UnregisterHotKey(nullptr, kId);
    return 0;
  }

  static constexpr int kId = 0x6A01;
  WORD shortcut_;
  HANDLE ready_;
  HANDLE stop_;
  HANDLE thread_ = nullptr;
  volatile bool held_ = false;
};
