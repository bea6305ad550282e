// The system date and time of day, and fixed delays.
#pragma once

#include <cstdint>

namespace temporia {

struct CalendarDate {
  std::uint16_t Year;
  std::uint8_t Month;    // 1-12
  std::uint8_t Day;      // 1-31
  std::uint8_t Weekday;  // 0 = Sunday ... 6 = Saturday
};

struct TimeOfDay {
  std::uint8_t Hour;  // 0-23
  std::uint8_t Minute;
  std::uint8_t Second;
  std::uint8_t Hundredths;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate Date() = 0;
  virtual TimeOfDay Time() = 0;
  virtual void Delay(unsigned milliseconds) = 0;
};

}  // namespace temporia
