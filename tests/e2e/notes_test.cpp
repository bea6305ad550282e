// temporia-notes and the calendar on one note file: what the tool imports the calendar shows,
// and the tool keeps its hands off the note file while a calendar has it open.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

constexpr std::string_view Events =
    "BEGIN:VCALENDAR\r\n"
    "BEGIN:VEVENT\r\n"
    "DTSTART:20261201T093000\r\n"
    "DTEND:20261201T100000\r\n"
    "SUMMARY:Dentist Müller\r\n"
    "DESCRIPTION:bring the card\r\n"
    "END:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// The tool's exit code, run in the session's directory.
int ImportEvents(const TerminalSession& session) {
  const std::string command = "cd '" + session.Directory().string() + "' && " +
                              TEMPORIA_NOTES_BINARY + " import events.ics >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ScreenContains(const TerminalSession& session, std::string_view text) {
  return session.Picture().find(text) != std::string::npos;
}

bool ScreenContainsAll(const TerminalSession& session,
                       std::initializer_list<std::string_view> texts) {
  return std::all_of(texts.begin(), texts.end(),
                     [&](std::string_view text) { return ScreenContains(session, text); });
}

TEST(Notes, AnImportIsRefusedWhileTheCalendarRunsAndShownByItAfterwards) {
  TerminalSession first({.fakeTime = FakeNow});
  first.WriteFile("events.ics", Events);
  StartOnTheCalendar(first);
  EXPECT_EQ(ImportEvents(first), 1);
  first.SendKeys(keys::Esc);
  ASSERT_EQ(first.WaitForExit(), 0);
  EXPECT_EQ(first.ReadFile("NOTEFILE.TPR"), "");

  ASSERT_EQ(ImportEvents(first), 0);
  TerminalSession second({.fakeTime = FakeNow});
  second.WriteFile("NOTEFILE.TPR", first.ReadFile("NOTEFILE.TPR"));
  StartOnTheCalendar(second);
  ASSERT_TRUE(WaitForTheClockToTick(second));
  second.SendKeys(keys::F6);
  EXPECT_TRUE(second.WaitUntil(
      [&] {
        return ScreenContains(second, " 1   Dentist") &&
               ScreenContains(second, "09:30-10:00 Müller") &&
               ScreenContains(second, "bring the card");
      },
      "the imported event in the month view"));
  second.SendKeys(keys::Esc);
  ASSERT_TRUE(WaitForTheClockToTick(second));
  second.SendKeys(keys::Esc);
  EXPECT_EQ(second.WaitForExit(), 0);
}

// A desktop calendar's file for December, imported for a user in New York, in the month view:
// the weekly Berlin meeting at its hour there, without the day taken out and with the moved one
// on its new day; three whole days of a fair.
TEST(Notes, AnotherCalendarsMonthShowsInTheMonthViewInLocalTime) {
  TerminalSession session({.fakeTime = FakeNow});
  std::ifstream fixture(
      std::string(TEMPORIA_SOURCE_DIR) + "/tests/interchange/fixtures/desktop-calendar.ics",
      std::ios::binary);
  session.WriteFile("work.ics", std::string(std::istreambuf_iterator<char>(fixture), {}));
  const std::string command =
      "cd '" + session.Directory().string() + "' && TZ=America/New_York " + TEMPORIA_NOTES_BINARY +
      " import --from 2026-12-01 --to 2026-12-31 work.ics NOTEFILE.TPR" + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the to-do is left out

  StartOnTheCalendar(session);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  // The view shows Sunday to Wednesday, the first weeks and then, after PgDn, the last.
  session.SendKeys(keys::F6);
  EXPECT_TRUE(session.WaitUntil(
      [&] {
        return ScreenContainsAll(session,
                                 {"│ 7   Standup      │", "│03:00-03:15       │",
                                  "│14                │15   Trade fair   │16   Trade fair"});
      },
      "the first weeks of the imported month"));
  session.SendKeys(keys::PgDn);
  EXPECT_TRUE(session.WaitUntil(
      [&] {
        return ScreenContainsAll(session,
                                 {"│21                │22   Standup      │", "│04:00-04:15       │",
                                  "│(moved)           │", "│28   Standup      │"});
      },
      "the last weeks of the imported month"));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace temporia::e2e
