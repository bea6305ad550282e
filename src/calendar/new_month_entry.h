// ENTER on the calendar: the user types a month of the shown year in two characters while the
// clock keeps running.
#pragma once

#include <cstdint>

#include "program/program.h"

namespace temporia {

// The month typed, or currentMonth for anything that is not a month from 1 to 12.
std::uint16_t EnterNewMonth(Program& program, std::uint16_t currentMonth, int fg, int bg);

}  // namespace temporia
