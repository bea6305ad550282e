/*
 * Feeds calendar events to the import and compares the note file's bytes afterwards, record by
 * record and line by line. Most tests build events by hand, run ImportEvents on a NoteFileOnDisk
 * and decode the months with Record and Lines; two start from iCalendar text and so cover the
 * reader as well. The report is checked beside the bytes, since it has to account for what was
 * placed, what was there already and what found no room.
 */
#include "interchange/note_import.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/padding.h"
#include "interchange/icalendar_writer.h"
#include "interchange/note_files.h"
#include "interchange/stored_notes.h"
#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

namespace chrono = std::chrono;

chrono::sys_days Day(int year, unsigned month, unsigned day) {
  return chrono::sys_days(chrono::year(year) / month / day);
}

// An event of one day: its single occurrence has the same first and last day and neither a start
// nor an end time. A test that needs times sets them on occurrences[0] afterwards.
CalendarEvent AllDay(chrono::sys_days day, std::string summary, std::string description = "") {
  return {"", std::move(summary), std::move(description), {{day, day, {}, {}}}, {}, {}};
}

std::vector<std::string> Lines(const MonthRecord& record, int day) {
  std::vector<std::string> lines;
  for (int line = 1; line <= LinesPerDay; ++line) lines.push_back(record.Line(day, line).Str());
  return lines;
}

// Reads the file afresh from the disk and decodes the record at that place, counted from 0. The
// file must hold at least number + 1 whole records, since nothing here checks its length.
MonthRecord Record(const NoteFileOnDisk& file, std::size_t number) {
  MonthRecordBytes bytes;
  std::copy_n(file.Bytes().begin() + static_cast<std::ptrdiff_t>(number * MonthRecordSize),
              MonthRecordSize, bytes.begin());
  return DecodeMonthRecord(bytes);
}

const std::string Blank(18, ' ');

// The gap in the description goes when keeping it would leave text out.
TEST(NoteImport, AnEventFillsAnEmptyDayAsTheEditorsWouldHave) {
  CalendarEvent meeting = AllDay(Day(2024, 3, 5), "Team meeting about the budget",
                                 "Room 4.12\n\nBring the figures of last quarter\n");
  meeting.occurrences[0].startTime = chrono::hours(10) + chrono::minutes(30);
  meeting.occurrences[0].endTime = chrono::hours(12);
  NoteFileOnDisk file;

  const ImportReport report = ImportEvents(file.store, {meeting}).Take();

  ASSERT_EQ(file.Bytes().size(), MonthRecordSize);
  const MonthRecord record = Record(file, 0);
  EXPECT_EQ(record.Month, 3);
  EXPECT_EQ(record.Year, 2024);
  // "Team meeting" fills the title, and the time leads the next line, where "10:30-12:00 about"
  // still fits in 18 characters. That makes three lines; the description with its gap would take
  // four more, seven in a day of six, so the gap is dropped and the text just fits.
  EXPECT_EQ(
      Lines(record, 5),
      (std::vector<std::string>{"Team meeting ", "10:30-12:00 about ", "the budget        ",
                                "Room 4.12         ", "Bring the figures ", "of last quarter   "}));
  EXPECT_EQ(Lines(record, 4), std::vector<std::string>(6, Blank));
  EXPECT_TRUE(report.leftOut.empty());
  EXPECT_EQ(report.eventsPlaced, 1);
  EXPECT_EQ(report.recordsWritten, 1);
}

// On a day that has notes of its own, the gap in the description is not worth the line it takes.
TEST(NoteImport, NothingTheDayHoldsIsOverwritten) {
  MonthRecord march = EmptyMonth(2024, 3);
  Store(march, 5, TitleLine, "Own title");
  Store(march, 5, 2, "own note");
  Store(march, 5, 4, "another");
  NoteFileOnDisk file(Bytes(march));

  const ImportReport report =
      ImportEvents(file.store,
                   {AllDay(Day(2024, 3, 5), "Dentist", "bring the card\n\nand the letter")})
          .Take();

  EXPECT_EQ(
      Lines(Record(file, 0), 5),
      (std::vector<std::string>{"Own title    ", "own note          ", "Dentist           ",
                                "another           ", "bring the card    ", "and the letter    "}));
  EXPECT_TRUE(report.leftOut.empty());
}

