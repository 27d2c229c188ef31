#include "platform/Timer.h"

#include <map>
#include "platform/Application.h"
#include "platform/Forms.h"

namespace {
UINT_PTR g_nextTimerId = 0x4F00;
std::map<UINT_PTR, TTimer*>& Registry() {
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}
}  // namespace

TTimer::TTimer(TComponent* owner, const std::string& name)
    : TComponent(owner, name), id_(g_nextTimerId++) {
    Registry()[id_] = this;
}

TTimer::~TTimer() {
    Stop();
    Registry().erase(id_);
}

HWND TTimer::OwnerWindow(bool create) const {
    // A form's timer waits for the form's window (TForm starts it on creation).
    if (auto* form = dynamic_cast<TForm*>(Owner())) return form->Handle();
    return create ? Application.Handle() : nullptr;
}

void TTimer::Stop() {
    if (running_ && window_ && IsWindow(window_)) KillTimer(window_, id_);
    running_ = false;
    window_ = nullptr;
}

void TTimer::Restart() {
    Stop();
    if (!enabled_ || interval_ == 0) return;
    HWND w = OwnerWindow(true);
    if (!w) return;
    if (SetTimer(w, id_, interval_, nullptr)) {
        running_ = true;
        window_ = w;
    }
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void TTimer::SetInterval(unsigned interval) {
    interval_ = interval;
    Restart();
}

bool TTimer::DispatchTimer(HWND hwnd, UINT_PTR id) {
    auto it = Registry().find(id);
    if (it == Registry().end()) return false;
    TTimer* t = it->second;
    if (t->window_ != hwnd) return false;
    // Once the program is ending no tick acts any more (it is taken all the same).
    if (t->OnTimer && !Application.Terminated()) t->OnTimer(t);
    return true;
}

void TTimer::WindowCreated(TComponent* owner) {
    auto* form = dynamic_cast<TForm*>(owner);
    HWND window = form ? form->Handle() : nullptr;
    for (auto& entry : Registry()) {
        TTimer* t = entry.second;
        // Also a timer whose count went with an earlier window of the form.
        if (t->Owner() == owner && t->enabled_ && t->interval_ && (!t->running_ || t->window_ != window))
            t->Restart();
    }
}
