#include "app/PopupTimers.h"

namespace {

unsigned ClampInterval(unsigned long long ms) {
  return static_cast<unsigned>(ms > kMaxTimerIntervalMs ? kMaxTimerIntervalMs : ms);
}

// Floor division, so a clock before 1970 still gives minutes 0..59.
long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
long long FloorMod(long long a, long long b) { return a - FloorDiv(a, b) * b; }

}  // namespace

AutoPopUpTiming AutoPopUpTimingFor(bool onTheHour, unsigned minutes) {
  AutoPopUpTiming timing;
  if (onTheHour) {
    // The period must fit the int field; a day has 1440 minutes, so anything
    // larger already means "only at 00:00 UTC".
    unsigned long long period = minutes == 0 ? 60 : minutes;
    timing.onTheHourPeriod = static_cast<int>(period > 0x7FFFFFFF ? 0x7FFFFFFF : period);
    timing.intervalMs = 58000;
  } else {
    timing.onTheHourPeriod = -1;
    unsigned long long ms = static_cast<unsigned long long>(minutes) * 60000ULL;
    timing.intervalMs = ClampInterval(ms < 2000 ? 2000 : ms);
  }
  return timing;
}

unsigned AutoHideIntervalMs(unsigned seconds) {
  return ClampInterval(static_cast<unsigned long long>(seconds) * 1000ULL);
}

long long OnTheHourMinute(time_t now, int period) {
  long long t = static_cast<long long>(now);
  return period <= 60 ? FloorMod(t, 3600) / 60 : FloorMod(t, 86400) / 60;
}

bool OnTheHourTickFires(time_t now, int period, long long& lastFiredMinute) {
  if (period <= 0) return false;
  if (OnTheHourMinute(now, period) % period != 0) return false;
  long long minute = FloorDiv(static_cast<long long>(now), 60);
  if (minute == lastFiredMinute) return false;  // the 58 s tick came twice in this minute
  lastFiredMinute = minute;
  return true;
}
