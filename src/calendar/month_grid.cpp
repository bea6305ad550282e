/*
 * Paints the framed month grid, fills it with the shown month and keeps the clock line current,
 * through the Console held by Program. DrawMonth writes only the title, the header and the cells
 * that hold a day, so the frame has to be redrawn before another month or old numbers stay in the
 * unused cells. First weekday and length come from Program and must already match the shown month.
 */
#include "calendar/month_grid.h"

#include <array>
#include <cstdio>
#include <string>

#include "calendar/calendar_math.h"
#include "console/padding.h"
#include "console/primitives.h"

namespace temporia {

namespace {

// A cell takes three columns and a divider, so cells start at 5, 9 and so on to 29, with the right
// edge in column 32.
constexpr int GridLeft = 4, GridTop = 5, FirstWeekRow = 8, LastCellColumn = 32;

// Each frame line is a left end, then seven cells of three fill characters, each closed by a
// junction (the right end after the seventh).
struct GridLineStyle {
  char left, fill, junction, right;
};
constexpr GridLineStyle TopEdge{'\xDA', '\xC4', '\xC4', '\xBF'};
constexpr GridLineStyle HeaderRow{'\xB3', ' ', ' ', '\xB3'};
// The header row has blank junctions, so the dividers begin at this rule, with tees that open
// downwards.
constexpr GridLineStyle HeaderRule{'\xC3', '\xC4', '\xC2', '\xB4'};
constexpr GridLineStyle WeekRow{'\xB3', ' ', '\xB3', '\xB3'};
constexpr GridLineStyle WeekRule{'\xC3', '\xC4', '\xC5', '\xB4'};
constexpr GridLineStyle BottomEdge{'\xC0', '\xC4', '\xC1', '\xD9'};

// Rows 5 to 19.
constexpr std::array<GridLineStyle, 15> GridFrame = {
    TopEdge,  HeaderRow, HeaderRule, WeekRow, WeekRule, WeekRow, WeekRule,  WeekRow,
    WeekRule, WeekRow,   WeekRule,   WeekRow, WeekRule, WeekRow, BottomEdge};

std::string GridLine(const GridLineStyle& style) {
  std::string line(1, style.left);
  for (int cell = 0; cell < 7; ++cell) {
    line.append(3, style.fill);
    line += cell < 6 ? style.junction : style.right;
  }
  return line;
}

// A hex escape takes in the hex digits after it, so a caption starting with A to F cannot directly
// follow \xB3 in one literal.
constexpr PanelLines CalendarLegend = {
    "Month  : \x1B\x1A    \xB3Year     : \x18\x19",
    "Help   : F1    \xB3View Cal : F6",
    "Notepad: F2    \xB3Prog Info: F10",
    "Print  : F3    \xB3New Month: <\xC4\xD9",
    "Sound  : F5    \xB3Quit     : ESC",
};

std::string Formatted(const char* format, auto... values) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), format, values...);
  return text.data();
}

std::string MonthTitle(const Program& program) {
  // The year is shown signed, as FirstWeekdayOf counts it: 40000 appears as -25536.
  return " " + std::string(MonthNames[program.ShownMonth]) + "     " +
         std::to_string(static_cast<std::int16_t>(program.ShownYear)) + " ";
}

bool IsToday(const Program& program, int day) {
  return program.ShownMonth == program.TodayMonth && day == program.TodayDay &&
         program.ShownYear == program.TodayYear;
}

}  // namespace

void DrawMonthGridFrame(Console& console, int fg, int bg) {
  console.SetForeground(fg);
  console.SetBackground(bg);
  for (std::size_t i = 0; i < GridFrame.size(); ++i) {
    console.GotoXY(GridLeft, GridTop + static_cast<int>(i));
    console.Write(GridLine(GridFrame[i]));
  }
}

void DrawMonth(Program& program) {
  Console& console = program.console;
  int row = FirstWeekRow;
  int column = 5 + 4 * program.FirstWeekday;
  console.SetForeground(program.configuration.PanelFg);
  console.SetBackground(program.configuration.PanelBg);
  console.GotoXY(8, 5);
  console.WriteLine(MonthTitle(program));
  console.GotoXY(5, 6);
  console.Write(" S   M   T   W   T   F   S ");
  for (int day = 1; day <= program.MonthLength; ++day) {
    // With FirstWeekday 6, day 1 lands in column 29; day 2 would start at 33, so it goes to column
    // 5, two rows down past the rule. A 31-day month then ends in row 18, the last week row.
    if (column > LastCellColumn) {
      column = 5;
      row += 2;
    }
    console.GotoXY(column, row);
    if (IsToday(program, day)) {
      console.SetForeground(program.TodayFg);
      console.SetBackground(program.TodayBg);
    }
    console.Write(Formatted("%3d", day));
    console.SetForeground(program.configuration.PanelFg);
    console.SetBackground(program.configuration.PanelBg);
    column += 4;
    console.Tone(4500, 20);
  }
  ShowMessagePanel(console, CalendarLegend, program.configuration.PanelFg,
                   program.configuration.PanelBg);
}

void RefreshClockLine(Program& program) {
  const TimeOfDay time = program.platform.clock.Time();
  const bool pm = time.hour >= 12;
  const int hour = time.hour > 12 ? time.hour - 12 : time.hour;
  // Returning before GotoXY leaves the cursor alone on passes where the second is unchanged.
  if (time.second == program.LastClockSecond) return;
  program.LastClockSecond = time.second;
  const CalendarDate date = program.platform.clock.Date();
  Console& console = program.console;
  console.GotoXY(17, 1);
  console.Write(Formatted("%9s %9s %2d, %4d  %02d:%02d:%02d %s", WeekdayNames[date.weekday].data(),
                          Trimmed(MonthNames[date.month], Side::Both).c_str(), date.day, date.year,
                          hour, time.minute, time.second, pm ? "PM" : "AM"));
}

}  // namespace temporia