TEST(NoteImport, ImportingTheSameEventsAgainChangesNothing) {
  const std::vector<CalendarEvent> events = {
      AllDay(Day(2024, 3, 5), "Dentist", "bring the card"),
      AllDay(Day(2024, 3, 5), "Tea with Ann and Bob", "at the station"),
      {"", "Holiday", "", {{Day(2024, 3, 10), Day(2024, 3, 12), chrono::hours(9), {}}}, {}, {}},
      // More than the day holds, with a gap: one left empty would be filled at the next import.
      AllDay(Day(2024, 3, 20), "Gaps", "a\n\nb\nc\nd\ne\nf")};
  NoteFileOnDisk file;
  ImportEvents(file.store, events);
  // With the gap the text would need more than six lines, so it closes up: the title and a to e
  // fill the day, and f finds no room.
  EXPECT_EQ(Lines(Record(file, 0), 20),
            (std::vector<std::string>{"Gaps         ", Padded("a", 18), Padded("b", 18),
                                      Padded("c", 18), Padded("d", 18), Padded("e", 18)}));
  const std::string once = file.Bytes();

  const ImportReport again = ImportEvents(file.store, events).Take();

  EXPECT_EQ(file.Bytes(), once);
  // The fourth event still has its f left over, so it counts neither as present nor as placed.
  EXPECT_EQ(again.eventsPresent, 3);
  EXPECT_EQ(again.eventsPlaced, 0);
  EXPECT_EQ(again.recordsWritten, 0);
  // The start time stands on the first of the three days only; the days after it carry the summary
  // without a time.
  EXPECT_EQ(Lines(Record(file, 0), 10)[1], "09:00             ");
  EXPECT_EQ(Lines(Record(file, 0), 11)[1], Blank);
  EXPECT_EQ(Lines(Record(file, 0), 12)[0], "Holiday      ");
}

TEST(NoteImport, MonthsAreUpdatedInTheirFirstRecordAndNewOnesAppendedInDateOrder) {
  const MonthRecord may = EmptyMonth(2024, 5);
  const MonthRecord march = EmptyMonth(2024, 3);
  MonthRecord marchAgain = EmptyMonth(2024, 3);
  Store(marchAgain, 1, TitleLine, "never shown");
  NoteFileOnDisk file(Bytes(may) + Bytes(march) + Bytes(marchAgain));

  const ImportReport report =
      ImportEvents(file.store,
                   {AllDay(Day(2025, 1, 1), "New Year"), AllDay(Day(2024, 3, 1), "March"),
                    AllDay(Day(2024, 1, 9), "January"), AllDay(Day(2024, 5, 2), "May")})
          .Take();

  ASSERT_EQ(file.Bytes().size(), 5 * MonthRecordSize);
  // The three records there keep their places, and the two new months follow in date order
  // although the events came in another. March goes into record 1, the first of its month, and
  // record 2 keeps its text.
  const std::vector<std::pair<std::string, std::string>> expected = {{"2024-05", "May          "},
                                                                     {"2024-03", "March        "},
                                                                     {"2024-03", "never shown  "},
                                                                     {"2024-01", "January      "},
                                                                     {"2025-01", "New Year     "}};
  // The day whose title is compared in each record, in the same order as the expected list.
  const int days[] = {2, 1, 1, 9, 1};
  for (std::size_t n = 0; n < expected.size(); ++n) {
    const MonthRecord record = Record(file, n);
    EXPECT_EQ(IsoDate(record.Year, record.Month, 1).substr(0, 7), expected[n].first) << n;
    EXPECT_EQ(record.Line(days[n], TitleLine).Str(), expected[n].second) << n;
  }
  // May, the first March and the two new Januaries; the second March is not written.
  EXPECT_EQ(report.recordsWritten, 4);
  ASSERT_EQ(report.fileWarnings.size(), 1u);
  EXPECT_NE(report.fileWarnings[0].find("record 2 holds 2024-03 again"), std::string::npos);
}

// A save cut short leaves part of a record at the end: the open takes it off and says so, and the
// month goes where a whole record can be read again.
TEST(NoteImport, APartRecordAtTheEndIsTakenOffBeforeTheImportAppends) {
  const std::string march = Bytes(EmptyMonth(2024, 3));
  NoteFileOnDisk file(march + "partial");
  ASSERT_EQ(file.opening.repairs.size(), 1u);
  EXPECT_NE(file.opening.repairs[0].find("ended in 7 bytes"), std::string::npos);
  // The open has already cut the file back to its whole record, before any import runs. Without
  // that, the appended month would start 7 bytes off a record boundary and Record could not find
  // it.
  EXPECT_EQ(file.Bytes(), march);

  const Result<ImportReport> report = ImportEvents(file.store, {AllDay(Day(2024, 4, 1), "April")});
  EXPECT_TRUE(report);
  ASSERT_EQ(file.Bytes().size(), 2 * MonthRecordSize);
  EXPECT_EQ(file.Bytes().substr(0, MonthRecordSize), march);
  EXPECT_EQ(Lines(Record(file, 1), 1)[0], "April        ");
}

