// A note file as TEMPORIA sees it: for each month the first record that holds it, which is the
// one the program finds, shows and saves, and a word about everything in the file that the
// program never shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/month_record.h"
#include "files/note_file.h"

namespace temporia {

struct StoredMonth {
  std::uint64_t recordNumber;
  MonthRecord record;
};

struct NoteFileScan {
  std::vector<StoredMonth> months;  // in the order of the file
  std::uint64_t wholeRecords = 0;
  std::uint64_t trailingBytes = 0;  // the start of a record the file ends in
  std::vector<std::string> warnings;
};

// Reads the whole file. A read error ends the run (RuntimeError).
NoteFileScan ScanNoteFile(NoteFileStore& store);

// Where each month that TEMPORIA shows is stored, from one pass over the file that keeps no
// record: enough to read the months one at a time, in date order, however large the file.
struct NoteFileIndex {
  struct Entry {
    std::uint16_t year;
    std::uint16_t month;
    std::uint64_t recordNumber;
  };
  std::vector<Entry> months;  // in date order, each month once
  std::uint64_t wholeRecords = 0;
  std::vector<std::string> warnings;  // as those of a scan
  const Entry* Find(std::uint16_t year, std::uint16_t month) const;
};

NoteFileIndex IndexNoteFile(NoteFileStore& store);

// The days of the month that TEMPORIA shows: 28 to 31.
int MonthLengthOf(std::uint16_t month, std::uint16_t year);

// A day that holds a title or a note, its text in code page 437 with the trailing blanks of each
// line gone.
struct NoteDay {
  std::uint16_t year;
  std::uint16_t month;
  int day;
  std::string title;               // the 13 characters the program shows of line 1
  std::vector<std::string> notes;  // the note lines from the first to the last that holds text
};

// In date order.
std::vector<NoteDay> DaysWithNotes(const NoteFileScan& scan);

// The days from first to last, both included, that hold a title or a note, in date order, each
// month read from the store only when visit is done with the one before: the memory of a month.
void VisitDays(NoteFileStore& store, const NoteFileIndex& index, std::chrono::sys_days first,
               std::chrono::sys_days last, const std::function<void(const NoteDay&)>& visit);

// Where the days from first to last whose title or a note line holds text (code page 437) lie,
// whatever the case of its letters: each month with such a day, and which of its days they are.
// Found in one pass over the file, which keeps no day's text, so a word on every day of a
// hundred years costs a few bytes a month.
struct NoteFinds {
  struct Month {
    std::uint16_t year;
    std::uint16_t month;
    std::uint64_t recordNumber;
    std::uint32_t days;  // bit d - 1 for day d
  };
  std::vector<Month> months;  // in date order
  bool Empty() const { return months.empty(); }
};

// The warnings of the scan go to warnings.
NoteFinds FindNotes(NoteFileStore& store, std::string_view text, std::chrono::sys_days first,
                    std::chrono::sys_days last, std::vector<std::string>& warnings);

// The days found, in date order, each month read from the store only when visit is done with
// the one before.
void VisitFinds(NoteFileStore& store, const NoteFinds& finds,
                const std::function<void(const NoteDay&)>& visit);

// The days from first to last, both included, in the order given.
std::vector<NoteDay> DaysBetween(const std::vector<NoteDay>& days, std::chrono::sys_days first,
                                 std::chrono::sys_days last);

// The days from first that hold a title or a note, count days in all, as TEMPORIA shows them:
// only the months they fall in are looked up, in one pass over the file.
std::vector<NoteDay> DaysAhead(NoteFileStore& store, std::chrono::sys_days first, int count);

// The months of a note file in memory while a command changes them. Write puts the changed ones
// back as TEMPORIA writes them: a month's first record where it stands, a month the file does
// not hold appended after the last record, in date order.
class ChangedMonths {
 public:
  struct Month {
    std::optional<std::uint64_t> recordNumber;  // none for a month the file does not hold yet
    MonthRecord record;
    bool changed = false;
  };
  using Key = std::pair<std::uint16_t, std::uint16_t>;  // year, month

  // The months of the scan, moved out of it.
  void Load(NoteFileScan& scan);
  // The months of the index instead, each read from the store when it is first asked for.
  void Index(NoteFileStore& store, const NoteFileIndex& index);
  // Months read, made or unpacked since the last LetGo: a caller that goes through the calendar
  // a day at a time lets go of them now and then, so they do not pile up.
  std::size_t Taken() const { return taken_; }
  // Forgets the unchanged months and packs the changed ones, to be unpacked by Of when asked
  // for again: where no month is in use, as no Month of Of stays valid.
  void LetGo();
  // For a month the file does not hold, a cleared record carrying month and year.
  Month& Of(std::uint16_t year, std::uint16_t month);
  // Whether Of gives the month as it stands here, packed or not, rather than the file's.
  bool Holds(std::uint16_t year, std::uint16_t month) const;
  // Whether Of gives it without unpacking it or reading it.
  bool InHand(std::uint16_t year, std::uint16_t month) const;
  // False when the months appended would take the file past the last record number.
  bool Fit() const;
  // The months that fit; the records written are counted in recordsWritten. A note file deleted
  // or replaced since it was opened gets none of them (NoteFileGone).
  [[nodiscard]] NoteFileSave Write(NoteFileStore& store, int& recordsWritten);
  // Only the changed months the file holds, each over its record, and let go of: what a long
  // command saves midway to hold fewer months. The new ones wait for Write, which appends them
  // in date order.
  [[nodiscard]] NoteFileSave WriteHeld(NoteFileStore& store, int& recordsWritten);

 private:
  // A changed month let go of: the lines unlike those the file holds (a cleared record for a
  // month it does not hold yet), each with its length byte and its characters up to the last one
  // that is not blank. A month an event or two a day went into is a few hundred bytes, so a
  // command that changes months all over a large calendar can hold every one of them.
  struct Packed {
    std::optional<std::uint64_t> recordNumber;
    bool changed = false;
    std::shared_ptr<const MonthRecordBytes> asRead;
    std::string lines;
  };
  MonthRecord BaseOf(Key key, std::optional<std::uint64_t> recordNumber) const;
  static void Pack(const Month& month, const MonthRecord& base, Packed& packed);
  static Month Unpack(const Packed& packed, const MonthRecord& base);
  void Rebase(Key key, const Month& month);
  // Each changed month, in hand or packed, in date order.
  void ForEachChanged(
      const std::function<void(std::optional<std::uint64_t>&, const MonthRecord&)>& visit);
  NoteFileSave WriteChanged(NoteFileStore& store, int& recordsWritten, bool newOnes);

  std::uint64_t recordCount_ = 0;     // for Fit; the store numbers the months it appends
  std::map<Key, Month> months_;       // in hand
  std::map<Key, Packed> packed_;      // of a month in hand, as it was when it was taken
  std::map<Key, MonthRecord> bases_;  // of the months in hand, what their packing is told against
  NoteFileStore* store_ = nullptr;    // where indexed months are read from
  const NoteFileIndex* index_ = nullptr;
  std::size_t taken_ = 0;
};

// 2024-03-05; a year of fewer than four digits is padded with zeros.
std::string IsoDate(std::uint16_t year, std::uint16_t month, int day);

}  // namespace temporia
