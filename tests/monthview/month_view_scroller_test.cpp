/*
 * Drives ScrollMonthView with scripted keys over a generated table and compares the resulting
 * screen with the part of the table that should be visible. The fixture first fills the screen
 * with other text and colours, so a cell the view fails to draw is noticed. A test queues its keys
 * before it calls Scroll, which adds the closing Escape and runs the view to its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "help/help_files.h"
#include "monthview/month_view.h"
#include "platform/keys.h"
#include "support/case_name.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

using namespace std::literals;

// Five weeks, as a 30-day month from a Friday has: with its last top line of 25 the view runs
// past the table into empty lines.
constexpr int BuiltLines = 41;
// The view shows 79 columns, so the furthest left column is 134 - 79 + 1 = 56.
constexpr int TableWidth = 134;

// A character for every position of every built line, different enough from one place to the
// next that no two windows onto the table show the same screen.
char TableCharacter(int line, int position) {
  return static_cast<char>('!' + (line * 131 + position * position * 17 + line * position) % 94);
}

MonthViewLines Table() {
  MonthViewLines lines;
  for (int line = 1; line <= BuiltLines; ++line) {
    std::string text;
    for (int position = 1; position <= TableWidth; ++position)
      text += TableCharacter(line, position);
    lines[static_cast<std::size_t>(line - 1)] = text;
  }
  return lines;
}

class MonthViewScrollerTest : public ProgramTest {
 protected:
  void SetUp() override {
    // Whatever was on the screen before must not show through.
    console.SetForeground(14);
    console.SetBackground(2);
    for (int row = 1; row < ScreenRows; ++row) console.Write(std::string(ScreenColumns, '#'));
    console.SetForeground(program.configuration.PanelFg);
    console.SetBackground(program.configuration.PanelBg);
    WriteHelpFile("View Cal\r\nArrows move the view.\r\n*\r\n");
  }

  void Scroll(int lastTopLine) {
    // Escape goes in behind the keys already queued and ends the view; without it the script would
    // run out while the view waits for a key.
    machine.keyboard.Type("\x1b");
    ScrollMonthView(program, lines, lastTopLine);
  }

  // Cell (c, r) shows position LeftColumn + c - 1 of line TopLine + r - 1, in the panel colours;
  // column 80, row 25 and the lines past the table are blank.
  void ExpectWindowAt(int topLine, int leftColumn) {
    for (int row = 1; row <= ScreenRows; ++row) {
      std::string expected(ScreenColumns, ' ');
      const int line = topLine + row - 1;
      for (int column = 1; row < ScreenRows && column < ScreenColumns; ++column) {
        const int position = leftColumn + column - 1;
        if (line <= BuiltLines && position <= TableWidth)
          expected[static_cast<std::size_t>(column - 1)] = TableCharacter(line, position);
      }
      ASSERT_EQ(RowText(machine.screen.Page(), row), expected) << "row " << row;
      for (int column = 1; column <= ScreenColumns; ++column)
        ASSERT_EQ(Attribute(column, row), Colours(15, 4)) << column << "," << row;
    }
  }

  // Each test gets its own table, so one may overwrite a line without affecting the others.
  MonthViewLines lines = Table();
};

struct ScrollCase {
  const char* name;
  std::vector<std::uint8_t> scanCodes;
  int lastTopLine;
  int topLine, leftColumn;
  // Typed after the scan codes and before the Escape; in the help case the "x" leaves help, so the
  // Escape still reaches the view.
  std::string_view typed = {};
};

class ScrollPositions : public MonthViewScrollerTest,
                        public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollPositions, KeysMoveTheWindowAndStopAtTheEnds) {
  for (const std::uint8_t scanCode : GetParam().scanCodes) machine.keyboard.Press(scanCode);
  machine.keyboard.Type(GetParam().typed);
  Scroll(GetParam().lastTopLine);
  ExpectWindowAt(GetParam().topLine, GetParam().leftColumn);
}

std::vector<std::uint8_t> Times(int count, std::uint8_t scanCode) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(count), scanCode);
}

// An arrow moves the window by five: three Downs give 1 + 3 * 5 = 16, and a fourth would give 21
// but stops at 18. Eleven Rights land exactly on 56. PgUp and PgDn change only the top line, Home
// and End only the left column. The letters in the last case have the same codes as the second
// bytes of the cursor keys, but without the leading zero they are plain characters.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScrollPositions,
    ::testing::Values(
        ScrollCase{"StartsAtTheTopLeft", {}, 18, 1, 1},
        ScrollCase{"RightElevenTimesReachesTheRightEdge", Times(11, ScanRight), 18, 1, 56},
        ScrollCase{"RightStopsAtTheRightEdge", Times(13, ScanRight), 18, 1, 56},
        ScrollCase{"LeftFromTheRightEdge", {ScanEnd, ScanLeft}, 18, 1, 51},
        ScrollCase{"HomeGoesBackToTheLeftEdge", {ScanEnd, ScanHome}, 18, 1, 1},
        ScrollCase{"LeftAndUpAtTheTopLeftChangeNothing", {ScanLeft, ScanUp}, 18, 1, 1},
        ScrollCase{"DownThreeTimes", Times(3, ScanDown), 18, 16, 1},
        ScrollCase{"DownStopsAtTheLastTopLine", Times(4, ScanDown), 18, 18, 1},
        ScrollCase{"PgDnJumpsToTheLastTopLine", {ScanPgDn}, 18, 18, 1},
        ScrollCase{"UpFromTheLastTopLine", {ScanPgDn, ScanUp}, 18, 13, 1},
        ScrollCase{"PgUpJumpsToTheTop", {ScanPgDn, ScanRight, ScanPgUp}, 18, 1, 6},
        ScrollCase{"SixWeeksScrollFurther", Times(6, ScanDown), 25, 25, 1},
        ScrollCase{"PastTheBuiltLinesRowsAreBlank", {ScanPgDn, ScanEnd}, 25, 25, 56},
        ScrollCase{"OtherExtendedKeysOnlyRedraw", {ScanF2, ScanIns, ScanF10}, 18, 1, 1},
        ScrollCase{
            "HelpReturnsToTheSamePlaceInTheViewsColours", {ScanRight, ScanF1}, 18, 1, 6, "x"},
        ScrollCase{"CharactersWithCursorCodesDoNotMove", {}, 18, 1, 1, "HPKMGOIQ"}),
    CaseName());

TEST_F(MonthViewScrollerTest, KeysTypedWhileTheViewIsDrawnAreThrownAway) {
  machine.keyboard.TypeAhead("\0P\x1b"sv);  // waiting before the first draw
  machine.keyboard.Press(ScanRight);
  machine.keyboard.TypeAhead("\0M\0M\0P\x1b"sv);  // arrived while the view was redrawn
  Scroll(18);
  ExpectWindowAt(1, 6);
}

TEST_F(MonthViewScrollerTest, ControlCodesInANoteShowAsTheirGlyphs) {
  // Five codes replace five characters, so the rest of the line keeps its positions.
  const std::string noteLine = "\a\b\r\n\x1b" + std::string(lines[0].View().substr(5));
  lines[0] = noteLine;
  // Down and Up take the line off the screen and bring it back, so it is drawn again after
  // scrolling.
  machine.keyboard.Press(ScanDown);
  machine.keyboard.Press(ScanUp);
  Scroll(18);
  EXPECT_EQ(Text(1, 1, 80), noteLine.substr(0, 79) + " ");
  // An intact second row shows that the carriage return and line feed were drawn and did not move
  // the cursor.
  EXPECT_EQ(Text(1, 2, 79), Table()[1].View().substr(0, 79));
  EXPECT_EQ(Text(1, 25, 80), std::string(80, ' '));
  EXPECT_EQ(machine.screen.bells, 0);
}

TEST_F(MonthViewScrollerTest, F1ShowsTheViewsOwnHelpTopic) {
  // Another topic comes first, so showing the top of the help file would not pass.
  WriteHelpFile("Calendar\r\nnot this one\r\n*\r\nView Cal\r\nArrows move the view.\r\n*\r\n");
  program.configuration.HelpFg = 0, program.configuration.HelpBg = 7;
  machine.keyboard.Press(ScanRight);
  machine.keyboard.Press(ScanF1);
  // Called directly because Scroll would queue an Escape; here the script must end while help
  // waits for a key, which leaves the help text on the screen for the checks below.
  EXPECT_THROW(ScrollMonthView(program, lines, 18), ScriptRanDry);  // waits in help
  EXPECT_EQ(Text(4, 2, 22), "   Help File: View Cal");
  EXPECT_EQ(Text(4, 3, 21), "Arrows move the view.");
  EXPECT_EQ(Attribute(4, 3), Colours(0, 7));
}

}  // namespace
}  // namespace temporia::testing
