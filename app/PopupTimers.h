// Arithmetic of the two pop-up timers and of the on-the-hour test, free of any
// window so it can be checked on its own. Intervals are worked out in 64 bits
// and clamped to what a system timer accepts.
#pragma once

#include <ctime>

// The longest interval a system timer takes, in milliseconds (USER_TIMER_MAXIMUM).
constexpr unsigned long long kMaxTimerIntervalMs = 0x7FFFFFFF;

struct AutoPopUpTiming {
  int onTheHourPeriod;    // minutes; -1 when "On the Hour" is off
  unsigned intervalMs;
};

// "On the Hour": the period is the minutes value (60 when it is 0) and the timer
// ticks every 58 s. Otherwise every `minutes` minutes, at least 2 s.
AutoPopUpTiming AutoPopUpTimingFor(bool onTheHour, unsigned minutes);

// Milliseconds of the auto-hide delay; 0 (timer not run) for 0 seconds.
unsigned AutoHideIntervalMs(unsigned seconds);

// The minute that decides an on-the-hour pop-up: within the hour for periods up
// to 60 minutes, within the (UTC) day for longer ones.
long long OnTheHourMinute(time_t now, int period);

// True when an on-the-hour tick at `now` should pop up: the minute is a multiple
// of the period and no pop-up fired in this same minute yet. `lastFiredMinute`
// (minutes since 1970, -1 for none) is updated when it returns true.
bool OnTheHourTickFires(time_t now, int period, long long& lastFiredMinute);
