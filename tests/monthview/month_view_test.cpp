/*
 * Runs the month view on a fake machine, first straight over a filled screen, then from the
 * calendar through F6. Keys are queued before the call, as nothing can be typed while it runs, and
 * the queue must end with the ESC that leaves it. The keyboard and speaker wrappers copy the fake
 * screen at each key read and at the first tone, so a test can check pages that are gone once the
 * call returns.
 */
#include "monthview/month_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar_math.h"
#include "platform/keys.h"
#include "shell/shell.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

// The page as the user saw it at every key read, and as it stood when the first tone began.
struct PageAtKeys : Keyboard {
  explicit PageAtKeys(FakeMachine& m) : machine(m) {}
  bool KeyPressed() override { return machine.keyboard.KeyPressed(); }
  std::uint8_t ReadKey() override {
    // The copy comes before the key is taken, so page n is what stood on the screen while read n
    // was still to be answered.
    pages.push_back(machine.screen.Page());
    return machine.keyboard.ReadKey();
  }
  FakeMachine& machine;
  std::vector<VideoPage> pages;
};

struct PageAtFirstTone : Speaker {
  explicit PageAtFirstTone(FakeMachine& m) : machine(m) {}
  void StartTone(unsigned hz) override {
    // The tone list is empty only until the first tone is passed on, so this check must come
    // before the forwarding below.
    if (machine.speaker.tones.empty()) page = machine.screen.Page();
    machine.speaker.StartTone(hz);
  }
  void StopTone() override { machine.speaker.StopTone(); }
  FakeMachine& machine;
  VideoPage page{};
};

class MonthViewTest : public ProgramTest {
 protected:
  std::string ViewText(std::size_t keyRead, int column, int row, int length) {
    return TextAt(keys.pages.at(keyRead), column, row, length);
  }

  // Members are built in this order: spied takes the two wrappers and viewer takes spied, so
  // neither may move up.
  PageAtKeys keys{machine};
  PageAtFirstTone speaker{machine};
  Platform spied{machine.screen, keys, speaker, machine.clock, machine.printer, machine.files};
  Program viewer{spied};
};

// Over a screen of its caller's, as the editors will open it.
class BuildMonthViewTest : public MonthViewTest {
 protected:
  void SetUp() override {
    for (int row = 1; row <= ScreenRows; ++row) {
      viewer.console.SetForeground(row % 16);
      viewer.console.SetBackground(row % 8);
      viewer.console.GotoXY(1, row);
      // Row 19 is filled with '@' + 19 = 83, 'S'; a letter per row makes a shifted row show up.
      // The bottom row stops one cell short, since filling the last cell of a text screen can
      // scroll it.
      viewer.console.Write(std::string(row < ScreenRows ? 80 : 79, static_cast<char>('@' + row)));
    }
    viewer.console.GotoXY(7, 12);
    viewer.configuration.PanelFg = 14, viewer.configuration.PanelBg = 1;
  }

  void View(int month, std::uint16_t year) {
    std::int16_t firstWeekday = 0, monthLength = 0;
    GetMonthInfo(month, year, firstWeekday, monthLength);
    AdjustLeapFebruary(month, year, monthLength);
    BuildMonthView(viewer, month, year, firstWeekday, monthLength);
  }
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
  // Each step adds or takes off a tenth, cut to a whole number: 1948 + 194 = 2142 going up, 1458 -
  // 145 = 1313 coming down.
  EXPECT_EQ(machine.speaker.Frequencies(),
            (std::vector<unsigned>{1100, 1210, 1331, 1464, 1610, 1771, 1948, 2142, 1800, 1620, 1458,
                                   1313, 1182, 1064, 958}));
  // The page comes back but the writing colours do not: they stay the panel's, so a caller must
  // set its own again.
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

std::string RecordBytes(std::uint16_t month, std::uint16_t year, std::string_view title,
                        std::string_view note) {
  MonthRecord record;
  ClearMonthRecord(record);
  record.Month = month;
  record.Year = year;
  record.Line(9, 1) = title;
  record.Line(9, 3) = note;
  const MonthRecordBytes bytes = EncodeMonthRecord(record);
  return {bytes.begin(), bytes.end()};
}

// F6 on the calendar looks the shown month up in the note file first.
class MonthViewFromTheCalendarTest : public MonthViewTest {
 protected:
  void SetUp() override {
    // December lies second, so the lookup has to pass over November; both have text on day 9,
    // which would betray the wrong record.
    machine.WriteFile("NOTEFILE.TPR", RecordBytes(11, 2026, "November's", "not this month") +
                                          RecordBytes(12, 2026, "Board meeting", "room 4.12"));
  }
  void Run() {
    ASSERT_TRUE(StartUp(viewer));
    RunCalendarLoop(viewer);
  }
};

TEST_F(MonthViewFromTheCalendarTest, ShowsTheShownMonthsStoredNotesInTheirCells) {
  machine.keyboard.Press(ScanF6);
  // One ESC leaves the view and the other the calendar, so page 2 is the view and page 3 the
  // calendar again.
  machine.keyboard.Type("\x1b\x1b");
  Run();
  ASSERT_EQ(keys.pages.size(), 4u);  // F6 is two reads
  EXPECT_EQ(ViewText(2, 1, 2, 79).substr(60, 14), "December  2026");
  EXPECT_EQ(ViewText(2, 58, 14, 20), "\xB3 9   Board meeting\xB3");
  EXPECT_EQ(ViewText(2, 59, 16, 18), "room 4.12         ");
  EXPECT_EQ(viewer.Record.Month, 12);  // record 1, the month F6 looked up
}

TEST_F(MonthViewFromTheCalendarTest, EscGivesBackTheCalendarCellForCell) {
  machine.keyboard.Press(ScanLeft);
  machine.keyboard.Press(ScanF6);
  machine.keyboard.Press(ScanDown);
  machine.keyboard.Press(ScanRight);
  machine.keyboard.Type("\x1b\x1b");
  Run();
  // Four extended keys make reads 0 to 7, the view's ESC is read 8 and the calendar's is read 9.
  ASSERT_EQ(keys.pages.size(), 10u);
  // November 9 is a Monday, two cells of 19 columns left of December's Wednesday: 59 - 38 = 21,
  // and Right shifts that to 16.
  EXPECT_EQ(ViewText(8, 16, 11, 18), "not this month    ");  // November, after Down and Right
  EXPECT_EQ(keys.pages[9], keys.pages[2]);                   // the calendar's ESC and its F6
  EXPECT_EQ(viewer.Record.Month, 11);                        // record 0
}

}  // namespace
}  // namespace temporia::testing
