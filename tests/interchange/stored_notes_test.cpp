#include "interchange/stored_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/note_files.h"

namespace temporia::testing {
namespace {

// Reduced to ISO dates, both the choice of days and their order can be compared in one step.
std::vector<std::string> Dates(const std::vector<NoteDay>& days) {
  std::vector<std::string> dates;
  for (const NoteDay& day : days) dates.push_back(IsoDate(day.year, day.month, day.day));
  return dates;
}

TEST(StoredNotes, DaysComeInDateOrderAsTheScreensShowThem) {
  // With January 2025 stored ahead of March 2024, the expected order can come only from the dates,
  // not from the place of the records.
  MonthRecord january = EmptyMonth(2025, 1);
  Store(january, 2, TitleLine, "New Year");
  MonthRecord march = EmptyMonth(2024, 3);
  march.Line(5, TitleLine) = "Dentist appointm";  // 16 characters, of which 13 are shown
  Store(march, 5, 3, "  10:30");
  Store(march, 5, 5, "bring the card");
  Store(march, 31, 6, "last day");
  NoteFileOnDisk file(Bytes(january) + Bytes(march));

  const NoteFileScan scan = ScanNoteFile(file.store);
  const std::vector<NoteDay> days = DaysWithNotes(scan);

  EXPECT_TRUE(scan.warnings.empty());
  ASSERT_EQ(Dates(days), (std::vector<std::string>{"2024-03-05", "2024-03-31", "2025-01-02"}));
  EXPECT_EQ(days[0].title, "Dentist appoi");
  EXPECT_EQ(days[0].notes, (std::vector<std::string>{"  10:30", "", "bring the card"}));
  EXPECT_EQ(days[1].title, "");
  EXPECT_EQ(days[1].notes, (std::vector<std::string>{"last day"}));
  EXPECT_EQ(days[2].title, "New Year");
  EXPECT_TRUE(days[2].notes.empty());
}

TEST(StoredNotes, WhatTheProgramNeverShowsIsLeftOutWithAWord) {
  MonthRecord first = EmptyMonth(2024, 3);
  Store(first, 1, TitleLine, "first");
  MonthRecord again = EmptyMonth(2024, 3);
  Store(again, 2, TitleLine, "second");
  MonthRecord noMonth = EmptyMonth(2024, 13);
  Store(noMonth, 1, TitleLine, "nowhere");
  MonthRecord february = EmptyMonth(2023, 2);
  Store(february, 28, TitleLine, "last day");
  Store(february, 29, TitleLine, "no such day");
  MonthRecord leapFebruary = EmptyMonth(2024, 2);
  Store(leapFebruary, 29, TitleLine, "leap day");

  struct Case {
    std::string file;
    std::string warning;
    std::vector<std::string> dates;
    NoteFileOnDisk::Access access = NoteFileOnDisk::ForWriting;
  };
  const Case cases[] = {
      {Bytes(first) + Bytes(again),
       "record 1 holds 2024-03 again (first in record 0); TEMPORIA shows and saves only the first",
       {"2024-03-01"}},
      {Bytes(noMonth), "record 0 holds month 13, which no calendar shows", {}},
      {Bytes(february), "record 0 (2023-02) holds text past the month's last day", {"2023-02-28"}},
      // An open for writing takes off what a save cut short; list reads the file as it is.
      {Bytes(first) + std::string(100, 'x'),
       "the file ends in 100 bytes that are no whole record",
       {"2024-03-01"},
       NoteFileOnDisk::ForReading},
  };
  for (const Case& c : cases) {
    NoteFileOnDisk file(c.file, c.access);
    const NoteFileScan scan = ScanNoteFile(file.store);
    // Exactly one warning per file, so a case also fails if its contents set off a second message.
    ASSERT_EQ(scan.warnings.size(), 1u) << c.warning;
    EXPECT_NE(scan.warnings[0].find(c.warning), std::string::npos) << scan.warnings[0];
    EXPECT_EQ(Dates(DaysWithNotes(scan)), c.dates) << c.warning;
  }

  // The day 29 that is reported for 2023 is a real day in 2024 and must pass without a warning.
  NoteFileOnDisk leap(Bytes(leapFebruary));
  const NoteFileScan scan = ScanNoteFile(leap.store);
  EXPECT_TRUE(scan.warnings.empty());
  EXPECT_EQ(Dates(DaysWithNotes(scan)), (std::vector<std::string>{"2024-02-29"}));
}

// More months than go out at once: a month the file holds stays where it is, the new ones follow
// its last record in date order whichever batch they went in, and a later change of one goes to
// the record it was given.
TEST(ChangedMonths, NewMonthsFollowTheLastRecordInDateOrderAndStayThere) {
  constexpr int NewMonths = 70;
  NoteFileOnDisk file(Bytes(EmptyMonth(2026, 1)));
  NoteFileScan scan = ScanNoteFile(file.store);
  ChangedMonths months;
  months.Load(scan);
  const auto change = [&](std::uint16_t year, std::uint16_t month, std::string_view title) {
    ChangedMonths::Month& changed = months.Of(year, month);
    Store(changed.record, 1, TitleLine, title);
    changed.changed = true;
    return changed.record;
  };
  std::string expected = Bytes(change(2026, 1, "kept"));
  std::vector<MonthRecord> added;
  for (int i = NewMonths - 1; i >= 0; --i)  // the latest first: the file still goes by date
    added.push_back(change(static_cast<std::uint16_t>(2030 + i / 12),
                           static_cast<std::uint16_t>(1 + i % 12), "new"));
  for (auto record = added.rbegin(); record != added.rend(); ++record) expected += Bytes(*record);
  int written = 0;
  ASSERT_TRUE(months.Write(file.store, written));
  EXPECT_EQ(written, NewMonths + 1);
  EXPECT_TRUE(file.Bytes() == expected);

  expected.replace(MonthRecordSize, MonthRecordSize, Bytes(change(2030, 1, "later")));
  ASSERT_TRUE(months.Write(file.store, written));
  EXPECT_EQ(written, 1);
  EXPECT_TRUE(file.Bytes() == expected);
}

// A month let go of and asked for again is the month it was, to the bytes past each line's length
// and the length byte of a damaged record, whether it is saved packed or in hand, midway or at the
// end.
TEST(ChangedMonths, AChangedMonthLetGoOfComesBackAsItWasToTheByte) {
  MonthRecordBytes damaged = EncodeMonthRecord(EmptyMonth(2026, 1));
  damaged[4 + (2 * LinesPerDay + 1) * (NoteWidth + 1)] = 40;  // day 3, line 2
  const MonthRecord february = EmptyMonth(2026, 2);
  NoteFileOnDisk file(std::string(damaged.begin(), damaged.end()) + Bytes(february));
  const NoteFileIndex index = IndexNoteFile(file.store);
  ChangedMonths months;
  months.Index(file.store, index);

  ChangedMonths::Month& january = months.Of(2026, 1);
  Store(january.record, 1, TitleLine, "changed");
  NoteLine& cut = january.record.Line(2, 2);
  cut = "abcdefgh  ij";
  cut.length = 4;  // what follows stays in the record as it stands
  january.changed = true;
  const std::string januaryBytes = Bytes(january.record);
  months.Of(2026, 2);
  ChangedMonths::Month& march = months.Of(2026, 3);
  Store(march.record, 31, 6, "the last line");
  march.changed = true;
  const std::string marchBytes = Bytes(march.record);

  months.LetGo();
  EXPECT_TRUE(months.Holds(2026, 1) && months.Holds(2026, 3));
  EXPECT_FALSE(months.InHand(2026, 1) || months.InHand(2026, 3));
  EXPECT_FALSE(months.Holds(2026, 2)) << "an unchanged month is read again when asked for";
  ChangedMonths::Month& again = months.Of(2026, 1);
  EXPECT_TRUE(Bytes(again.record) == januaryBytes);
  EXPECT_TRUE(months.InHand(2026, 1));
  Store(again.record, 31, TitleLine, "in hand");  // over what was packed
  const std::string changedAgain = Bytes(again.record);

  // Midway the months the file holds are saved, and a new one waits to be appended by Write.
  int written = 0;
  ASSERT_TRUE(months.WriteHeld(file.store, written));
  EXPECT_EQ(written, 1);
  EXPECT_TRUE(file.Bytes() == changedAgain + Bytes(february));
  // Changed back after that save to what the file held before it, it is packed against what the
  // file holds now.
  again.record.Line(31, TitleLine) = std::string(NoteWidth, ' ');
  again.changed = true;
  const std::string changedBack = Bytes(again.record);
  months.LetGo();
  EXPECT_TRUE(Bytes(months.Of(2026, 1).record) == changedBack);
  ASSERT_TRUE(months.Write(file.store, written));
  EXPECT_EQ(written, 2);
  EXPECT_TRUE(file.Bytes() == changedBack + Bytes(february) + marchBytes);
}

}  // namespace
}  // namespace temporia::testing
