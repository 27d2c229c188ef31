#include <gtest/gtest.h>

#include <vector>

#include "app/PopupTimers.h"

TEST(PopupTimers, AutoPopUpIntervalAndPeriodTable) {
  struct Case { bool onTheHour; unsigned minutes; int period; unsigned intervalMs; };
  const Case cases[] = {
      {false, 0, -1, 2000},        // at least 2 s
      {false, 1, -1, 60000},
      {false, 60, -1, 3600000},
      {false, 35791, -1, 2147460000},   // the largest that fits a timer unclamped
      {false, 35792, -1, 0x7FFFFFFF},   // clamped, not wrapped around
      {false, 4294967295u, -1, 0x7FFFFFFF},
      {true, 0, 60, 58000},        // "On the Hour" with 0 minutes: every hour
      {true, 15, 15, 58000},
      {true, 90, 90, 58000},
      {true, 4294967295u, 0x7FFFFFFF, 58000},
  };
  for (const Case& c : cases) {
    AutoPopUpTiming t = AutoPopUpTimingFor(c.onTheHour, c.minutes);
    EXPECT_EQ(t.onTheHourPeriod, c.period) << c.onTheHour << " " << c.minutes;
    EXPECT_EQ(t.intervalMs, c.intervalMs) << c.onTheHour << " " << c.minutes;
  }
}

TEST(PopupTimers, AutoHideIntervalIsClampedAndZeroMeansOff) {
  EXPECT_EQ(AutoHideIntervalMs(0), 0u);
  EXPECT_EQ(AutoHideIntervalMs(60), 60000u);
  EXPECT_EQ(AutoHideIntervalMs(2147483), 2147483000u);
  EXPECT_EQ(AutoHideIntervalMs(2147484), 0x7FFFFFFFu);
  EXPECT_EQ(AutoHideIntervalMs(4294967295u), 0x7FFFFFFFu);
}

namespace {

// The minutes of one UTC day (starting at `day`) in which a tick every minute fires.
std::vector<int> FiringMinutes(int period, time_t day) {
  std::vector<int> minutes;
  long long last = -1;
  for (int m = 0; m < 1440; ++m) {
    if (OnTheHourTickFires(day + m * 60 + 5, period, last)) minutes.push_back(m);
  }
  return minutes;
}

}  // namespace

TEST(PopupTimers, OnTheHourMinutes) {
  const time_t day = 1765670400;  // a midnight UTC (2025-12-14)
  std::vector<int> every60 = FiringMinutes(60, day);
  ASSERT_EQ(every60.size(), 24u);
  EXPECT_EQ(every60[1], 60);

  std::vector<int> every15 = FiringMinutes(15, day);
  EXPECT_EQ(std::vector<int>(every15.begin(), every15.begin() + 5), (std::vector<int>{0, 15, 30, 45, 60}));

  // 7 minutes: 0, 7, ..., 56 of each hour, then 0 again.
  std::vector<int> every7 = FiringMinutes(7, day);
  ASSERT_EQ(every7.size(), 24u * 9);
  EXPECT_EQ(every7[8], 56);
  EXPECT_EQ(every7[9], 60);

  // 90 minutes: the minute of the UTC day, so 00:00, 01:30, 03:00, ...
  std::vector<int> every90 = FiringMinutes(90, day);
  ASSERT_EQ(every90.size(), 16u);
  EXPECT_EQ(every90[1], 90);
  EXPECT_EQ(every90[15], 1350);
  EXPECT_EQ(OnTheHourMinute(day + 3600 + 120, 90), 62);
  EXPECT_EQ(OnTheHourMinute(day + 3600 + 120, 60), 2);
}

TEST(PopupTimers, OnTheHourFiresOnceInAQualifyingMinute) {
  const time_t tenOClock = 1765670400 + 10 * 3600;
  long long last = -1;
  // Ticks 58 s apart can both land in minute :00.
  EXPECT_TRUE(OnTheHourTickFires(tenOClock + 1, 60, last));
  EXPECT_FALSE(OnTheHourTickFires(tenOClock + 59, 60, last));
  EXPECT_FALSE(OnTheHourTickFires(tenOClock + 117, 60, last)) << "minute :01";
  EXPECT_TRUE(OnTheHourTickFires(tenOClock + 3600 + 30, 60, last)) << "the next hour";
  // A clock before 1970 still gives minutes within the hour.
  long long early = -1;
  EXPECT_TRUE(OnTheHourTickFires(-3600 + 10, 60, early));
  EXPECT_FALSE(OnTheHourTickFires(-3600 + 70, 60, early));
  EXPECT_FALSE(OnTheHourTickFires(tenOClock, 0, last)) << "no period, no pop-up";
}