TEST(NoteImport, EachOccurrenceIsTakenAndLongOnesOnlyInPart) {
  CalendarEvent weekly = AllDay(Day(2024, 3, 5), "Choir");
  // Both fall in March but start at different hours, so a time taken from the first occurrence for
  // both would show on the 12th.
  weekly.occurrences = {{Day(2024, 3, 5), Day(2024, 3, 5), chrono::hours(19), {}},
                        {Day(2024, 3, 12), Day(2024, 3, 12), chrono::hours(20), {}}};
  const CalendarEvent sabbatical = {
      "", "Sabbatical", "", {{Day(2024, 1, 1), Day(2026, 1, 1), {}, {}}}, {}, {}};
  NoteFileOnDisk file;
  const ImportReport report = ImportEvents(file.store, {weekly, sabbatical}).Take();
  // From 1 January 2024 to 1 January 2026 are 366 + 365 + 1 = 732 days, both ends counted. The
  // first 366 are exactly the leap year 2024, hence the last day expected below.
  EXPECT_EQ(
      report.eventWarnings,
      (std::vector<std::string>{
          "\"Sabbatical\" 2024-01-01: lasts 732 days; only its first 366 days are imported"}));
  // The bytes are opened again in a second store, so the scan sees what reached the disk and
  // nothing the first store may hold.
  NoteFileOnDisk copy(file.Bytes());
  const std::vector<NoteDay> days = DaysWithNotes(ScanNoteFile(copy.store));
  ASSERT_EQ(days.size(), 366u);
  EXPECT_EQ(IsoDate(days.back().year, days.back().month, days.back().day), "2024-12-31");
  // January and February come before it as records 0 and 1, made for the long event.
  const MonthRecord march = Record(file, 2);
  EXPECT_EQ(march.Month, 3);
  EXPECT_EQ(Lines(march, 5)[1], "19:00             ");
  EXPECT_EQ(Lines(march, 12)[1], "20:00             ");
}

// The wrapping passes the rest of the text on without copying it, and no day takes more than
// five lines: megabytes of summary cost their length once, not once a line.
TEST(NoteImport, AHugeSummaryFillsItsDayAndNamesTheRestShortly) {
  // Each word takes six characters with its blank, 2.4 million in all. The title holds two words
  // and each of the five note lines three, 17 words together, so the rest begins with "word7
  // word8".
  std::string summary;
  for (int i = 0; i < 400000; ++i) summary += "word" + std::to_string(i % 10) + " ";
  NoteFileOnDisk file;
  const ImportReport report = ImportEvents(file.store, {AllDay(Day(2024, 3, 5), summary)}).Take();
  EXPECT_EQ(
      Lines(Record(file, 0), 5),
      (std::vector<std::string>{"word0 word1  ", "word2 word3 word4 ", "word5 word6 word7 ",
                                "word8 word9 word0 ", "word1 word2 word3 ", "word4 word5 word6 "}));
  ASSERT_EQ(report.leftOut.size(), 1u);
  // The line left out is named by its beginning, not quoted whole, or the report would grow with
  // the summary.
  EXPECT_LT(report.leftOut[0].size(), 200u);
  EXPECT_NE(report.leftOut[0].find(" 2024-03-05: on 2024-03-05 no room for \"word7 word8"),
            std::string::npos)
      << report.leftOut[0];
}

