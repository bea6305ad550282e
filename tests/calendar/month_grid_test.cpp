/*
 * Draws the month grid and the clock line on a simulated machine and compares the characters and
 * colours on its screen with literal values. The grid tests put a month, a year and in one case
 * today's date into the program state, draw, and read the cells back by column and row. The clock
 * tests set or advance the machine's clock and call RefreshClockLine themselves.
 */
#include "calendar/month_grid.h"

#include <gtest/gtest.h>

#include "calendar/calendar_math.h"
#include "support/case_name.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

class MonthGridTest : public ProgramTest {
 protected:
  void Show(std::uint16_t month, std::uint16_t year) {
    program.ShownMonth = month;
    program.ShownYear = year;
    // The length given here is the one AdjustLeapFebruary corrects next, so the two calls cannot
    // change places, and both must precede DrawMonth, which gets its values through the program
    // state.
    GetMonthInfo(month, year, program.FirstWeekday, program.MonthLength);
    AdjustLeapFebruary(month, year, program.MonthLength);
    DrawMonthGridFrame(console, program.configuration.PanelFg, program.configuration.PanelBg);
    DrawMonth(program);
  }
  // Sets state and draws nothing, so it has to run before the Show that is to highlight the day.
  void Today(std::uint16_t month, std::uint16_t day, std::uint16_t year) {
    program.TodayMonth = month, program.TodayDay = day, program.TodayYear = year;
    program.TodayFg = 4, program.TodayBg = 15;
  }
  // The three characters of the cell of a weekday (0 = Sunday) on a week row.
  std::string Cell(int weekday, int row) { return Text(5 + 4 * weekday, row, 3); }
};

// August 2026 begins on a Saturday, so the 1st stands alone on row 8. Week rows are two screen
// rows apart: the Sundays 2, 9, 16, 23 and 30 fall on rows 10 to 18.
TEST_F(MonthGridTest, ThirtyOneDaysFromASaturdayFillSixWeekRows) {
  Show(8, 2026);
  // Eight borders and seven cells of three characters make 29 columns, 4 to 32.
  EXPECT_EQ(Text(4, 8, 29), "\xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3  1\xB3");
  EXPECT_EQ(Cell(0, 10), "  2");
  EXPECT_EQ(Cell(0, 18), " 30");
  EXPECT_EQ(Cell(1, 18), " 31");
  EXPECT_EQ(Cell(2, 18), "   ");
  EXPECT_EQ(Text(4, 19, 29),
            "\xC0\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC1\xC4\xC4\xC4"
            "\xC1\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xD9");
}

TEST_F(MonthGridTest, FebruaryOf28DaysFromASundayLeavesTheLastTwoRowsEmpty) {
  Show(2, 2026);
  EXPECT_EQ(program.MonthLength, 28);
  EXPECT_EQ(Cell(0, 8), "  1");
  EXPECT_EQ(Cell(6, 14), " 28");
  for (int row : {16, 18})
    EXPECT_EQ(Text(4, row, 29), "\xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3");
  // Each day drawn sounds one tone, so the count follows the month's length.
  EXPECT_EQ(machine.speaker.tones.size(), 28u);
  for (const auto& tone : machine.speaker.tones) {
    EXPECT_EQ(tone.hz, 4500u);
    EXPECT_EQ(tone.durationMs, 20);
  }
}

TEST_F(MonthGridTest, TitleHeaderAndLegend) {
  Show(12, 2026);
  EXPECT_EQ(Text(4, 5, 29), "\xDA\xC4\xC4\xC4 December      2026 \xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(Text(4, 6, 29), "\xB3 S   M   T   W   T   F   S \xB3");
  EXPECT_EQ(Text(4, 7, 5), "\xC3\xC4\xC4\xC4\xC2");
  EXPECT_EQ(Text(2, 20, 32), " Month  : \x1B\x1A    \xB3Year     : \x18\x19  ");
  EXPECT_EQ(Text(3, 23, 30), "Print  : F3    \xB3New Month: <\xC4\xD9");
  EXPECT_EQ(Text(3, 24, 30), "Sound  : F5    \xB3Quit     : ESC");
  EXPECT_EQ(Attribute(20, 12), Colours(15, 4));
}

TEST_F(MonthGridTest, NegativeYearsShowWithTheirSign) {
  // The year is an unsigned 16-bit value; 65535 has the bits of -1, and the title reads it as
  // signed.
  Show(1, 65535);
  EXPECT_EQ(Text(8, 5, 18), "  January      -1 ");
}

TEST_F(MonthGridTest, TodayIsHighlightedOnlyInItsOwnMonthAndYear) {
  Today(12, 22, 2026);
  Show(12, 2026);
  EXPECT_EQ(Cell(2, 14), " 22");
  // Background 15 keeps its low three bits, 7, hence 4 on 7. Tuesday's cell begins at 5 + 4 * 2 =
  // 13; column 12 is its border and 17 the start of the next cell.
  for (int column = 13; column <= 15; ++column) EXPECT_EQ(Attribute(column, 14), Colours(4, 7));
  EXPECT_EQ(Attribute(12, 14), Colours(15, 4));
  EXPECT_EQ(Attribute(17, 14), Colours(15, 4));
  // The 22nd falls on row 14 in these months too, so a highlight that ignored the year or the
  // month would show up on the row examined.
  for (auto [month, year] : {std::pair{12, 2025}, {11, 2026}}) {
    Show(month, year);
    for (int column = 5; column <= 31; ++column)
      EXPECT_EQ(Attribute(column, 14), Colours(15, 4)) << month << "/" << year;
  }
}

// The time comes before the date here, while the clock's Set takes the date first.
struct ClockCase {
  const char* name;
  int hour, minute, second;
  int year, month, day;
  const char* expected;
};

class ClockLine : public ProgramTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockLine, ShowsTheDateAndTheTwelveHourTime) {
  const ClockCase& c = GetParam();
  machine.clock.Set(c.year, c.month, c.day, c.hour, c.minute, c.second);
  RefreshClockLine(program);
  EXPECT_EQ(Text(17, 1, 41), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Times, ClockLine,
                         ::testing::Values(ClockCase{"Morning", 4, 12, 9, 2026, 12, 22,
                                                     "  Tuesday  December 22, 2026  04:12:09 AM"},
                                           ClockCase{"Noon", 12, 0, 0, 2026, 9, 2,
                                                     "Wednesday September  2, 2026  12:00:00 PM"},
                                           ClockCase{"MidnightHourStaysZero", 0, 5, 1, 2027, 5, 1,
                                                     " Saturday       May  1, 2027  00:05:01 AM"},
                                           ClockCase{"ThreeDigitYearAfternoon", 13, 5, 9, 991, 1, 1,
                                                     " Saturday   January  1,  991  01:05:09 PM"}),
                         CaseName());

TEST_F(MonthGridTest, ClockDrawsOncePerSecondInTheColoursOfTheCall) {
  console.SetForeground(15);
  console.SetBackground(4);
  RefreshClockLine(program);
  console.SetForeground(0);
  console.SetBackground(7);
  machine.clock.Advance(900);
  RefreshClockLine(program);
  // 900 ms later the second is still the same, so the line keeps the colours of the first call.
  // Another 100 ms completes the second and the line is drawn again in the new ones.
  EXPECT_EQ(Attribute(17, 1), Colours(15, 4));
  machine.clock.Advance(100);
  RefreshClockLine(program);
  EXPECT_EQ(Attribute(17, 1), Colours(0, 7));
  EXPECT_EQ(Text(47, 1, 8), "04:12:10");
}

}  // namespace
}  // namespace temporia::testing
