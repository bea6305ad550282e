// F3 on the calendar: the shown month printed on LPT1 as one framed calendar page, after the
// printer has said it is ready and the user has chosen bold or normal weight at the print prompt.
// Every control byte comes from the 13 PrinterCodes; with empty codes the page is plain text.
#pragma once

#include <cstdint>

#include "program/program.h"

namespace temporia {

// month 1-12, firstWeekday 0 (Sunday) to 6, monthLength 28-31; the titles and notes are those of
// the MonthRecord in memory. A key pressed while the page prints offers to abort it.
void PrintMonthCalendar(Program& program, std::int16_t month, std::int16_t year,
                        std::int16_t firstWeekday, std::int16_t monthLength);

}  // namespace temporia
