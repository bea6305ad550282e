// The main screen's month: the framed grid with today highlighted and one tick per day drawn, the
// calendar legend in the MessagePanel, and the ticking ClockLine on row 1.
#pragma once

#include "program/program.h"

namespace temporia {

void DrawMonthGridFrame(Console& console, int fg, int bg);
// The shown month's title, weekday header and day numbers in the panel colours, then the legend.
void DrawMonth(Program& program);
// Redraws the ClockLine in the colours current now, only when the second has changed.
void RefreshClockLine(Program& program);

}  // namespace temporia
