#include "interchange/icalendar_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace temporia::testing {
namespace {

namespace chrono = std::chrono;

// The user of these tests lives one hour east of UTC.
chrono::sys_seconds OneHourEast(chrono::sys_seconds utc) {
  return utc + chrono::hours(1);
}

std::optional<CalendarFile> Read(const std::string& text) {
  return ReadICalendar(text, OneHourEast);
}

std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n";
}

chrono::sys_days Day(int year, unsigned month, unsigned day) {
  return chrono::sys_days(chrono::year(year) / month / day);
}

std::optional<chrono::minutes> At(int hour, int minute) {
  return chrono::hours(hour) + chrono::minutes(minute);
}

struct TimingCase {
  const char* name;
  std::string properties;
  chrono::sys_days firstDay, lastDay;
  std::optional<chrono::minutes> startTime, endTime;
};

TEST(ICalendarReader, EventsFallOnTheDaysAndTimesTheyGive) {
  const TimingCase cases[] = {
      {"all day", "DTSTART;VALUE=DATE:20240305\r\n", Day(2024, 3, 5), Day(2024, 3, 5), {}, {}},
      {"three whole days",
       "DTSTART;VALUE=DATE:20240310\r\nDTEND;VALUE=DATE:20240313\r\n",
       Day(2024, 3, 10),
       Day(2024, 3, 12),
       {},
       {}},
      {"floating time", "DTSTART:20240305T093000\r\nDTEND:20240305T110000\r\n", Day(2024, 3, 5),
       Day(2024, 3, 5), At(9, 30), At(11, 0)},
      {"utc late in the evening",
       "DTSTART:20240305T233000Z\r\n",
       Day(2024, 3, 6),
       Day(2024, 3, 6),
       At(0, 30),
       {}},
      {"a zone's own time",
       "DTSTART;TZID=\"America/New_York\":20240305T093000\r\n",
       Day(2024, 3, 5),
       Day(2024, 3, 5),
       At(9, 30),
       {}},
      {"duration", "DTSTART:20240305T093000\r\nDURATION:PT1H30M\r\n", Day(2024, 3, 5),
       Day(2024, 3, 5), At(9, 30), At(11, 0)},
      {"days of duration",
       "DTSTART;VALUE=DATE:20240228\r\nDURATION:P2D\r\n",
       Day(2024, 2, 28),
       Day(2024, 2, 29),
       {},
       {}},
      {"until midnight", "DTSTART:20240305T220000\r\nDTEND:20240306T000000\r\n", Day(2024, 3, 5),
       Day(2024, 3, 5), At(22, 0), At(24, 0)},
      {"over midnight",
       "DTSTART:20240305T220000\r\nDTEND:20240306T010000\r\n",
       Day(2024, 3, 5),
       Day(2024, 3, 6),
       At(22, 0),
       {}},
      {"an end before the start",
       "DTSTART:20240305T220000\r\nDTEND:20240301T010000\r\n",
       Day(2024, 3, 5),
       Day(2024, 3, 5),
       At(22, 0),
       {}},
  };
  for (const TimingCase& c : cases) {
    const auto file = Read(Calendar("BEGIN:VEVENT\r\n" + c.properties + "END:VEVENT\r\n"));
    ASSERT_TRUE(file) << c.name;
    ASSERT_EQ(file->events.size(), 1u) << c.name;
    const CalendarEvent& event = file->events[0];
    EXPECT_EQ(event.firstDay, c.firstDay) << c.name;
    EXPECT_EQ(event.lastDay, c.lastDay) << c.name;
    EXPECT_EQ(event.startTime, c.startTime) << c.name;
    EXPECT_EQ(event.endTime, c.endTime) << c.name;
    EXPECT_TRUE(file->problems.empty()) << c.name;
  }
}

TEST(ICalendarReader, TextIsUnfoldedAndUnescapedAndAlarmsKeepTheirOwn) {
  const std::string text =
      "\xEF\xBB\xBF"
      "BEGIN:VCALENDAR\n"
      "BEGIN:VEVENT\n"
      "DTSTART;VALUE=DATE:20240305\n"
      "summary:Tea\\, cake\\; and \\\\ more\n"
      "DESCRIPTION:first line\\nsecond \n"
      "\tline\\Nthird\n"
      "BEGIN:VALARM\n"
      "DESCRIPTION:Reminder\n"
      "END:VALARM\n"
      "RRULE:FREQ=YEARLY\n"
      "END:VEVENT\n"
      "END:VCALENDAR\n";
  const auto file = Read(text);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->events.size(), 1u);
  EXPECT_EQ(file->events[0].summary, "Tea, cake; and \\ more");
  EXPECT_EQ(file->events[0].description, "first line\nsecond line\nthird");
  EXPECT_TRUE(file->events[0].repeats);
}

TEST(ICalendarReader, EventsThatCannotBePlacedAreNamedAndTheOthersKept) {
  const auto file = Read(Calendar(
      "BEGIN:VEVENT\r\nSUMMARY:no start\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nSUMMARY:bad start\r\nDTSTART:2024-03-05\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nSUMMARY:no such day\r\nDTSTART;VALUE=DATE:20230229\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nSUMMARY:called off\r\nSTATUS:CANCELLED\r\nDTSTART:20240305T100000\r\n"
      "END:VEVENT\r\n"
      "BEGIN:VEVENT\r\nSUMMARY:kept\r\nDTSTART;VALUE=DATE:20240305\r\nEND:VEVENT\r\n"
      "BEGIN:VTODO\r\nSUMMARY:a task\r\nDTSTART;VALUE=DATE:20240305\r\nEND:VTODO\r\n"));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->events.size(), 1u);
  EXPECT_EQ(file->events[0].summary, "kept");
  EXPECT_EQ(file->problems,
            (std::vector<std::string>{
                "event \"no start\" has no start; it is left out",
                "event \"bad start\" starts at \"2024-03-05\", which is no date; it is left out",
                "event \"no such day\" starts at \"20230229\", which is no date; it is left out",
                "event \"called off\" is cancelled; it is left out"}));
}

TEST(ICalendarReader, WhatIsNoICalendarFileIsSaidToBeNone) {
  for (const std::string text :
       {"", "\r\n\r\n", "Dentist 10:30\r\n", "BEGIN:VCARD\r\nEND:VCARD\r\n"})
    EXPECT_FALSE(Read(text)) << text;
  EXPECT_TRUE(Read("\r\nbegin:vcalendar\r\nend:vcalendar\r\n"));
}

}  // namespace
}  // namespace temporia::testing
