// The calendar as a user meets it: the month shown at start, moving between months and years,
// the typed jump, the sound switch, program information and the way out.
#include <string>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

// A key on the calendar, then the wait until the calendar is idle again.
void Press(TerminalSession& session, std::string_view key) {
  session.SendKeys(key);
  ASSERT_TRUE(WaitForTheClockToTick(session));
}

TEST(Calendar, ShowsTodaysMonthAndMovesAcrossTheYears) {
  TerminalSession session({.fakeTime = "2027-01-15 13:30:00"});
  StartOnTheCalendar(session);
  ASSERT_TRUE(session.WaitForText(8, 5, "  January      2027 "));
  EXPECT_TRUE(session.WaitForText(17, 1, "   Friday   January 15, 2027  01:30:"));
  EXPECT_TRUE(RowContains(session, 1, " PM"));
  const Cell today = session.CellAt(27, 12);  // Friday the 15th, in the panel colours swapped
  EXPECT_EQ(today.glyph, "5");
  EXPECT_EQ(today.foreground, Xterm256Red);
  EXPECT_EQ(today.background, Xterm256LightGrey);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  Press(session, keys::Left);
  EXPECT_TRUE(session.WaitForText(8, 5, " December      2026 "));
  Press(session, keys::Up);
  EXPECT_TRUE(session.WaitForText(8, 5, " December      2027 "));
  Press(session, keys::Down);
  Press(session, keys::Down);
  EXPECT_TRUE(session.WaitForText(8, 5, " December      2025 "));
  Press(session, keys::Right);
  EXPECT_TRUE(session.WaitForText(8, 5, "  January      2026 "));
  session.SendKeys(keys::Enter);
  ASSERT_TRUE(session.WaitForText(3, 21, " Enter Month in MM Form & RET "));
  session.SendKeys("05");
  ASSERT_TRUE(session.WaitForText(8, 5, "    May        2026 "));
  EXPECT_TRUE(session.WaitForText(3, 20, "Month  : ←→    │Year     : ↑↓"));
}

TEST(Calendar, SoundSwitchProgramInformationAndEsc) {
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  const std::string indicator = session.Text(15, 24, 3);
  Press(session, keys::F5);
  EXPECT_NE(session.Text(15, 24, 3), indicator);
  Press(session, keys::F5);
  EXPECT_EQ(session.Text(15, 24, 3), indicator);

  const std::string calendar = session.Picture();
  session.SendKeys(keys::F10);
  ASSERT_TRUE(session.WaitForText(12, 4, "TEMPORIA 2.12"));
  EXPECT_EQ(session.CellAt(12, 4).foreground, Xterm256LightCyan);
  EXPECT_EQ(session.CellAt(12, 4).background, Xterm256Blue);
  EXPECT_EQ(session.Text(10, 3, 1), "╔");
  session.SendKeys(keys::F10);  // any key closes it, an extended key whole
  ASSERT_TRUE(session.WaitUntil([&] { return session.Text(12, 4, 8) != "TEMPORIA"; }, "closed"));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  EXPECT_EQ(session.Text(8, 5, 20), " December      2026 ");
  const auto belowTheClock = [](const std::string& picture) {
    return picture.substr(picture.find('\n'));
  };
  EXPECT_EQ(belowTheClock(session.Picture()), belowTheClock(calendar));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_FALSE(session.OnAlternateScreen());
}

}  // namespace
}  // namespace temporia::e2e
