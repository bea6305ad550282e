/*
 * Exports note days through WriteICalendar into a string and checks the result in several ways:
 * against the full expected text, line by line for folding, through libical's own parser, and by
 * the warnings for days that cannot be written. The time stamp and the identifier of the note file
 * are fixed, so the same days give the same text on every run.
 */
#include "interchange/icalendar_writer.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <sstream>

namespace temporia::testing {
namespace {

namespace chrono = std::chrono;

// Appears in the exports as DTSTAMP:20261222T041209Z.
const chrono::sys_seconds Stamp = chrono::sys_days(chrono::year(2026) / 12 / 22) +
                                  chrono::hours(4) + chrono::minutes(12) + chrono::seconds(9);

// The 32 hex digits become the part of each UID between the date and "@temporia".
std::string Export(const std::vector<NoteDay>& days, std::vector<std::string>& warnings) {
  std::ostringstream out;
  WriteICalendar(out, days, Stamp, "0123456789abcdef0123456789abcdef", warnings);
  return out.str();
}

// DTEND is the day after, so 31 December 2024 ends on 1 January 2025. The empty line inside a note
// survives as two escaped line breaks in a row, a day with an empty title gets no SUMMARY, and
// byte 0x81 of the DOS character set comes out as ü in UTF-8.
TEST(ICalendarWriter, OneAllDayEventPerDayWithTheNoteFileAndDateInItsUid) {
  std::vector<std::string> warnings;
  const std::string ics =
      Export({{2024, 3, 5, "Tea, 5;\\", {"10:30", "", "M\x81ller"}}, {2024, 12, 31, "", {"last"}}},
             warnings);
  EXPECT_EQ(ics,
            "BEGIN:VCALENDAR\r\n"
            "VERSION:2.0\r\n"
            "PRODID:-//TEMPORIA//temporia-notes " TEMPORIA_VERSION
            "//EN\r\n"
            "CALSCALE:GREGORIAN\r\n"
            "BEGIN:VEVENT\r\n"
            "UID:20240305-0123456789abcdef0123456789abcdef@temporia\r\n"
            "DTSTAMP:20261222T041209Z\r\n"
            "DTSTART;VALUE=DATE:20240305\r\n"
            "DTEND;VALUE=DATE:20240306\r\n"
            "SUMMARY:Tea\\, 5\\;\\\\\r\n"
            "DESCRIPTION:10:30\\n\\nMüller\r\n"
            "END:VEVENT\r\n"
            "BEGIN:VEVENT\r\n"
            "UID:20241231-0123456789abcdef0123456789abcdef@temporia\r\n"
            "DTSTAMP:20261222T041209Z\r\n"
            "DTSTART;VALUE=DATE:20241231\r\n"
            "DTEND;VALUE=DATE:20250101\r\n"
            "DESCRIPTION:last\r\n"
            "END:VEVENT\r\n"
            "END:VCALENDAR\r\n");
  EXPECT_TRUE(warnings.empty());
}

// Line-drawing characters take three octets each in UTF-8, so a fold that counted characters,
// or cut by octets alone, would show here.
TEST(ICalendarWriter, LongLinesAreFoldedAt75OctetsBetweenCharacters) {
  // Byte 0xCD is ═ in the DOS character set. A row of 18 takes 54 octets, so "DESCRIPTION:", one
  // row and its escaped line break make 68; two more characters reach 74, and a third would pass
  // 75.
  const std::string line(18, '\xCD');
  std::vector<std::string> warnings;
  const std::string ics = Export({{2024, 3, 5, "", {line, line, line, line, line}}}, warnings);

  std::string unfolded;
  std::istringstream lines(ics);
  for (std::string physical; std::getline(lines, physical);) {
    ASSERT_TRUE(physical.ends_with('\r'));
    physical.pop_back();
    EXPECT_LE(physical.size(), 75u);
    ASSERT_FALSE(physical.empty());
    // In UTF-8 a byte of the form 10xxxxxx continues a character. The space that marks a folded
    // line is skipped before looking.
    EXPECT_NE(static_cast<unsigned char>(physical[physical[0] == ' ' ? 1 : 0]) & 0xC0, 0x80u)
        << "a continuation begins inside a character";
    if (physical[0] == ' ')
      unfolded += physical.substr(1);
    else
      unfolded += "\n" + physical;
  }
  std::string row;
  for (int i = 0; i < 18; ++i) row += "═";
  // The line breaks at both ends of the searched text make it match a complete line, so nothing
  // may be lost or added by the folds.
  EXPECT_NE(unfolded.find("\nDESCRIPTION:" + row + "\\n" + row + "\\n" + row + "\\n" + row + "\\n" +
                          row + "\n"),
            std::string::npos)
      << unfolded;
}

// libical itself finds nothing wrong in an export: no property it cannot read, and in every event
// what RFC 5545 requires of one (UID, DTSTAMP) exactly once.
TEST(ICalendarWriter, AnExportIsValidICalendarToLibical) {
  // The day after 9999-12-31 has a year of five digits, which an iCalendar date cannot hold, so
  // the last day tests the upper edge.
  std::vector<std::string> warnings;
  const std::string ics = Export({{2024, 3, 5, "Tea, 5;\\", {"10:30", "", std::string(18, '\xCD')}},
                                  {3001, 1, 1, "", {"far"}},
                                  {9999, 12, 31, "", {"end"}}},
                                 warnings);
  icalcomponent* calendar = icalparser_parse_string(ics.c_str());
  ASSERT_NE(calendar, nullptr);
  // The parser returns a calendar even when a property is bad and records the error inside it, so
  // a non-null result alone proves little.
  EXPECT_EQ(icalcomponent_count_errors(calendar), 0);
  EXPECT_EQ(icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT), 3);
  for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
       event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    EXPECT_EQ(icalcomponent_count_properties(event, ICAL_UID_PROPERTY), 1);
    EXPECT_EQ(icalcomponent_count_properties(event, ICAL_DTSTAMP_PROPERTY), 1);
    EXPECT_TRUE(icaltime_is_date(icalcomponent_get_dtstart(event)));
  }
  // The parsed tree belongs to the caller, and freeing the calendar frees its events too.
  icalcomponent_free(calendar);
}

// Years 0 and 10000 lie just outside what can be written. Their days must leave no trace in the
// export, while the day between them is kept and the warnings follow the order of the days.
TEST(ICalendarWriter, AYearWithoutFourDigitsIsNamedAndLeftOut) {
  std::vector<std::string> warnings;
  const std::string ics =
      Export({{0, 3, 5, "zero", {}}, {2024, 3, 5, "kept", {}}, {10000, 1, 1, "far", {}}}, warnings);
  EXPECT_NE(ics.find("SUMMARY:kept"), std::string::npos);
  EXPECT_EQ(ics.find("zero"), std::string::npos);
  EXPECT_EQ(ics.find("far"), std::string::npos);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "0000-03-05: iCalendar has no such year; this day is left out");
  EXPECT_EQ(warnings[1], "10000-01-01: iCalendar has no such year; this day is left out");
}

}  // namespace
}  // namespace temporia::testing
