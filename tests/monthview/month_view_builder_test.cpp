#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_math.h"
#include "console/keys.h"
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
  record.Line(3, 1) = std::string(18, ' ');
  record.Line(14, 1) = "Valentine's dinner";
  record.Line(28, 4) = "exactly eighteen!!";
  return record;
}

TEST(MonthViewLayout, FourWeekFebruaryFromASundayCharacterForCharacter) {
  const MonthViewLines lines = LayOutMonthView(SampleRecord(), 2, 2026, 0, 28);
  EXPECT_EQ(BuiltLineCount(lines), 34);
  for (int line = 35; line <= MonthViewLineCount; ++line)
    EXPECT_TRUE(lines[static_cast<std::size_t>(line - 1)].Empty()) << "line " << line;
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
  constexpr WeekCase cases[] = {
      {0, 28, 34, 18}, {0, 31, 41, 18}, {4, 31, 41, 18}, {6, 29, 41, 18}, {5, 30, 41, 25},
      {5, 31, 48, 25}, {6, 30, 48, 25}, {6, 31, 48, 25}, {3, 28, 41, 18},
  };
  for (const auto& [firstWeekday, monthLength, builtLines, lastTopLine] : cases) {
    SCOPED_TRACE(::testing::Message() << firstWeekday << " " << monthLength);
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
  for (const auto& [year, title] :
       {YearCase{2026, " January  2026"}, YearCase{7, " January     7"},
        YearCase{65535, " January    -1"}, YearCase{40000, " January  -25536"}}) {
    const std::string line(LayOutMonthView({}, 1, year, 4, 31)[1].View());
    EXPECT_EQ(line.size(), 134u);
    EXPECT_EQ(line.substr(60, title.size()), title);
    EXPECT_EQ(line.find_first_not_of(' ', 60 + title.size()), 133u);
    EXPECT_EQ(line.back(), '\xDB');
  }
}

// The view over a screen of its caller's: the page is kept at the first tone, when the opening
// sweep sounds over the message, and at every key read, when the view is showing.
class BuildMonthViewTest : public ProgramTest {
 protected:
  struct PageAtFirstTone : Speaker {
    explicit PageAtFirstTone(FakeMachine& m) : machine(m) {}
    void StartTone(unsigned hz) override {
      if (machine.speaker.tones.empty()) page = machine.screen.Page();
      machine.speaker.StartTone(hz);
    }
    void StopTone() override { machine.speaker.StopTone(); }
    FakeMachine& machine;
    VideoPage page{};
  };
  struct PageAtKeys : Keyboard {
    explicit PageAtKeys(FakeMachine& m) : machine(m) {}
    bool KeyPressed() override { return machine.keyboard.KeyPressed(); }
    std::uint8_t ReadKey() override {
      pages.push_back(machine.screen.Page());
      return machine.keyboard.ReadKey();
    }
    FakeMachine& machine;
    std::vector<VideoPage> pages;
  };

  void SetUp() override {
    for (int row = 1; row <= ScreenRows; ++row) {
      viewer.console.SetForeground(row % 16);
      viewer.console.SetBackground(row % 8);
      viewer.console.GotoXY(1, row);
      viewer.console.Write(std::string(row < ScreenRows ? 80 : 79, static_cast<char>('@' + row)));
    }
    viewer.console.GotoXY(7, 12);
    viewer.PanelFg = 14, viewer.PanelBg = 1;
  }

  void View(int month, std::uint16_t year) {
    std::int16_t firstWeekday = 0, monthLength = 0;
    GetMonthInfo(month, year, firstWeekday, monthLength);
    AdjustLeapFebruary(month, year, monthLength);
    BuildMonthView(viewer, month, year, firstWeekday, monthLength);
  }
  std::string ViewText(std::size_t keyRead, int column, int row, int length) {
    return TextAt(keys.pages.at(keyRead), column, row, length);
  }

  PageAtFirstTone speaker{machine};
  PageAtKeys keys{machine};
  Platform spied{machine.screen, keys, speaker, machine.clock, machine.printer, machine.files};
  Program viewer{spied};
};

TEST_F(BuildMonthViewTest, LeavingGivesBackTheScreenItWasOpenedOn) {
  const VideoPage before = machine.screen.Page();
  machine.keyboard.Press(ScanRight);
  machine.keyboard.Press(ScanPgDn);
  machine.keyboard.Type("\x1b");
  View(8, 2026);
  EXPECT_EQ(TextAt(speaker.page, 2, 20, 32), std::string(32, ' '));
  EXPECT_EQ(TextAt(speaker.page, 2, 21, 32), "   Building View" + std::string(16, ' '));
  EXPECT_EQ(AttributeAt(speaker.page, 3, 21), Colours(14, 1));
  EXPECT_EQ(TextAt(speaker.page, 1, 19, 80), std::string(80, 'S'));
  EXPECT_EQ(machine.screen.Page(), before);
  EXPECT_FALSE(viewer.console.Slots().Holds(4));
  EXPECT_EQ(machine.speaker.Frequencies(),
            (std::vector<unsigned>{1100, 1210, 1331, 1464, 1610, 1771, 1948, 2142, 1800, 1620, 1458,
                                   1313, 1182, 1064, 958}));
  EXPECT_EQ(viewer.console.Attribute(), Colours(14, 1));
}

TEST_F(BuildMonthViewTest, ShowsTheMonthRecordAsItStandsInMemory) {
  viewer.Record.Line(9, 1) = "Board meeting";
  viewer.Record.Line(9, 3) = "room 4.12";
  machine.keyboard.Press(ScanDown);
  machine.keyboard.Type("\x1b");
  View(12, 2026);                    // day 9 is the Wednesday of the second week
  ASSERT_EQ(keys.pages.size(), 3u);  // the extended key is two reads
  EXPECT_EQ(ViewText(0, 1, 2, 79).substr(60, 14), "December  2026");
  EXPECT_EQ(ViewText(0, 58, 14, 20), "\xB3 9   Board meeting\xB3");
  EXPECT_EQ(ViewText(0, 59, 16, 18), "room 4.12         ");
  EXPECT_EQ(AttributeAt(keys.pages[0], 59, 16), Colours(14, 1));
  EXPECT_EQ(ViewText(2, 59, 11, 18), "room 4.12         ");  // five lines further down
}

}  // namespace
}  // namespace temporia::testing
