#include "interchange/icalendar_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_errors.h"

namespace temporia::testing {
namespace {

namespace chrono = std::chrono;

// The user of these tests lives one hour east of UTC, all year round.
chrono::sys_seconds OneHourEast(chrono::sys_seconds utc) {
  // A fixed offset keeps the expected times independent of the zone of the machine that runs the
  // tests. 23:30 UTC on 5 March becomes 00:30 on 6 March.
  return utc + chrono::hours(1);
}

// The date is not checked: a day past the end of its month runs on into the next, so 2023-02-29
// would quietly become 1 March.
chrono::sys_days Day(int year, unsigned month, unsigned day) {
  return chrono::sys_days(chrono::year(year) / month / day);
}

// Both ends belong to the range. 2024 is a leap year, so a daily event has 366 times in it.
const DateRange Year2024 = {Day(2024, 1, 1), Day(2024, 12, 31)};

// What one file yields: the events in the order in which they were handed over, and the report on
// the rest.
struct Read {
  std::vector<CalendarEvent> events;
  ReadReport report;
};

// Returns nullopt when the text is refused as a whole, so ASSERT_TRUE on the result means no more
// than that it was accepted. With rangeGiven false the range still bounds repeating events, but a
// single event outside it is taken, as "last day" in 9999 shows; with true, such an event is left
// out, as "Long ago" shows.
std::optional<Read> ReadFile(const std::string& text, DateRange range = Year2024,
                             bool rangeGiven = false) {
  const Result<ParsedCalendar> parsed = ParseICalendar(text);
  if (!parsed) return std::nullopt;
  Read read;
  // The callback gets each event by reference and copies it, so the events can be looked at after
  // TakeEvents has returned.
  read.report = parsed->TakeEvents({range, rangeGiven, OneHourEast},
                                   [&](const CalendarEvent& e) { read.events.push_back(e); });
  return read;
}

// Each piece passed in must bring its own line ends, or END:VCALENDAR would be joined to its last
// line.
std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n";
}

// The properties must end in a line break for the same reason. An event without further lines adds
// two lines to the file, which matters when counting the lines named in the expected sentences.
std::string Event(const std::string& properties) {
  return "BEGIN:VEVENT\r\n" + properties + "END:VEVENT\r\n";
}

// Times are minutes since local midnight, so an end at 24:00 is 1440 and stays on the day it
// closes. The optional matches the fields of Occurrence, where an empty one means no time.
std::optional<chrono::minutes> At(int hour, int minute) {
  return chrono::hours(hour) + chrono::minutes(minute);
}

// For tests in which only the days matter; last days and times are dropped.
std::vector<chrono::sys_days> FirstDays(const CalendarEvent& event) {
  std::vector<chrono::sys_days> days;
  for (const Occurrence& occurrence : event.occurrences) days.push_back(occurrence.firstDay);
  return days;
}

// One event and the single occurrence it must give. Both days are included. An empty startTime
// marks whole days; an empty endTime beside a startTime means that no end is given, that it falls
// on a later day, or that it lies before the start.
struct TimingCase {
  const char* name;
  std::string properties;
  chrono::sys_days firstDay, lastDay;
  std::optional<chrono::minutes> startTime, endTime;
};

// DTEND is the first moment after the event, so whole days up to the 13th end on the 12th, and an
// end at midnight becomes 24:00 of the day before. The New York case goes through UTC: 21:30 is
// 02:30 UTC on the 6th, which is 03:30 one hour east. The enormous duration is cut to 400 days
// counting the first, 2024-03-05 to 2025-04-08.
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
      {"a zone of the system's zone database, five hours west in March",
       "DTSTART;TZID=America/New_York:20240305T213000\r\n",
       Day(2024, 3, 6),
       Day(2024, 3, 6),
       At(3, 30),
       {}},
      {"a duration beyond anything the note file holds",
       "DTSTART;VALUE=DATE:20240305\r\nDURATION:P4294967295W\r\n",
       Day(2024, 3, 5),
       Day(2025, 4, 8),
       {},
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
    const auto file = ReadFile(Calendar(Event(c.properties)));
    ASSERT_TRUE(file) << c.name;
    // The count is asserted before events[0] is touched, since an index into an empty vector is
    // undefined.
    ASSERT_EQ(file->events.size(), 1u) << c.name;
    EXPECT_EQ(file->events[0].occurrences,
              (std::vector<Occurrence>{{c.firstDay, c.lastDay, c.startTime, c.endTime}}))
        << c.name;
    // This holds for the cut duration as well: the report stays silent about it, and the event's
    // lengthAsGiven carries the full length instead.
    EXPECT_TRUE(file->report.leftOut.empty()) << c.name;
    EXPECT_TRUE(file->report.notices.empty()) << c.name;
  }
}

