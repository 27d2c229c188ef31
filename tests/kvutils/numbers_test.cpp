// Number, size and duration texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win.h"

namespace {

// Parsing takes leading spaces and a sign and stops at the first non-digit. Text with no digits,
// the empty string and nullptr give 0, and 99999999999 gives INT_MAX. The auto-base reader picks
// hex for "0x" or "0X", octal for a leading 0 ("010" is 8), and decimal otherwise.
TEST(TextToNumber, FollowsAtolAndStrtol) {
  EXPECT_EQ(KV_StrToInt("42abc"), 42);
  EXPECT_EQ(KV_StrToInt("abc"), 0);
  EXPECT_EQ(KV_StrToInt(" -7"), -7);
  EXPECT_EQ(KV_StrToInt(""), 0);
  EXPECT_EQ(KV_StrToInt(nullptr), 0);
  EXPECT_EQ(KV_StrToLong("+15 x"), 15L);
  EXPECT_EQ(KV_StrToInt("99999999999"), INT_MAX);  // same on every word size
  EXPECT_EQ(KV_StrToLongAutoBase("0x1A"), 26L);
  EXPECT_EQ(KV_StrToLongAutoBase("0X1a"), 26L);
  EXPECT_EQ(KV_StrToLongAutoBase("010"), 8L);
  EXPECT_EQ(KV_StrToLongAutoBase("10"), 10L);
  EXPECT_EQ(KV_StrToLongAutoBase("zz"), 0L);
}

// Only true, True and TRUE are read as true, and false, False and FALSE as false. Other text is
// true here only when it reads as a positive number: "2" and "1" are true, while "-1", "0", "",
// "yes" and the mixed-case "tRuE" are false.
TEST(TextToNumber, Bool) {
  const std::pair<const char*, bool> cases[] = {
      {"true", true},   {"True", true},   {"TRUE", true}, {"false", false}, {"False", false},
      {"FALSE", false}, {"tRuE", false},  {"2", true},    {"-1", false},    {"", false},
      {"1", true},      {"0", false},     {"yes", false},
  };
  for (const auto& c : cases) EXPECT_EQ(KV_StrToBool(c.first), c.second) << c.first;
}

TEST(NumberToText, Formats) {
  EXPECT_EQ(KV_IntToStr(-12), "-12");
  EXPECT_EQ(KV_LongToStr(2147483647L), "2147483647");
  EXPECT_EQ(KV_LongIntToStr(-5L), "-5");
  EXPECT_EQ(KV_ULongToStr(static_cast<unsigned long>(static_cast<unsigned int>(-1))), "4294967295");
  // The minus sign counts toward the width, so -7 at width 3 is "-07". A number wider than the
  // width is never cut.
  EXPECT_EQ(KV_IntToZeroPaddedStr(7, 3), "007");
  EXPECT_EQ(KV_IntToZeroPaddedStr(-7, 3), "-07");
  EXPECT_EQ(KV_IntToZeroPaddedStr(1234, 2), "1234");
  EXPECT_EQ(KV_BoolToStr(true), "true");
  EXPECT_EQ(KV_BoolToStr(false), "false");
}

// Width 300 gives 299 zeros and then the digit, so the full width is honoured however large it is.
TEST(NumberToText, WideZeroPaddingDoesNotOverrun) {
  const std::string text = KV_IntToZeroPaddedStr(5, 300);
  ASSERT_EQ(text.size(), 300u);
  EXPECT_EQ(text.find_first_not_of('0'), 299u);
}

// Units step by 1024: plain "b" below 1024 bytes, then kb, mb and gb with two decimals. 1048575 is
// one byte short of 1 mb and so stays 1024.00kb. gb is the last unit, so 5368709120 is 5.00gb. A
// negative count gives ">2gb", and the true flag wraps the text as " (1.50kb)".
TEST(ByteCountText, PowersOfTwoAndOverflow) {
  const std::pair<double, const char*> cases[] = {
      {0, "0b"},           {1023, "1023b"},       {1024, "1.00kb"},    {1536, "1.50kb"},
      {1048576, "1.00mb"}, {1073741824, "1.00gb"}, {-1, ">2gb"},       {1048575, "1024.00kb"},
      {5368709120.0, "5.00gb"},
  };
  for (const auto& c : cases) EXPECT_EQ(KV_ByteCountText(c.first, false), c.second) << c.first;
  EXPECT_EQ(KV_ByteCountText(1536, true), " (1.50kb)");
  EXPECT_EQ(KV_ByteCountText(-5, true), " (>2gb)");
}

// 1e300 bytes stays in gb, so the text has about 290 digits before ".00gb", and none may be lost.
TEST(ByteCountText, HugeCountDoesNotOverrun) {
  const std::string text = KV_ByteCountText(1e300, false);
  EXPECT_GT(text.size(), 290u);
  EXPECT_EQ(text.substr(text.size() - 5), ".00gb");
}

// Only whole seconds count, so 0.5 gives "0 seconds" and 59.9 gives 59, and the sign is dropped.
// Exactly 0 gives "no difference". Parts that are zero are left out, so 86401 is "1 days, 1
// seconds", and the unit names are always plural.
TEST(DurationToWords, Words) {
  const std::pair<double, const char*> cases[] = {
      {0, "no difference"},
      {0.5, "0 seconds"},
      {60, "1 minutes"},
      {3661, "1 hours, 1 minutes, 1 seconds"},
      {90061, "1 days, 1 hours, 1 minutes, 1 seconds"},
      {-120, "2 minutes"},
      {86400, "1 days"},
      {86401, "1 days, 1 seconds"},
      {59.9, "59 seconds"},
  };
  for (const auto& c : cases) EXPECT_EQ(KV_DurationToWords(c.first), c.second) << c.first;
}

TEST(DurationToWords, HugeDurationsStayDefined) {
  // Days beyond the int range: the count is written in full, not wrapped.
  EXPECT_EQ(KV_DurationToWords(86400.0 * 1e10), "10000000000 days");
  // 1e300 seconds is past every integer type, yet the text must still end in a day count.
  const std::string text = KV_DurationToWords(1e300);
  EXPECT_NE(text.find(" days"), std::string::npos);
}

// The asctime form is 25 characters with its line feed: the month name starts at offset 4 and the
// four-digit year at offset 20.
TEST(TimeAndAbs, Texts) {
  const std::string text = KV_TimeToText(1000000000);  // 9 September 2001
  ASSERT_EQ(text.size(), 25u);  // asctime form with its line feed
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.substr(4, 3), "Sep");
  EXPECT_EQ(text.substr(20, 4), "2001");
  EXPECT_EQ(KV_Abs(-2.5), 2.5);
  EXPECT_EQ(KV_Abs(0.0), 0.0);
  EXPECT_EQ(KV_Abs(3.0), 3.0);
}

// After 200 draws, each bit of the top and bottom bytes is all but sure to have been set at least
// once if all 32 bits vary. A source giving only 15 or 24 random bits would leave the high byte
// short of 0xFF.
TEST(Random32, UsesAllFourBytes) {
  unsigned seenHigh = 0, seenLow = 0;
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t value = KV_Random32();
    seenHigh |= value >> 24;
    seenLow |= value & 0xFF;
  }
  EXPECT_EQ(seenHigh, 0xFFu);
  EXPECT_EQ(seenLow, 0xFFu);
}

}  // namespace