// What the program holds, exported, imported into an empty note file and exported again, gives
// the same calendar: the way a user moves notes to another machine through another calendar.
TEST(NoteImport, AnExportImportedIntoAnEmptyFileExportsTheSame) {
  // Cases that could be lost on the way: leading blanks, commas, semicolons and backslashes, which
  // iCalendar escapes, an empty line between notes, bytes beyond ASCII, and a day with nothing but
  // its last line.
  MonthRecord march = EmptyMonth(2024, 3);
  Store(march, 5, TitleLine, "Dentist 10:30");
  Store(march, 5, 2, "  indented, too");
  Store(march, 5, 4, "after a gap; \\o/");
  Store(march, 6, TitleLine, "  M\x81ller \xC4\xC4");
  Store(march, 29, 6, "only the last line");
  MonthRecord december = EmptyMonth(1999, 12);
  Store(december, 31, TitleLine, "Party");
  NoteFileOnDisk original(Bytes(march) + Bytes(december));
  // A fixed stamp, as is the identity below, so that two exports can differ only in what the notes
  // hold.
  const chrono::sys_seconds stamp = chrono::sys_days(chrono::year(2026) / 12 / 22);

  const auto exportOf = [&](NoteFileOnDisk& file) {
    std::ostringstream out;
    std::vector<std::string> warnings;
    WriteICalendar(out, DaysWithNotes(ScanNoteFile(file.store)), stamp,
                   "00000000000000000000000000000001", warnings);
    return out.str();
  };
  const std::string first = exportOf(original);
  const auto calendar = ReadICalendar(
      first,
      {{Day(2024, 1, 1), Day(2024, 12, 31)}, false, [](chrono::sys_seconds utc) { return utc; }});
  ASSERT_TRUE(calendar);
  NoteFileOnDisk copy;
  const ImportReport report = ImportEvents(copy.store, calendar->events).Take();

  EXPECT_EQ(exportOf(copy), first);
  // One event for each day with text, three in March 2024 and one in December 1999, which comes in
  // although the range given to the reader is 2024.
  EXPECT_EQ(report.eventsPlaced, 4);
  EXPECT_TRUE(report.leftOut.empty());
}

// Like Record, but for bytes already in hand, as the fake machine returns them.
MonthRecord RecordIn(const std::string& bytes, std::size_t number) {
  MonthRecordBytes record;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(number * MonthRecordSize),
              MonthRecordSize, record.begin());
  return DecodeMonthRecord(record);
}

// The whole import on the fake machine, every file through the host's seam: the calendar file
// read in pieces, twice, the note file's months read only when an event falls in them, the one
// no event touches left as it was.
TEST(NoteImport, RunsOnTheFakeMachineThroughTheHostsFiles) {
  FakeMachine machine;
  MonthRecord march = EmptyMonth(2024, 3);
  Store(march, 5, TitleLine, "Own");
  MonthRecord may = EmptyMonth(2024, 5);
  Store(may, 1, TitleLine, "May Day");
  machine.WriteFile("NOTEFILE.TPR", Bytes(march) + Bytes(may));
  machine.WriteFile("events.ics",
                    "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20240305\r\n"
                    "SUMMARY:Tea\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20240706\r\n"
                    "SUMMARY:Fair\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  // Opened in capitals although written in small letters, so the name is matched without regard to
  // case.
  CalendarFileText text(machine.files.Open("EVENTS.ICS", FileMode::Read).Take());
  const Result<ParsedCalendar> calendar = ParseICalendar(text);
  ASSERT_TRUE(calendar) << calendar.Error().reason;
  NoteFileStore store;
  ASSERT_EQ(store.Open(machine.files, "NOTEFILE.TPR").Take().outcome, NoteFileOpened::Existing);
  // The order matters: Prepare comes before the first Take, and Take only hands the import an
  // event. The months are on the disk after Write, and the report is read after that.
  NoteImport import(store);
  import.Prepare();
  const ReadOptions options{
      {Day(2024, 1, 1), Day(2024, 12, 31)}, false, [](chrono::sys_seconds utc) { return utc; }};
  calendar->TakeEvents(options, [&](const CalendarEvent& event) { import.Take(event); });
  ASSERT_TRUE(import.Write());
  store.Close();

  // March is updated in place and July is appended. May is not counted, and its bytes must be the
  // ones it began with.
  EXPECT_EQ(import.Report().recordsWritten, 2);
  const std::string bytes = machine.FileBytes("NOTEFILE.TPR");
  ASSERT_EQ(bytes.size(), 3 * MonthRecordSize);
  EXPECT_EQ(Lines(RecordIn(bytes, 0), 5)[0], "Own          ");
  EXPECT_EQ(Lines(RecordIn(bytes, 0), 5)[1], "Tea" + std::string(15, ' '));
  EXPECT_EQ(bytes.substr(MonthRecordSize, MonthRecordSize), Bytes(may));
  EXPECT_EQ(RecordIn(bytes, 2).Month, 7);
  EXPECT_EQ(Lines(RecordIn(bytes, 2), 6)[0], "Fair         ");
}

}  // namespace
}  // namespace temporia::testing