TEST(ICalendarReader, TextIsUnfoldedAndUnescapedAndAlarmsKeepTheirOwn) {
  // Besides folds and escapes, the text has a UTF-8 byte order mark, bare LF line ends and a
  // property name in lower case, none of which may cost anything.
  const std::string text =
      "\xEF\xBB\xBF"
      "BEGIN:VCALENDAR\n"
      "BEGIN:VEVENT\n"
      "UID:tea@example.org\n"
      "DTSTART;VALUE=DATE:20240305\n"
      "summary:Tea\\, cake\\; and \\\\ more\n"
      "DESCRIPTION:first line\\nsecond \n"
      "\tline\\Nthird\n"
      "BEGIN:VALARM\n"
      "DESCRIPTION:Reminder\n"
      "END:VALARM\n"
      "END:VEVENT\n"
      "END:VCALENDAR\n";
  const auto file = ReadFile(text);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->events.size(), 1u);
  EXPECT_EQ(file->events[0].uid, "tea@example.org");
  EXPECT_EQ(file->events[0].summary, "Tea, cake; and \\ more");
  // A fold takes away the line break and one space or tab after it, so the space in "second line"
  // is the one before the break. Both \n and \N become a newline. "Reminder" would appear here if
  // the alarm's lines were read as the event's.
  EXPECT_EQ(file->events[0].description, "first line\nsecond line\nthird");
}

// A zone of the file's own, under a name no zone database knows, with the change from summer to
// winter time between two meetings; an exception and an overridden meeting.
const std::string OwnZone =
    "BEGIN:VTIMEZONE\r\nTZID:Office time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
    "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// COUNT=4 gives 15, 22 and 29 October and 5 November. EXDATE removes the 22nd, and the event with
// the RECURRENCE-ID takes the place of 5 November, which leaves two times in the first event and
// one in an event of its own.
TEST(ICalendarReader, RepetitionsFollowTheirZoneWithExceptionsAndOverrides) {
  const auto file = ReadFile(
      Calendar(OwnZone +
               Event("UID:weekly\r\nSUMMARY:Weekly\r\nDTSTART;TZID=Office time:20241015T143000\r\n"
                     "DTEND;TZID=Office time:20241015T153000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
                     "EXDATE;TZID=Office time:20241022T143000\r\n") +
               Event("UID:weekly\r\nSUMMARY:Weekly, moved\r\n"
                     "RECURRENCE-ID;TZID=Office time:20241105T143000\r\n"
                     "DTSTART;TZID=Office time:20241106T100000\r\nDURATION:PT1H\r\n") +
               Event("UID:days\r\nSUMMARY:Course\r\nDTSTART;VALUE=DATE:20240310\r\n"
                     "RDATE;VALUE=DATE:20240317,20240324\r\n")));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->events.size(), 3u);
  // 14:30 in the office is 12:30 UTC under summer time and 13:30 UTC after the change on 27
  // October, so the same meeting moves from 13:30 to 14:30 for a user whose offset stays the same.
  EXPECT_EQ(
      file->events[0].occurrences,
      (std::vector<Occurrence>{{Day(2024, 10, 15), Day(2024, 10, 15), At(13, 30), At(14, 30)},
                               {Day(2024, 10, 29), Day(2024, 10, 29), At(14, 30), At(15, 30)}}));
  EXPECT_EQ(file->events[1].occurrences,
            (std::vector<Occurrence>{{Day(2024, 11, 6), Day(2024, 11, 6), At(10, 0), At(11, 0)}}));
  // RDATE adds its days to the start; it does not replace it.
  EXPECT_EQ(FirstDays(file->events[2]),
            (std::vector<chrono::sys_days>{Day(2024, 3, 10), Day(2024, 3, 17), Day(2024, 3, 24)}));
  EXPECT_TRUE(file->report.leftOut.empty());
  EXPECT_TRUE(file->report.notices.empty());
}

