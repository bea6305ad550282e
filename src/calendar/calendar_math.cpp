#include "calendar/calendar_math.h"

#include <cmath>

namespace temporia {

// A running day number in floating point, as the calendar has always counted: T2 adds a leap day
// every fourth year, T1 takes back the century years that are not leap years, T3 corrects the
// 31-day months to their real lengths.
int FirstWeekdayOf(std::int16_t month, std::int16_t year) {
  const double m = month;
  const double y = year;
  double n = 0;
  if (m > 2) {
    const double t1 = std::trunc((std::trunc(y / 100) + 1) * 0.75);
    const double t2 = std::trunc(y / 4);
    const double t3 = std::trunc(0.4 * m + 2.3);
    const double t4 = (m - 1) * 31;
    n = 365 * y + 1 + t4 - t3 + t2 - t1;
  } else {
    const double t1 = std::trunc(std::trunc((y - 1) / 100 + 1) * 0.75);
    const double t2 = std::trunc((y - 1) / 4);
    const double t3 = (m - 1) * 31;
    n = 365 * y + 1 + t3 + t2 - t1;
  }
  double r = std::trunc(n - std::trunc(n / 7) * 7);
  r -= 1;
  if (r < 0) r = 6;
  return static_cast<int>(r);
}

void GetMonthInfo(std::uint16_t month, std::uint16_t year, std::int16_t& firstWeekday,
                  std::int16_t& monthLength) {
  firstWeekday = static_cast<std::int16_t>(
      FirstWeekdayOf(static_cast<std::int16_t>(month), static_cast<std::int16_t>(year)));
  monthLength = DaysInMonth[month];
}

void AdjustLeapFebruary(std::uint16_t month, std::uint16_t year, std::int16_t& monthLength) {
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (month == 2 && leap) ++monthLength;
}

void NormaliseShownMonth(std::uint16_t& shownMonth, std::uint16_t& shownYear) {
  if (shownMonth > 12) {
    shownMonth = 1;
    ++shownYear;
  }
  if (shownMonth < 1) {
    shownMonth = 12;
    --shownYear;
  }
}

}  // namespace temporia
