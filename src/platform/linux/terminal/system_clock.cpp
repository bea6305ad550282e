/*
 * Each date or time query reads the real-time clock once and converts it to local time, so its
 * fields belong to one instant; delays go to the terminal's wait.
 */
#include "platform/linux/terminal/system_clock.h"

#include <ctime>

#include "platform/linux/terminal/terminal.h"

namespace temporia {

namespace {

struct LocalTime {
  std::tm fields;
  long hundredths;
};

LocalTime Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  LocalTime local{};
  localtime_r(&now.tv_sec, &local.fields);
  // Division truncates, so 987,654,321 ns gives 98 and the result stays within 0 to 99.
  local.hundredths = now.tv_nsec / 10'000'000;
  return local;
}

}  // namespace

CalendarDate SystemClock::Date() {
  const std::tm fields = Now().fields;
  // The year counts from 1900 and the month from 0: 124 and 0 become 2024 and 1.
  return {static_cast<std::uint16_t>(fields.tm_year + 1900),
          static_cast<std::uint8_t>(fields.tm_mon + 1), static_cast<std::uint8_t>(fields.tm_mday),
          static_cast<std::uint8_t>(fields.tm_wday)};
}

TimeOfDay SystemClock::Time() {
  const LocalTime now = Now();
  return {static_cast<std::uint8_t>(now.fields.tm_hour),
          static_cast<std::uint8_t>(now.fields.tm_min),
          static_cast<std::uint8_t>(now.fields.tm_sec), static_cast<std::uint8_t>(now.hundredths)};
}

void SystemClock::Delay(unsigned milliseconds) {
  terminal_.Wait(milliseconds);
}

}  // namespace temporia