TEST(ICalendarReader, RulesAreTakenOverTheRangeAndWhatFallsOutsideIsSaid) {
  const auto file = ReadFile(
      Calendar(Event("SUMMARY:Birthday\r\nDTSTART;VALUE=DATE:19800115\r\nRRULE:FREQ=YEARLY\r\n") +
               Event("SUMMARY:Three years\r\nDTSTART;VALUE=DATE:20230601\r\n"
                     "RRULE:FREQ=YEARLY;COUNT=3\r\n") +
               Event("SUMMARY:Daily\r\nDTSTART:20241230T080000\r\nRRULE:FREQ=DAILY\r\n") +
               Event("SUMMARY:Long ago\r\nDTSTART;VALUE=DATE:19990101\r\n")),
      {Day(2024, 1, 1), Day(2024, 12, 31)}, true);
  ASSERT_TRUE(file);
  // "Long ago" has no time in the range and is not handed over at all, so three of the four events
  // arrive.
  ASSERT_EQ(file->events.size(), 3u);
  EXPECT_EQ(FirstDays(file->events[0]), (std::vector<chrono::sys_days>{Day(2024, 1, 15)}));
  // The three times are 1 June of 2023, 2024 and 2025; the middle one is in the range.
  EXPECT_EQ(FirstDays(file->events[1]), (std::vector<chrono::sys_days>{Day(2024, 6, 1)}));
  EXPECT_EQ(FirstDays(file->events[2]),
            (std::vector<chrono::sys_days>{Day(2024, 12, 30), Day(2024, 12, 31)}));
  // A rule without end can never be taken whole, so its limits are told as a notice, even though
  // "Birthday" also has times before the range.
  EXPECT_EQ(file->report.notices,
            (std::vector<std::string>{
                "\"Birthday\" 1980-01-15: repeats without end; taken from 2024-01-01 to 2024-12-31",
                "\"Daily\" 2024-12-30: repeats without end; taken from 2024-01-01 to 2024-12-31"}));
  // Times of a rule that does end, and single events, are a definite loss and are listed as left
  // out.
  EXPECT_EQ(file->report.leftOut,
            (std::vector<std::string>{
                "\"Three years\" 2023-06-01: its times outside 2024-01-01 to 2024-12-31 are left "
                "out",
                "\"Long ago\" 1999-01-01: it falls outside 2024-01-01 to 2024-12-31; it is left "
                "out"}));
}

TEST(ICalendarReader, WhatCannotBeTakenIsNamedAndTheRestKept) {
  const auto file = ReadFile(Calendar(
      Event("SUMMARY:no start\r\n") +
      Event("SUMMARY:no such day\r\nDTSTART;VALUE=DATE:20230229\r\n") +
      Event("SUMMARY:year 0\r\nDTSTART;VALUE=DATE:00000101\r\n") +
      Event("SUMMARY:before year 1\r\nDTSTART;VALUE=DATE:-0010101\r\n") +
      Event("SUMMARY:called off\r\nSTATUS:CANCELLED\r\nDTSTART:20240305T100000\r\n") +
      Event("SUMMARY:never again\r\nDTSTART:20240305T100000\r\nRRULE:FREQ=DAILY;INTERVAL=0\r\n") +
      Event("SUMMARY:last day\r\nDTSTART;VALUE=DATE:99991231\r\n") +
      "BEGIN:VTODO\r\nSUMMARY:a task\r\nDUE;VALUE=DATE:20240305\r\nEND:VTODO\r\n"
      "BEGIN:VJOURNAL\r\nSUMMARY:a diary\r\nDTSTART;VALUE=DATE:20240306\r\nEND:VJOURNAL\r\n"
      "BEGIN:VETINT\r\nSUMMARY:a typo\r\nEND:VETINT\r\n"));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->events.size(), 2u);
  // This event is both taken and reported: only its rule is lost, so it stays as a single
  // appointment on its start day.
  EXPECT_EQ(file->events[0].summary, "never again");
  EXPECT_EQ(file->events[1].summary, "last day");
  // A start that is no date is quoted as the file writes it, while a readable one is shown as
  // year-month-day. The task is dated by its DUE, the diary by its DTSTART.
  EXPECT_EQ(file->report.leftOut,
            (std::vector<std::string>{
                "\"no start\" (no date): it has no start; it is left out",
                "\"no such day\" 20230229: its start is no date of the years 1 to 9999; it is left "
                "out",
                "\"year 0\" 00000101: its start is no date of the years 1 to 9999; it is left out",
                "\"before year 1\" -0010101: its start is no date of the years 1 to 9999; it is "
                "left out",
                "\"called off\" 2024-03-05: it is cancelled; it is left out",
                "\"never again\" 2024-03-05: line 26: the value of RRULE "
                "(\"FREQ=DAILY;INTERVAL=0\") cannot be read; the line is left out, the rest of the "
                "event is taken",
                "\"a task\" 2024-03-05: a VTODO is no appointment; it is left out",
                "\"a diary\" 2024-03-06: a VJOURNAL is no appointment; it is left out",
                "\"a typo\" (no date): a component of an unknown kind is no appointment; it is "
                "left out"}));
}

