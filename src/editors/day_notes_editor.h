// The day-notes editor: the five note lines of one day (lines 2-6 of its DayCell), edited in a
// box beside the day's title row, where the Notepad's PreviewBox stands. It changes the
// MonthRecord in memory only; the Notepad writes the record when it is left.
#pragma once

#include "console/box.h"
#include "program/program.h"

namespace temporia {

inline constexpr int FirstNoteLine = 2, LastNoteLine = 6;

// Where the box of a day's notes stands for the Notepad's cursor row: columns 58-78, note lines
// 2-6 inside it around that row.
constexpr Box DayNotesBox(int row) {
  constexpr int Left = 58, Right = 78;
  return Box::AroundRow(Left, Right, row, LastNoteLine - FirstNoteLine + 1);
}

// The box for the row, "Day: " and the day on its top line, an arrow on its left edge pointing
// at the title row, note lines 2-6 inside.
void DrawDayNotesBox(Program& program, int day, int row, int fg, int bg);

// Edits lines 2-6 of the day until ESC, with the box placed for the Notepad's cursor row. Every
// change key sets recordChanged, which is never cleared here. Ins toggles the program's
// InsertMode. The box and the editor's MessagePanel stay on the screen.
void EditDayNotes(Program& program, int day, int row, int fg, int bg, bool& recordChanged);

}  // namespace temporia
