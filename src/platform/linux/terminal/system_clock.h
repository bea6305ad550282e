// The host's local date and time of day, and delays that show the page before they wait.
#pragma once

#include "platform/clock.h"

namespace temporia {

class Terminal;

class SystemClock final : public Clock {
 public:
  explicit SystemClock(Terminal& terminal) : terminal_(terminal) {}

  CalendarDate Date() override;
  TimeOfDay Time() override;
  void Delay(unsigned milliseconds) override;

 private:
  Terminal& terminal_;
};

}  // namespace temporia