// Lines other writers get wrong cost the line alone, named by its number in words of this
// program's own; what the library would have said never reaches the user.
TEST(ICalendarReader, ALineThatCannotBeReadIsNamedByItsNumberAndTheEventKept) {
  // taken is given just where it is not one. In a row with none, summary is not compared.
  struct Case {
    const char* name;
    std::string properties;  // from line 4 of the file
    std::string summary;
    std::vector<std::string> leftOut, notices;
    std::size_t taken = 1;  // events
  };
  // Losing a line can cost the event after all: without its DTSTART the second one has no start,
  // so two sentences follow each other. In the third, blank lines are skipped before unfolding,
  // and the fold removes the one space before "Ann", which gives "withAnn". An empty LOCATION is
  // valid and passes without a word.
  const Case cases[] = {
      {"= for :",
       "SUMMARY=testevent\r\nDTSTART;VALUE=DATE:20240305\r\n",
       "",
       {"an event without a summary 2024-03-05: line 4: \"SUMMARY=testevent\" has no \":\" "
        "between the name SUMMARY and its value; the line is left out, the rest of the event is "
        "taken"},
       {}},
      {"a parameter without a value",
       "SUMMARY:Tea\r\nDTSTART;VALUE:20240305\r\n",
       "Tea",
       {"\"Tea\" (no date): line 5: a parameter of DTSTART has no name and value (NAME=value); the "
        "line is left out, the rest of the event is taken",
        "\"Tea\" (no date): it has no start; it is left out"},
       {},
       0},
      {"blank lines inside a folded property",
       "DTSTART;VALUE=DATE:20240305\r\nSUMMARY:Tea with\r\n\r\n Ann\r\nDESCRIPTION:at\r\n\r\n\r\n "
       "ten\r\n",
       "Tea withAnn",
       {},
       {"\"Tea withAnn\" 2024-03-05: line 6 and 2 more are blank, which no line of an iCalendar "
        "file may be; they are skipped"}},
      {"an empty value",
       "DTSTART;VALUE=DATE:20240305\r\nLOCATION:\r\nSUMMARY:Tea\r\n",
       "Tea",
       {},
       {}},
      {"a value the library cannot read",
       "DTSTART;VALUE=DATE:20240305\r\nSUMMARY:Tea\r\nRRULE:FREQ=SOMETIMES\r\n",
       "Tea",
       {"\"Tea\" 2024-03-05: line 6: the value of RRULE (\"FREQ=SOMETIMES\") cannot be read; the "
        "line is left out, the rest of the event is taken"},
       {}},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    const auto file =
        ReadFile("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + Event(c.properties) + "END:VCALENDAR\r\n");
    // Reading the captured text also ends the capture. It comes before the first ASSERT, which
    // would leave the test with the capture still running.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
    ASSERT_TRUE(file) << c.name;
    EXPECT_EQ(file->report.leftOut, c.leftOut) << c.name;
    EXPECT_EQ(file->report.notices, c.notices) << c.name;
    ASSERT_EQ(file->events.size(), c.taken) << c.name;
    if (!file->events.empty()) {
      EXPECT_EQ(file->events[0].summary, c.summary) << c.name;
      EXPECT_EQ(FirstDays(file->events[0]), std::vector<chrono::sys_days>{Day(2024, 3, 5)})
          << c.name;
    }
  }
}

// A repeating event wholly before the range is named whatever takes out its first time; an event
// longer than is taken says how long the file makes it, up to 2^50 seconds.
TEST(ICalendarReader, WhatIsLeftOutOrCutShortIsSaidAsTheFileGivesIt) {
  // "Course" is named by its start though EXDATE, written as midnight and not as a date, names
  // that very day. The lengths grow past what fits in 32 bits, and the weeks of "Vast", turned
  // into seconds, would not fit in 64.
  const auto file = ReadFile(Calendar(
      Event("SUMMARY:Course\r\nDTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=WEEKLY;UNTIL=20200301\r\n"
            "EXDATE:20200101T000000\r\n") +
      Event("SUMMARY:Long\r\nDTSTART;VALUE=DATE:20240305\r\nDURATION:P500D\r\n") +
      Event("SUMMARY:Longer\r\nDTSTART;VALUE=DATE:20240305\r\nDURATION:P100000D\r\n") +
      Event("SUMMARY:Longest\r\nDTSTART;VALUE=DATE:20240305\r\nDURATION:P2147483648D\r\n") +
      Event("SUMMARY:Vast\r\nDTSTART;VALUE=DATE:20240305\r\nDURATION:P100000011000000W\r\n") +
      Event("SUMMARY:Year\r\nDTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20260305\r\n")));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->report.leftOut,
            (std::vector<std::string>{
                "\"Course\" 2020-01-01: its times outside 2024-01-01 to 2024-12-31 are left out"}));
  std::vector<std::string> lengths;
  for (const CalendarEvent& event : file->events) {
    lengths.push_back(event.lengthAsGiven);
    // Whatever length the file gives, the event is taken for 400 days at most, counting the first.
    EXPECT_EQ(event.occurrences.back().lastDay, Day(2025, 4, 8)) << event.summary;
  }
  // "Vast" stops at 2^50 seconds, 13031248921.8 days, said as 13031248922. "Year" has a DTEND and
  // no DURATION, so no property is quoted after its 730 days.
  EXPECT_EQ(lengths, (std::vector<std::string>{
                         "500 days (DURATION P500D)", "100000 days (DURATION P100000D)",
                         "2147483648 days (DURATION P2147483648D)",
                         "13031248922 days (DURATION P100000011000000W)", "730 days"}));
}

