#include <string>
#include <string_view>

#include "calendar/calendar_math.h"
#include "console/padding.h"
#include "console/primitives.h"
#include "monthview/month_view.h"

namespace temporia {

namespace {

constexpr char LowerHalf = '\xDC', FullBlock = '\xDB', LeftHalf = '\xDD', RightHalf = '\xDE';
constexpr char UpperHalf = '\xDF', Bar = '\xB3', Rule = '\xC4', Cross = '\xC5';

constexpr std::size_t CellWidth = NoteWidth;  // a day's lines as they are stored
constexpr std::size_t GridWidth = 1 + DaysPerWeek * (CellWidth + 1);  // 134
constexpr std::size_t HeaderSideBlanks = 59;
constexpr std::size_t YearWidth = 4;

constexpr PanelLines BuildingMessage = {"", "  Building View", "", "", ""};

// The blanks before each weekday's name in its heading cell, 0 = Sunday.
constexpr std::array<std::size_t, DaysPerWeek> WeekdayIndents = {5, 5, 4, 4, 4, 5, 4};

struct MonthView {
  MonthViewLines Lines{};
  int NextViewLine = 1;
};

void AppendViewLine(MonthView& view, std::string_view text) {
  view.Lines[static_cast<std::size_t>(view.NextViewLine - 1)] = text;
  ++view.NextViewLine;
}

// A left end, seven cells each closed by a junction, the last by the right end.
std::string GridLine(char left, const std::array<std::string, DaysPerWeek>& cells, char junction,
                     char right) {
  std::string line(1, left);
  for (int weekday = 0; weekday < DaysPerWeek; ++weekday) {
    line += cells[static_cast<std::size_t>(weekday)];
    line += weekday < DaysPerWeek - 1 ? junction : right;
  }
  return line;
}

std::array<std::string, DaysPerWeek> SameCells(std::string_view cell) {
  std::array<std::string, DaysPerWeek> cells;
  cells.fill(std::string(cell));
  return cells;
}

// The year as the calendar shows it. A year wider than four places takes its room from the blanks
// after it, so the frame still closes in the table's last column.
std::string MonthTitleLine(int month, std::uint16_t year) {
  const std::string yearText =
      Padded(std::to_string(static_cast<std::int16_t>(year)), YearWidth, Side::Left);
  const std::size_t trailingBlanks = HeaderSideBlanks + YearWidth - yearText.size();
  return FullBlock + std::string(HeaderSideBlanks, ' ') + std::string(MonthNames[month]) + " " +
         yearText + std::string(trailingBlanks, ' ') + FullBlock;
}

std::array<std::string, DaysPerWeek> WeekdayNameCells() {
  std::array<std::string, DaysPerWeek> cells;
  for (std::size_t weekday = 0; weekday < cells.size(); ++weekday) {
    cells[weekday] = Padded(
        std::string(WeekdayIndents[weekday], ' ') + std::string(WeekdayNames[weekday]), CellWidth);
  }
  return cells;
}

void AppendViewHeader(MonthView& view, int month, std::uint16_t year) {
  AppendViewLine(view, std::string(MonthViewLineWidth, LowerHalf));
  AppendViewLine(view, MonthTitleLine(month, year));
  AppendViewLine(view, FullBlock + std::string(GridWidth - 2, LowerHalf) + FullBlock);
  AppendViewLine(view,
                 GridLine(FullBlock, SameCells(std::string(CellWidth, ' ')), FullBlock, FullBlock));
  AppendViewLine(view, GridLine(FullBlock, WeekdayNameCells(), FullBlock, FullBlock));
  AppendViewLine(view, GridLine(FullBlock, SameCells(std::string(CellWidth, LowerHalf)), FullBlock,
                                FullBlock));
}

// Line 1 of a day cell is its number and the start of its title; lines 2 to 6 are its notes.
std::string DayCellLine(const MonthRecord& record, int day, int line) {
  const std::string_view text = record.Line(day, line).View();
  if (line != TitleLine) return Padded(text.substr(0, CellWidth), CellWidth);
  return Padded(std::to_string(day), 2, Side::Left) + "   " +
         Padded(text.substr(0, TitleWidth), TitleWidth);
}

// firstDay is the day in the week's Sunday cell: below 1 in the first week, where the cells before
// day 1 stay empty, as do those after monthLength in the last.
std::string WeekLine(const MonthRecord& record, int firstDay, int monthLength, int line) {
  std::array<std::string, DaysPerWeek> cells = SameCells(std::string(CellWidth, ' '));
  for (int weekday = 0; weekday < DaysPerWeek; ++weekday) {
    const int day = firstDay + weekday;
    if (day >= 1 && day <= monthLength)
      cells[static_cast<std::size_t>(weekday)] = DayCellLine(record, day, line);
  }
  return GridLine(LeftHalf, cells, Bar, RightHalf);
}

std::string WeekSeparator() {
  return GridLine(LeftHalf, SameCells(std::string(CellWidth, Rule)), Cross, RightHalf);
}

void AppendWeeks(MonthView& view, const MonthRecord& record, int firstWeekday, int monthLength) {
  for (int firstDay = 1 - firstWeekday;; firstDay += DaysPerWeek) {
    for (int line = 1; line <= LinesPerDay; ++line)
      AppendViewLine(view, WeekLine(record, firstDay, monthLength, line));
    const int lastDay = firstDay + DaysPerWeek - 1;
    if (lastDay >= monthLength) {
      AppendViewLine(view, std::string(GridWidth, UpperHalf));
      return;
    }
    AppendViewLine(view, WeekSeparator());
  }
}

}  // namespace

MonthViewLines LayOutMonthView(const MonthRecord& record, int month, std::uint16_t year,
                               int firstWeekday, int monthLength) {
  MonthView view;
  AppendViewHeader(view, month, year);
  AppendWeeks(view, record, firstWeekday, monthLength);
  return view.Lines;
}

int LastTopLine(int firstWeekday, int monthLength) {
  return firstWeekday >= 5 && monthLength >= 30 ? 25 : 18;
}

void BuildMonthView(Program& program, int month, std::uint16_t year, int firstWeekday,
                    int monthLength) {
  Console& console = program.console;
  console.Snapshot('S', 4);
  // These colours stay current: they are the colours of the view.
  ShowMessagePanel(console, BuildingMessage, program.configuration.PanelFg,
                   program.configuration.PanelBg);
  RisingSweep(console);
  const MonthViewLines lines =
      LayOutMonthView(program.Record, month, year, firstWeekday, monthLength);
  ScrollMonthView(program, lines, LastTopLine(firstWeekday, monthLength));
  FallingSweep(console);
  console.Snapshot('R', 4);
}

}  // namespace temporia
