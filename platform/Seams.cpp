/*
 * Holds the process-wide seams in a static built on first use, each filled with a lambda that
 * calls the real Windows or C library function. ResetSeams reassigns those defaults into the same
 * object, so references from Seams() stay valid. The time helpers turn a time_t into UTC or local
 * calendar time.
 */
#include "platform/Seams.h"

#include <shellapi.h>
#include <cstdlib>

namespace {

void SetDefaults(TSeams& s) {
    s.Now = [] { return std::time(nullptr); };
    s.Seed = [](unsigned seed) { std::srand(seed); };
    s.Random = [] { return std::rand(); };
    s.ShellOpen = [](const std::string& target) {
        ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };
    s.ShowMessageBox = [](HWND owner, const std::string& text, const std::string& caption,
                          UINT flags) {
        return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
    };
    s.GetForeground = [] { return GetForegroundWindow(); };
    s.SetForeground = [](HWND hwnd) { return SetForegroundWindow(hwnd) != FALSE; };
    s.PrimaryWorkArea = [] { return SystemPrimaryWorkArea(); };
    s.MonitorWorkAreas = [] { return SystemMonitorWorkAreas(); };
}

TSeams MakeSeams() {
    TSeams s;
    SetDefaults(s);
    return s;
}

}  // namespace

TSeams& Seams() {
    // Built on the first call and returned by reference, so tests assign their own functions into
    // this one object.
    static TSeams seams = MakeSeams();
    return seams;
}

void ResetSeams() { SetDefaults(Seams()); }

// Shifts the 1970-based seconds onto the 1601 base, then scales seconds to 100-ns ticks.
static FILETIME FileTimeOf(time_t t) {
    // 100-ns ticks since 1601-01-01 UTC.
    unsigned long long ticks = (static_cast<unsigned long long>(t) + 11644473600ULL) * 10000000ULL;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

SYSTEMTIME UtcSystemTime(time_t t) {
    FILETIME ft = FileTimeOf(t);
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    return st;
}

SYSTEMTIME LocalSystemTime(time_t t) {
    SYSTEMTIME utc = UtcSystemTime(t), local{};
    // When the local conversion fails, the UTC time is returned instead.
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return utc;
    return local;
}