TEST(ICalendarReader, AFileCutShortKeepsItsWholeEvents) {
  const auto file =
      ReadFile("BEGIN:VCALENDAR\r\n" + Event("SUMMARY:whole\r\nDTSTART;VALUE=DATE:20240305\r\n") +
               "BEGIN:VEVENT\r\nSUMMARY:cut\r\nDTSTART;VALUE=DATE:20240306\r\n");
  ASSERT_TRUE(file);
  ASSERT_EQ(file->events.size(), 1u);
  EXPECT_EQ(file->events[0].summary, "whole");
  // The cut event has a start and could be read, but lines that would change it may be missing, so
  // it is not taken.
  EXPECT_EQ(file->report.leftOut,
            (std::vector<std::string>{"\"cut\" 2024-03-06: the file ends before END:VEVENT, so it "
                                      "may not be whole; it is left out"}));
  // What concerns the file and no single event goes into fileNotices, apart from the notices of
  // events.
  EXPECT_EQ(
      file->report.fileNotices,
      (std::vector<std::string>{"the file ends before END:VCALENDAR; it may have been cut short"}));
}

// An END that closes nothing leaves the event after it outside the calendar for the parser; it is
// read all the same, and what the parser has to say about it stays off the user's terminal.
TEST(ICalendarReader, AnEndOutOfPlaceLosesNothingAndPrintsNothing) {
  ::testing::internal::CaptureStderr();
  // The text has one END too many on either side: END:VEVENT before the event, and a second
  // END:VCALENDAR after it.
  const auto file = ReadFile("BEGIN:VCALENDAR\r\nEND:VEVENT\r\n" +
                             Event("SUMMARY:after\r\nDTSTART;VALUE=DATE:20240305\r\n") +
                             "END:VCALENDAR\r\nEND:VCALENDAR\r\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(file);
  ASSERT_EQ(file->events.size(), 1u);
  EXPECT_EQ(file->events[0].summary, "after");
  EXPECT_TRUE(file->report.leftOut.empty());
}

TEST(ICalendarReader, WhatIsNoICalendarFileIsSaidToBeNone) {
  const std::string longLine = Calendar(
      Event("DTSTART;VALUE=DATE:20240305\r\nDURATION:P" + std::string(17 << 20, '1') + "W\r\n"));
  // The NUL is built as a string of its own because a literal would end there. Its place counts
  // from 0: the lines before it take 17, 13 and 14 bytes and "SUMMARY:a" takes 9, which makes 53.
  const std::pair<std::string, std::string> cases[] = {
      {"", "it holds no calendar (BEGIN:VCALENDAR)"},
      {"\r\n\r\n", "it holds no calendar (BEGIN:VCALENDAR)"},
      {"Dentist 10:30\r\n", "it holds no calendar (BEGIN:VCALENDAR)"},
      {"BEGIN:VCARD\r\nEND:VCARD\r\n", "it holds no calendar (BEGIN:VCALENDAR)"},
      {Calendar(Event(std::string("SUMMARY:a") + std::string(1, '\0') + "b\r\n")),
       "it holds a NUL byte (at byte 53), which no text file does"},
      {longLine, "its line 5 is longer than 16 MiB"}};
  for (const auto& [text, why] : cases) {
    const Result<ParsedCalendar> parsed = ParseICalendar(text);
    ASSERT_FALSE(parsed) << why;
    EXPECT_EQ(parsed.Error().code, InvalidFormat);
    EXPECT_EQ(parsed.Error().reason, why);
  }
  // A blank line at the top, names in lower case and a calendar without events are no reason to
  // refuse a file.
  EXPECT_TRUE(ReadFile("\r\nbegin:vcalendar\r\nend:vcalendar\r\n"));
}

// Bounded work whatever the file asks for: each of these would take minutes, or run on for ever,
// if a rule or a fold were followed as written.
TEST(ICalendarReader, HostileFilesCostLittle) {
  // Each fold adds a single y, so the unfolded summary is the x and 200000 more characters.
  // Copying the whole text again at each fold would make the cost grow with the square of their
  // number.
  const std::string folded = "SUMMARY:x" + [] {
    std::string folds;
    for (int i = 0; i < 200000; ++i) folds += "\r\n y";
    return folds;
  }() + "\r\n";
  const auto file = ReadFile(Calendar(
      Event("SUMMARY:many\r\nDTSTART:20240101T000000\r\nRRULE:FREQ=DAILY;COUNT=1000000\r\n") +
      Event("SUMMARY:every second\r\nDTSTART:20240101T000000\r\nRRULE:FREQ=SECONDLY\r\n") +
      Event("DTSTART;VALUE=DATE:20240101\r\n" + folded)));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->events.size(), 3u);
  // Of the million days, those of 2024 are taken, and the range ends the work on this rule.
  EXPECT_EQ(file->events[0].occurrences.size(), 366u);
  EXPECT_EQ(file->events[2].summary.size(), 200001u);
  // The range cannot stop the rule that repeats every second: 100000 seconds are less than 28
  // hours, far inside 2024. A limit on the times taken and one on the steps of the rule stop it
  // instead, and the sentence names both.
  EXPECT_EQ(file->report.leftOut,
            (std::vector<std::string>{
                "\"many\" 2024-01-01: its times outside 2024-01-01 to 2024-12-31 are left out",
                "\"every second\" 2024-01-01: repeats more often than can be taken; what comes "
                "after its first 100000 times, or a million steps of its rule, is left out"}));
}

// Each event has a UID of its own, as events that share one can belong together, like the weekly
// meeting and its moved date above.
TEST(ICalendarReader, AHundredThousandEventsAreAllTaken) {
  std::string events;
  for (int i = 0; i < 100000; ++i)
    events += Event("UID:" + std::to_string(i) + "\r\nSUMMARY:e\r\nDTSTART:20240305T100000Z\r\n");
  const auto file = ReadFile(Calendar(events));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->events.size(), 100000u);
}

}  // namespace
}  // namespace temporia::testing
