/*
 * Checks the text lines of the month view against tables drawn as the screen shows them, and the
 * line at which scrolling ends. LayOutMonthView turns a record, a month and year, a first weekday
 * (0 is Sunday) and a month length into lines in code page 437, and Drawn turns those into UTF-8
 * for comparison. A built line has 134 characters: seven cells of 18 and eight borders. Six
 * heading lines come first, then seven lines a week, six for text and one for the rule or the
 * closing border.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "monthview/month_view.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

// The view's drawing characters as they look, so that the expected tables below read as the
// screen does.
struct Glyph {
  char code;
  std::string_view shown;
};
constexpr std::array<Glyph, 8> DrawingGlyphs = {{{'\xDC', "▄"},
                                                 {'\xDB', "█"},
                                                 {'\xDD', "▌"},
                                                 {'\xDE', "▐"},
                                                 {'\xDF', "▀"},
                                                 {'\xB3', "│"},
                                                 {'\xC4', "─"},
                                                 {'\xC5', "┼"}}};

// Swaps each drawing code for its glyph and passes other characters through unchanged, so a code
// missing from the table turns up as a raw byte in the failure text.
std::string Drawn(std::string_view line) {
  std::string shown;
  for (const char c : line) {
    const auto glyph = std::find_if(DrawingGlyphs.begin(), DrawingGlyphs.end(),
                                    [c](const Glyph& g) { return g.code == c; });
    if (glyph == DrawingGlyphs.end())
      shown += c;
    else
      shown += glyph->shown;
  }
  return shown;
}

// Line first to line last, one per text line.
std::string Drawn(const MonthViewLines& lines, int first, int last) {
  std::string shown;
  for (int line = first; line <= last; ++line)
    shown += Drawn(lines[static_cast<std::size_t>(line - 1)].View()) + "\n";
  return shown;
}

// Counts the run of filled lines from the top and stops at the first empty one, so lines filled
// after a gap would go unnoticed here.
int BuiltLineCount(const MonthViewLines& lines) {
  int count = 0;
  while (count < MonthViewLineCount && !lines[static_cast<std::size_t>(count)].Empty()) ++count;
  return count;
}

// A few days with notes: a short title, an all-blank one, one longer than a cell shows, and a
// note line of the full 18 characters.
MonthRecord SampleRecord() {
  MonthRecord record;
  record.Line(1, 1) = "Dentist 9:30";
  record.Line(1, 2) = "Dr. Brandt";
  record.Line(1, 6) = "bring the X-rays";
  // Eighteen blanks must look just like a day without a title.
  record.Line(3, 1) = std::string(18, ' ');
  // A cell's first line holds the day number in two places, three blanks and 13 characters of
  // title, 18 in all, so of "Valentine's dinner" the view shows "Valentine's d". The other lines
  // have the full 18 for text, which "exactly eighteen!!" fills up to the border.
  record.Line(14, 1) = "Valentine's dinner";
  record.Line(28, 4) = "exactly eighteen!!";
  return record;
}

TEST(MonthViewLayout, FourWeekFebruaryFromASundayCharacterForCharacter) {
  const MonthViewLines lines = LayOutMonthView(SampleRecord(), 2, 2026, 0, 28);
  EXPECT_EQ(BuiltLineCount(lines), 34);
  // BuiltLineCount can't see past the first empty line, so the rest are checked one by one.
  for (int line = 35; line <= MonthViewLineCount; ++line)
    EXPECT_TRUE(lines[static_cast<std::size_t>(line - 1)].Empty()) << "line " << line;
  // The raw string begins with the line break after its opening bracket, and the extra one in
  // front of Drawn matches it.
  EXPECT_EQ("\n" + Drawn(lines, 1, 34), R"view(
▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄
█                                                           February  2026                                                           █
█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█
█                  █                  █                  █                  █                  █                  █                  █
█     Sunday       █     Monday       █    Tuesday       █    Wednesday     █    Thursday      █     Friday       █    Saturday      █
█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█
▌ 1   Dentist 9:30 │ 2                │ 3                │ 4                │ 5                │ 6                │ 7                ▐
▌Dr. Brandt        │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌bring the X-rays  │                  │                  │                  │                  │                  │                  ▐
▌──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────▐
▌ 8                │ 9                │10                │11                │12                │13                │14   Valentine's d▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────▐
▌15                │16                │17                │18                │19                │20                │21                ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────▐
▌22                │23                │24                │25                │26                │27                │28                ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │exactly eighteen!!▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
)view");
}

TEST(MonthViewLayout, MonthFromASaturdayOpensWithSixEmptyCells) {
  const MonthViewLines lines = LayOutMonthView(SampleRecord(), 8, 2026, 6, 31);
  // Both ends are compared: the first week with the line below its rule, and the sixth week from
  // the rule above it to the border.
  EXPECT_EQ("\n" + Drawn(lines, 7, 14) + Drawn(lines, 41, 48), R"view(
▌                  │                  │                  │                  │                  │                  │ 1   Dentist 9:30 ▐
▌                  │                  │                  │                  │                  │                  │Dr. Brandt        ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │bring the X-rays  ▐
▌──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────▐
▌ 2                │ 3                │ 4                │ 5                │ 6                │ 7                │ 8                ▐
▌──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────┼──────────────────▐
▌30                │31                │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▌                  │                  │                  │                  │                  │                  │                  ▐
▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
)view");
}

struct WeekCase {
  int firstWeekday, monthLength;
  int builtLines, lastTopLine;
};

TEST(MonthViewLayout, WeeksTheMonthTouchesAndHowFarTheViewScrolls) {
  // The weeks touched are (firstWeekday + monthLength) / 7 rounded up, and the lines are 6 plus 7
  // a week: 4 + 31 = 35 gives five weeks and 41 lines, 5 + 31 = 36 gives six and 48.
  constexpr WeekCase cases[] = {
      {0, 28, 34, 18}, {0, 31, 41, 18}, {4, 31, 41, 18}, {6, 29, 41, 18}, {5, 30, 41, 25},
      {5, 31, 48, 25}, {6, 30, 48, 25}, {6, 31, 48, 25}, {3, 28, 41, 18},
  };
  for (const auto& [firstWeekday, monthLength, builtLines, lastTopLine] : cases) {
    SCOPED_TRACE(::testing::Message() << firstWeekday << " " << monthLength);
    // Weekday and length are taken from the arguments, so January 2026 can serve for months that
    // begin and end differently.
    const MonthViewLines lines = LayOutMonthView({}, 1, 2026, firstWeekday, monthLength);
    EXPECT_EQ(BuiltLineCount(lines), builtLines);
    EXPECT_EQ(Drawn(lines[static_cast<std::size_t>(builtLines - 1)].View()),
              Drawn(std::string(134, '\xDF')));
    for (int separator = 13; separator < builtLines; separator += 7)
      EXPECT_EQ(lines[static_cast<std::size_t>(separator - 1)].View().substr(0, 2), "\xDD\xC4");
    EXPECT_EQ(LastTopLine(firstWeekday, monthLength), lastTopLine);
  }
}

// The year as the calendar shows it, wrapped years negative, and the frame closed in the last
// column however many places it takes.
TEST(MonthViewLayout, TitleLineYears) {
  struct YearCase {
    std::uint16_t year;
    std::string_view title;
  };
  // The year is shown as a signed 16-bit number, so 65535 comes out as -1 and 40000 as 40000 -
  // 65536 = -25536. It takes at least four places after two blanks; -25536 needs six, and the
  // padding to its right shrinks by two.
  for (const auto& [year, title] :
       {YearCase{2026, " January  2026"}, YearCase{7, " January     7"},
        YearCase{65535, " January    -1"}, YearCase{40000, " January  -25536"}}) {
    const std::string line(LayOutMonthView({}, 1, year, 4, 31)[1].View());
    EXPECT_EQ(line.size(), 134u);
    EXPECT_EQ(line.substr(60, title.size()), title);
    // Nothing but blanks may stand between the title and position 133, the last of the 134.
    EXPECT_EQ(line.find_first_not_of(' ', 60 + title.size()), 133u);
    EXPECT_EQ(line.back(), '\xDB');
  }
}

}  // namespace
}  // namespace temporia::testing
