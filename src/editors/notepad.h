// The Notepad: the titles of the shown month's days on two pages (days 1-15 and 16 to the month's
// end), with the PreviewBox of the day under the cursor beside them and the day-notes editor one
// key away. It edits the MonthRecord in memory and writes it back to the note file when it is left
// after a change, or when the program is made to end while the change is still unsaved.
#pragma once

#include <cstdint>

#include "console/primitives.h"
#include "program/program.h"

namespace temporia {

// The legend the calendar shows when it opens the Notepad.
inline constexpr PanelLines NotepadLegend = {
    "Switch Page :PgUp/PgDn",
    "\x1B \x1A on line :Home/End",
    "Move Cursor :\x1B\x18\x19\x1A\xB3"
    "Del EOL:^End",
    "Save & Exit :ESC \xB3"
    "DayNotes: F2",
    "Preview     :F6  \xB3"
    "Help: F1",
};

// The DayTitleList of page 1 or 2 in fg on bg; gives the row of the page's last day.
int DrawDayTitleList(Program& program, int page, int fg, int bg);

// Runs the Notepad on the MonthRecord until ESC, starting on page 1 as the caller has drawn it.
// The screen areas it drew stay for the caller to restore.
void RunNotepad(Program& program, int pageLastRow, std::int16_t monthRecordNumber, int fg, int bg);

}  // namespace temporia
