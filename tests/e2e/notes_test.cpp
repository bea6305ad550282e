// temporia-notes and the calendar on one note file: what the tool imports the calendar shows,
// and the tool keeps its hands off the note file while a calendar has it open.
#include <cstdlib>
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

}  // namespace
}  // namespace temporia::e2e
