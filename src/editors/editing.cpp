/*
 * Wraps the cursor, shows the insert mode, clicks and formats day numbers, keeping no state of its
 * own between calls.
 */
#include "editors/editing.h"

#include "console/padding.h"

namespace temporia {

namespace {
constexpr int IndicatorColumn = 70, IndicatorRow = 2;
constexpr int ClickHz = 1000, ClickMs = 10;
}  // namespace

void WrapCursor(int& column, int& row, int firstColumn, int lastColumn, int firstRow, int lastRow) {
  // Columns go first because they move the row: a step right from the last cell makes the row
  // lastRow + 1, which the second test turns into firstRow.
  if (column > lastColumn) {
    ++row;
    column = firstColumn;
  } else if (column < firstColumn) {
    column = lastColumn;
    --row;
  }
  if (row > lastRow)
    row = firstRow;
  else if (row < firstRow)
    row = lastRow;
}

void ShowInsertMode(Program& program, int fg, int bg) {
  Console& console = program.console;
  console.SetForeground(program.configuration.MainFg);
  console.SetBackground(program.configuration.MainBg);
  console.GotoXY(IndicatorColumn, IndicatorRow);
  // Both words fill seven cells, so each covers the other.
  console.Write(program.InsertMode ? "Insert " : "Replace");
  SetEditColours(console, fg, bg);
}

void KeyClick(Console& console) {
  console.Tone(ClickHz, ClickMs);
}

std::string DayNumber(int day) {
  return Padded(std::to_string(day), 2, Side::Left);
}

}  // namespace temporia
