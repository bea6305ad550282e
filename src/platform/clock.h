// The system date and time of day, and fixed delays.
#pragma once

#include <cstdint>

namespace temporia {

struct CalendarDate {
  std::uint16_t year;
  std::uint8_t month;    // 1-12
  std::uint8_t day;      // 1-31
  std::uint8_t weekday;  // 0 = Sunday ... 6 = Saturday
};

struct TimeOfDay {
  std::uint8_t hour;  // 0-23
  std::uint8_t minute;
  std::uint8_t second;
  std::uint8_t hundredths;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate Date() = 0;
  virtual TimeOfDay Time() = 0;
  virtual void Delay(unsigned milliseconds) = 0;
};

}  // namespace temporia
