// The day-notes editor: the five note lines of one day (lines 2-6 of its DayCell), edited in a
// box beside the day's title row, where the Notepad's PreviewBox stands. It changes the
// MonthRecord in memory only; the Notepad writes the record when it is left.
#pragma once

#include "program/program.h"

namespace temporia {

// The box of a day's notes for the Notepad's cursor row: (58, row-3)-(78, row+3), "Day: " and
// the day on its top line, an arrow pointing at the title row, note lines 2-6 inside.
void DrawDayNotesBox(Program& program, int day, int row, int fg, int bg);

// Edits lines 2-6 of the day until ESC, with the box placed for the Notepad's cursor row. Every
// change key sets recordChanged, which is never cleared here. Ins toggles the program's
// InsertMode. The box and the editor's MessagePanel stay on the screen.
void EditDayNotes(Program& program, int day, int row, int fg, int bg, bool& recordChanged);

}  // namespace temporia
