/*
 * Checks the month arithmetic: the weekday a month begins on, its length, the step past either end
 * of the year, and the width of the names. The long sweep takes std::chrono as its reference and
 * the other tests use fixed answers. The length of February is checked after GetMonthInfo and
 * AdjustLeapFebruary have run in that order.
 */
#include "calendar/calendar_math.h"

#include <gtest/gtest.h>

#include <chrono>

namespace temporia {
namespace {

TEST(FirstWeekdayOf, MatchesTheGregorianCalendarForEveryMonthOfYears1To32767) {
  using namespace std::chrono;
  int mismatches = 0;
  for (int y = 1; y <= 32767; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      const auto expected = weekday{sys_days{year{y} / month{m} / 1}}.c_encoding();
      const int got = FirstWeekdayOf(static_cast<std::int16_t>(m), static_cast<std::int16_t>(y));
      // Only the first four mismatches are printed, but all of the 393204 months are counted.
      if (got != static_cast<int>(expected) && ++mismatches < 5)
        ADD_FAILURE() << y << "-" << m << ": " << got << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(FirstWeekdayOf, KnownMonthsNegativeYearsAndYearZero) {
  EXPECT_EQ(FirstWeekdayOf(1, 2000), 6);
  EXPECT_EQ(FirstWeekdayOf(3, 2000), 3);
  EXPECT_EQ(FirstWeekdayOf(2, 1900), 4);
  EXPECT_EQ(FirstWeekdayOf(3, 1900), 4);
  EXPECT_EQ(FirstWeekdayOf(12, 1990), 6);
  EXPECT_EQ(FirstWeekdayOf(1, 1991), 2);
  EXPECT_EQ(FirstWeekdayOf(1, 0), 0);
  // Before year 0 the answer is a fixed 6 for each month, not a weekday worked out from the
  // calendar.
  for (std::int16_t m = 1; m <= 12; ++m) {
    EXPECT_EQ(FirstWeekdayOf(m, -1), 6);
    EXPECT_EQ(FirstWeekdayOf(m, -32768), 6);
  }
}

TEST(MonthLength, FebruaryFollowsTheGregorianLeapRule) {
  struct Case {
    std::uint16_t year;
    std::int16_t days;
  };
  // 2024 divides by 4; 1900 and 2100 divide by 100 but not 400; 2000, 2400 and 0 divide by 400.
  // 65532 is the last leap year that 16 unsigned bits hold.
  for (const Case c : {Case{2000, 29},
                       {2024, 29},
                       {2023, 28},
                       {1900, 28},
                       {2100, 28},
                       {2400, 29},
                       {0, 29},
                       {65532, 29}}) {
    std::int16_t first = 0, length = 0;
    GetMonthInfo(2, c.year, first, length);
    AdjustLeapFebruary(2, c.year, length);
    EXPECT_EQ(length, c.days) << c.year;
  }
  std::int16_t length = 30;
  AdjustLeapFebruary(4, 2024, length);
  EXPECT_EQ(length, 30);
}

TEST(NormaliseShownMonth, StepsIntoTheNeighbouringYearsAndWraps) {
  struct Case {
    std::uint16_t month, year, expectedMonth, expectedYear;
  };
  // The year wraps in 16 bits: the month before January of 0 is December of 65535, and back.
  for (const Case c : {Case{13, 1991, 1, 1992},
                       {0, 1991, 12, 1990},
                       {0, 0, 12, 65535},
                       {13, 65535, 1, 0},
                       {7, 2026, 7, 2026}}) {
    std::uint16_t month = c.month, year = c.year;
    NormaliseShownMonth(month, year);
    EXPECT_EQ(month, c.expectedMonth);
    EXPECT_EQ(year, c.expectedYear);
  }
}

TEST(MonthNames, AreNineCharactersEach) {
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(MonthNames[m].size(), 9u) << m;
}

}  // namespace
}  // namespace temporia
