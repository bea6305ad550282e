// The screens that open over the calendar and put it back: the month view with a stored note in
// its cell, and help from the shipped HELP.TPR.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

constexpr std::size_t RecordSize = 3538;

// December 2026 as the note file stores it, with a title and a note line on the 22nd.
std::string DecemberRecord(const std::string& title, const std::string& note) {
  std::string record("\x0C\x00\xEA\x07", 4);
  for (int line = 0; line < 31 * 6; ++line) record += '\x12' + std::string(18, ' ');
  const std::size_t day22 = 4 + 114 * 21;
  record[day22] = static_cast<char>(title.size());
  record.replace(day22 + 1, title.size(), title);
  record[day22 + 19] = static_cast<char>(note.size());
  record.replace(day22 + 20, note.size(), note);
  return record;
}

std::string BelowTheClock(const std::string& picture) {
  return picture.substr(picture.find('\n'));
}

// The view throws away keys that arrive while it draws, and shows no clock that would tell when it
// is done; a key that changed nothing was such a key, and is pressed again.
testing::AssertionResult ScrollWith(TerminalSession& session, std::string_view key) {
  const std::string before = session.Picture();
  for (int attempt = 0; attempt < 10; ++attempt) {
    session.SendKeys(key);
    if (session.WaitUntil([&] { return session.Picture() != before; }, "a scroll", 300ms))
      return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the view did not scroll\n" << session.Picture();
}

TEST(MonthView, F6ShowsTheStoredNoteInItsCellAndEscPutsTheCalendarBack) {
  TerminalSession session({.fakeTime = FakeNow});
  session.WriteFile("NOTEFILE.TPR", DecemberRecord("Dentist", "10:30 Dr. Brandt"));
  ASSERT_EQ(session.ReadFile("NOTEFILE.TPR").size(), RecordSize);
  StartOnTheCalendar(session);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  const std::string calendar = session.Picture();

  session.SendKeys(keys::F6);
  ASSERT_TRUE(session.WaitForText(61, 2, "December  2026"));
  EXPECT_TRUE(session.WaitForText(1, 5, "█     Sunday       █     Monday       █    Tuesday"));
  // The 22nd is the Tuesday of the fourth week, whose block begins on line 28 of the view; PgDn
  // shows the view from line 18.
  ASSERT_TRUE(session.WaitForText(1, 24, "▌"));
  ASSERT_TRUE(ScrollWith(session, keys::PgDn));
  ASSERT_TRUE(session.WaitForText(39, 11, "│22   Dentist      │23"));
  EXPECT_TRUE(session.WaitForText(39, 12, "│10:30 Dr. Brandt  │"));

  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitForText(8, 5, " December      2026 "));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  EXPECT_EQ(BelowTheClock(session.Picture()), BelowTheClock(calendar));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR"), DecemberRecord("Dentist", "10:30 Dr. Brandt"));
}

TEST(Help, F1OnTheCalendarShowsTheShippedTopicAndPutsTheCalendarBack) {
  TerminalSession session({.fakeTime = FakeNow});
  session.WriteFile("HELP.TPR", Shipped("HELP.TPR"));
  StartOnTheCalendar(session);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  const std::string calendar = session.Picture();

  session.SendKeys(keys::F1);
  ASSERT_TRUE(session.WaitForText(4, 2, "   Help File: Calendar"));
  EXPECT_EQ(session.Text(2, 1, 1), "╔");
  EXPECT_EQ(session.CellAt(4, 2).foreground, Xterm256Black);
  EXPECT_EQ(session.CellAt(4, 2).background, Xterm256LightGrey);
  ASSERT_TRUE(session.WaitUntil(
      [&] {
        for (int row = 3; row <= 23; ++row)
          if (RowContains(session, row, "End of Help. Press Any Key To Return To TEMPORIA."))
            return true;
        return false;
      },
      "the End of Help prompt"));

  session.SendKeys(" ");
  ASSERT_TRUE(session.WaitForText(3, 21, "Help   : F1"));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  EXPECT_EQ(BelowTheClock(session.Picture()), BelowTheClock(calendar));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(Help, WithoutHelpTprTheUserIsToldWhereItBelongs) {
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  const int bells = session.Bells();
  session.SendKeys(keys::F1);
  ASSERT_TRUE(session.WaitForText(3, 20, "On-Line Help is not available"));
  EXPECT_TRUE(session.WaitForText(3, 22, "HELP.TPR Must Be Present In"));
  EXPECT_TRUE(session.WaitUntil([&] { return session.Bells() > bells; }, "the bell"));
  session.SendKeys(" ");
  ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

// A HELP.TPR of 2 GiB that is all hole between its two Calendar topics: read whole, the search
// through it would hold the screen for seconds.
TEST(Help, AHugeSparseHelpFileIsSearchedToItsEndInMoments) {
  TerminalSession session({.fakeTime = FakeNow});
  session.WriteFile("HELP.TPR", "Calendar\r\n  before the hole\r\n*\r\n");
  std::filesystem::resize_file(session.Directory() / "HELP.TPR", std::uintmax_t{2} << 30);
  std::ofstream(session.Directory() / "HELP.TPR", std::ios::binary | std::ios::app)
      << "\r\nCalendar\r\n  after the hole\r\n*\r\n";
  StartOnTheCalendar(session);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::F1);
  ASSERT_TRUE(session.WaitForText(4, 3, "  before the hole"));
  ASSERT_TRUE(session.WaitForText(4, 4, "         End of Help."));
  const auto start = std::chrono::steady_clock::now();
  session.SendKeys(" ");
  ASSERT_TRUE(session.WaitForText(4, 3, "  after the hole"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  session.SendKeys(" ");
  ASSERT_TRUE(session.WaitForText(3, 21, "Help   : F1"));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace temporia::e2e
