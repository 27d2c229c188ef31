#pragma once
// A window timer (SetTimer / KillTimer on its owner form's window, or on the application's
// window when the owner is no form). It runs while Enabled and Interval > 0; setting
// Interval or Enabled restarts the count from zero. A new timer (enabled, 1000 ms) starts
// counting when Enabled or Interval is first set, or, for a form's timer, when the form's
// window is created; a form's timer counts only while the form's window exists.
#include <windows.h>
#include "platform/Controls.h"

class TTimer : public TComponent {
public:
    TTimer(TComponent* owner, const std::string& name);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }  // milliseconds; 1000 by default
    void SetInterval(unsigned interval);
    // True while a system timer is counting.
    bool Running() const { return running_; }
    TNotifyEvent OnTimer;

    // Routes a WM_TIMER of a window to the timer with that id; false when it is no TTimer's.
    static bool DispatchTimer(HWND hwnd, UINT_PTR id);
    // Restarts the enabled timers of a form whose window was just created.
    static void WindowCreated(TComponent* owner);

private:
    void Restart();
    void Stop();
    HWND OwnerWindow(bool create) const;
    bool enabled_ = true;
    unsigned interval_ = 1000;
    bool running_ = false;
    UINT_PTR id_;
    HWND window_ = nullptr;
};
