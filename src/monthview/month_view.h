// The month view: the whole month as one wide table, seven 18-character day columns with each
// day's number, title and five note lines, framed in block and line characters, shown through a
// 79 x 24 window that the cursor keys move over it. It reads the MonthRecord in memory, so from the
// editors it shows the edits made so far, and it changes nothing in the note file. The screen it
// was opened on comes back exactly when the user leaves it with ESC.
#pragma once

#include <array>
#include <cstdint>

#include "console/short_string.h"
#include "files/month_record.h"
#include "program/program.h"

namespace temporia {

inline constexpr int MonthViewLineCount = 66;
inline constexpr int MonthViewLineWidth = 135;
using ViewLine = ShortString<MonthViewLineWidth>;
// Line n at index n - 1. A month of w weeks fills lines 1 to 6 + 7w (34, 41 or 48); the lines
// after the last one built are empty.
using MonthViewLines = std::array<ViewLine, MonthViewLineCount>;

// The table of the month whose day 1 falls on firstWeekday (0 = Sunday), with its titles and notes
// taken from record. month is 1-12, monthLength 28-31.
MonthViewLines LayOutMonthView(const MonthRecord& record, int month, std::uint16_t year,
                               int firstWeekday, int monthLength);
// The largest first line the scroller shows: 25 for the months that may need six weeks, else 18.
int LastTopLine(int firstWeekday, int monthLength);

// Builds the view of program.Record (which the caller has made the month's own), lets the user
// scroll it until ESC and gives back the screen it found, in snapshot slot 4. The colours are left
// at PanelFg on PanelBg; the caller sets its own again.
void BuildMonthView(Program& program, int month, std::uint16_t year, int firstWeekday,
                    int monthLength);

// Shows lines from TopLine 1 to lastTopLine, LeftColumn 1 to 56, in the current colours over the
// whole screen, until ESC; F1 is help on the view. The view is left on the screen for the caller
// to restore.
void ScrollMonthView(Program& program, const MonthViewLines& lines, int lastTopLine);

}  // namespace temporia
