/*
 * Turns the month records of a note file into days of trimmed text, and keeps changed months in
 * memory until they are saved. Reading goes through one filter, ScanShownMonths, which passes on
 * the first record of each valid month and gathers warnings about the rest; scans, indexes and
 * searches build on it. An index or a set of finds holds record numbers, which VisitDays and
 * VisitFinds use to read the months again one at a time. ChangedMonths moves a month between three
 * states: in the file, in hand as a full record, and packed as its differences from a base.
 */
#include "interchange/stored_notes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <tuple>
#include <utility>

#include "calendar/calendar_math.h"
#include "console/padding.h"
#include "interchange/note_text.h"

namespace temporia {

namespace {

constexpr int FirstNoteLine = TitleLine + 1;

// 2024-03
std::string MonthText(const MonthRecord& record) {
  // Two 16-bit numbers and a dash take at most 11 characters, so the text is never cut.
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u", unsigned{record.Year}, unsigned{record.Month});
  return text;
}

bool HoldsText(const DayCell& cell) {
  return std::any_of(cell.Lines.begin(), cell.Lines.end(),
                     [](const NoteLine& line) { return !Trimmed(line.View()).empty(); });
}

// Asked only after WarningAbout has passed the record, so the month is 1 to 12. For a February of
// 28 days the search starts at index 28, the place of day 29.
bool HoldsTextPastMonthEnd(const MonthRecord& record) {
  const int length = MonthLengthOf(record.Month, record.Year);
  return std::any_of(record.Days.begin() + length, record.Days.end(), HoldsText);
}

NoteDay DayOf(const MonthRecord& record, int day) {
  NoteDay result{record.Year, record.Month, day, {}, {}};
  result.title = Trimmed(record.Line(day, TitleLine).View().substr(0, TitleWidth));
  for (int line = FirstNoteLine; line <= LinesPerDay; ++line)
    result.notes.push_back(Trimmed(record.Line(day, line).View()));
  DropEmptyEnds(result.notes);
  return result;
}

bool EarlierDay(const NoteDay& a, const NoteDay& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

std::chrono::sys_days DateOf(const NoteDay& day) {
  return std::chrono::sys_days(std::chrono::year(day.year) / static_cast<int>(day.month) / day.day);
}

// Whether any day of the month falls from first to last.
bool MonthMeets(std::uint16_t year, std::uint16_t month, std::chrono::sys_days first,
                std::chrono::sys_days last) {
  // Two spans meet when each begins no later than the other ends. From 2024-02-29 to 2024-03-01
  // both February and March pass, April fails the first test and January the second.
  const std::chrono::year_month shown = std::chrono::year(year) / static_cast<int>(month);
  return std::chrono::sys_days(shown / 1) <= last &&
         std::chrono::sys_days(shown / std::chrono::last) >= first;
}

void EachDayWithText(const MonthRecord& record, std::chrono::sys_days first,
                     std::chrono::sys_days last, const std::function<void(const NoteDay&)>& visit) {
  const int length = MonthLengthOf(record.Month, record.Year);
  for (int day = 1; day <= length; ++day) {
    const NoteDay noteDay = DayOf(record, day);
    if ((noteDay.title.empty() && noteDay.notes.empty()) || DateOf(noteDay) < first ||
        DateOf(noteDay) > last)
      continue;
    visit(noteDay);
  }
}

// No value means the record is shown. The month is tested before the repetition, so a record of
// month 13 is reported for its month even if it is marked as a repeat.
std::optional<std::string> WarningAbout(const ScannedRecord& scanned) {
  const MonthRecord& record = scanned.record;
  const std::string where = "record " + std::to_string(scanned.number);
  if (record.Month < 1 || record.Month > 12)
    return where + " holds month " + std::to_string(record.Month) +
           ", which no calendar shows; it is left out";
  if (scanned.repeatsAMonth)
    return where + " holds " + MonthText(record) + " again (first in record " +
           std::to_string(scanned.firstOfMonth) +
           "); TEMPORIA shows and saves only the first, so this one is left out";
  return std::nullopt;
}

// Every record TEMPORIA shows, with a warning about each it does not and about text it never
// shows, and about a part record at the end.
void ScanShownMonths(NoteFileStore& store, std::vector<std::string>& warnings,
                     const std::function<void(const ScannedRecord&)>& visit) {
  store.ScanRecords([&](const ScannedRecord& scanned) {
    if (std::optional<std::string> warning = WarningAbout(scanned)) {
      warnings.push_back(std::move(*warning));
      return;
    }
    // Unlike the two cases above, this warning does not leave the record out: its days within the
    // month are still visited.
    if (HoldsTextPastMonthEnd(scanned.record))
      warnings.push_back("record " + std::to_string(scanned.number) + " (" +
                         MonthText(scanned.record) +
                         ") holds text past the month's last day, which TEMPORIA never "
                         "shows; it is left out");
    visit(scanned);
  });
  if (const std::uint64_t trailing = store.TrailingBytes(); trailing > 0)
    warnings.push_back("the file ends in " + std::to_string(trailing) +
                       " bytes that are no whole record; TEMPORIA cannot read them either");
}

}  // namespace

// The calls depend on their order: GetMonthInfo sets length, and AdjustLeapFebruary then corrects
// that value in place. The weekday is needed only to make the first call.
int MonthLengthOf(std::uint16_t month, std::uint16_t year) {
  std::int16_t firstWeekday = 0, length = 0;
  GetMonthInfo(month, year, firstWeekday, length);
  AdjustLeapFebruary(month, year, length);
  return length;
}

std::string IsoDate(std::uint16_t year, std::uint16_t month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02d", unsigned{year}, unsigned{month}, day);
  return text;
}

NoteFileScan ScanNoteFile(NoteFileStore& store) {
  NoteFileScan scan;
  ScanShownMonths(store, scan.warnings, [&](const ScannedRecord& scanned) {
    scan.months.push_back({scanned.number, scanned.record});
  });
  scan.wholeRecords = store.RecordCount();
  scan.trailingBytes = store.TrailingBytes();
  return scan;
}

const NoteFileIndex::Entry* NoteFileIndex::Find(std::uint16_t year, std::uint16_t month) const {
  // The search relies on the order IndexNoteFile sorts by, year and then month. It stops at the
  // first entry not before the key, which may be a later month: 2024-03 sought among 2024-02 and
  // 2024-05 stops at 2024-05, hence the comparison after it.
  const auto found = std::lower_bound(
      months.begin(), months.end(), std::pair(year, month),
      [](const Entry& entry, auto key) { return std::pair(entry.year, entry.month) < key; });
  return found != months.end() && found->year == year && found->month == month ? &*found : nullptr;
}

NoteFileIndex IndexNoteFile(NoteFileStore& store) {
  NoteFileIndex index;
  ScanShownMonths(store, index.warnings, [&](const ScannedRecord& scanned) {
    index.months.push_back({scanned.record.Year, scanned.record.Month, scanned.number});
  });
  std::sort(index.months.begin(), index.months.end(), [](const auto& a, const auto& b) {
    return std::pair(a.year, a.month) < std::pair(b.year, b.month);
  });
  index.wholeRecords = store.RecordCount();
  return index;
}

// Date order comes from the sorted index and the rising days within each month. The index must be
// of this store, as its record numbers are used without checking which month the record read
// holds.
void VisitDays(NoteFileStore& store, const NoteFileIndex& index, std::chrono::sys_days first,
               std::chrono::sys_days last, const std::function<void(const NoteDay&)>& visit) {
  for (const NoteFileIndex::Entry& entry : index.months) {
    if (!MonthMeets(entry.year, entry.month, first, last)) continue;
    const MonthRecord record = store.ReadMonthRecord(entry.recordNumber);
    EachDayWithText(record, first, last, visit);
  }
}

NoteFinds FindNotes(NoteFileStore& store, std::string_view text, std::chrono::sys_days first,
                    std::chrono::sys_days last, std::vector<std::string>& warnings) {
  // Folded once here, since HoldsFolded takes its second text already folded. Each line is then
  // searched by itself, so words that run on from one line to the next are not found as one text.
  const std::string sought = FoldedCase(text);
  // Each line is looked at where it lies in the record; no day is made.
  const auto holds = [&](const MonthRecord& record, int day) {
    for (int line = TitleLine; line <= LinesPerDay; ++line) {
      std::string_view shown = record.Line(day, line).View();
      if (line == TitleLine) shown = shown.substr(0, TitleWidth);
      if (HoldsFolded(shown, sought)) return true;
    }
    return false;
  };
  NoteFinds finds;
  ScanShownMonths(store, warnings, [&](const ScannedRecord& scanned) {
    const MonthRecord& record = scanned.record;
    if (!MonthMeets(record.Year, record.Month, first, last)) return;
    const std::chrono::year_month shown = std::chrono::year(record.Year) / int{record.Month};
    std::uint32_t days = 0;
    for (int day = 1; day <= MonthLengthOf(record.Month, record.Year); ++day) {
      const std::chrono::sys_days date(shown / day);
      if (date >= first && date <= last && holds(record, day))
        days |= std::uint32_t{1} << (day - 1);
    }
    if (days != 0) finds.months.push_back({record.Year, record.Month, scanned.number, days});
  });
  // The scan runs in file order, where a month appended late may be an early one, so date order
  // has to be made here.
  std::sort(finds.months.begin(), finds.months.end(), [](const auto& a, const auto& b) {
    return std::pair(a.year, a.month) < std::pair(b.year, b.month);
  });
  return finds;
}

// The bits stand for days of the record as FindNotes saw it. The text is read anew and not
// searched again, so a change to the file in between shows up in the days visited.
void VisitFinds(NoteFileStore& store, const NoteFinds& finds,
                const std::function<void(const NoteDay&)>& visit) {
  for (const NoteFinds::Month& found : finds.months) {
    const MonthRecord record = store.ReadMonthRecord(found.recordNumber);
    for (int day = 1; day <= MonthLengthOf(record.Month, record.Year); ++day)
      if (found.days & (std::uint32_t{1} << (day - 1))) visit(DayOf(record, day));
  }
}

std::vector<NoteDay> DaysWithNotes(const NoteFileScan& scan) {
  std::vector<NoteDay> days;
  for (const StoredMonth& stored : scan.months) {
    const MonthRecord& record = stored.record;
    const int length = MonthLengthOf(record.Month, record.Year);
    for (int day = 1; day <= length; ++day) {
      NoteDay noteDay = DayOf(record, day);
      if (!noteDay.title.empty() || !noteDay.notes.empty()) days.push_back(std::move(noteDay));
    }
  }
  std::stable_sort(days.begin(), days.end(), EarlierDay);
  return days;
}

std::vector<NoteDay> DaysBetween(const std::vector<NoteDay>& days, std::chrono::sys_days first,
                                 std::chrono::sys_days last) {
  std::vector<NoteDay> within;
  for (const NoteDay& day : days)
    if (DateOf(day) >= first && DateOf(day) <= last) within.push_back(day);
  return within;
}

std::vector<NoteDay> DaysAhead(NoteFileStore& store, std::chrono::sys_days first, int count) {
  namespace chrono = std::chrono;
  // The first day is one of the count: 3 days from 2024-01-30 end on 2024-02-01, so January and
  // February are looked up. With a count of 0 the last day falls before the first, and DaysBetween
  // lets nothing through.
  const chrono::sys_days last = first + chrono::days(count - 1);
  std::vector<MonthOfYear> months;
  const chrono::year_month end =
      chrono::year_month_day(last).year() / chrono::year_month_day(last).month();
  for (chrono::year_month month =
           chrono::year_month_day(first).year() / chrono::year_month_day(first).month();
       month <= end; month += chrono::months(1))
    months.push_back({static_cast<std::uint16_t>(static_cast<unsigned>(month.month())),
                      static_cast<std::uint16_t>(static_cast<int>(month.year()))});
  // A scan of just the months found, so DaysWithNotes can do the trimming and sorting; its counts
  // and warnings stay empty.
  NoteFileScan scan;
  for (const std::optional<NumberedRecord>& found : store.LocateMonthRecords(months))
    if (found) scan.months.push_back({found->number, found->record});
  return DaysBetween(DaysWithNotes(scan), first, last);
}

void ChangedMonths::Load(NoteFileScan& scan) {
  recordCount_ = scan.wholeRecords;
  for (StoredMonth& stored : scan.months)
    months_.emplace(Key{stored.record.Year, stored.record.Month},
                    Month{stored.recordNumber, std::move(stored.record), false});
  scan.months.clear();
}

// Keeps the addresses of both, so the store and the index must outlive every later call that may
// read a month.
void ChangedMonths::Index(NoteFileStore& store, const NoteFileIndex& index) {
  recordCount_ = index.wholeRecords;
  store_ = &store;
  index_ = &index;
}

// Looks in hand first, then among the packed months, then in the index, and makes a cleared record
// last. The reference stays good while other months are taken, as a map does not move its entries,
// but ends with LetGo. A caller that alters the record must set changed itself: without it the
// month is neither packed nor written.
ChangedMonths::Month& ChangedMonths::Of(std::uint16_t year, std::uint16_t month) {
  auto [it, added] = months_.try_emplace({year, month});
  if (!added) return it->second;
  ++taken_;
  Month& taken = it->second;
  if (const auto packed = packed_.find({year, month}); packed != packed_.end()) {
    // The base is kept beside the month so that the next LetGo can compare against it without
    // reading the file again. The packing itself stays in packed_, out of date as soon as the
    // month in hand is altered.
    MonthRecord& base = bases_[packed->first] = BaseOf(packed->first, packed->second.recordNumber);
    taken = Unpack(packed->second, base);
    return taken;
  }
  if (const NoteFileIndex::Entry* stored = index_ ? index_->Find(year, month) : nullptr) {
    taken.recordNumber = stored->recordNumber;
    taken.record = store_->ReadMonthRecord(stored->recordNumber);
  } else {
    ClearMonthRecord(taken.record);
    taken.record.Month = month;
    taken.record.Year = year;
  }
  bases_[{year, month}] = taken.record;
  return taken;
}

bool ChangedMonths::Holds(std::uint16_t year, std::uint16_t month) const {
  return InHand(year, month) || packed_.contains({year, month});
}

bool ChangedMonths::InHand(std::uint16_t year, std::uint16_t month) const {
  return months_.contains({year, month});
}

// Must give a base that the packed lines still fit: Pack leaves out each line equal to the base,
// and Unpack takes those lines from here. A month with no record number, or an object with no
// store, gets a cleared record on both sides.
MonthRecord ChangedMonths::BaseOf(Key key, std::optional<std::uint64_t> recordNumber) const {
  if (recordNumber && store_ != nullptr) return store_->ReadMonthRecord(*recordNumber);
  MonthRecord record;
  ClearMonthRecord(record);
  record.Year = key.first;
  record.Month = key.second;
  return record;
}

// A month in hand just written is told against what the file holds now.
void ChangedMonths::Rebase(Key key, const Month& month) {
  // With the old base kept, a line written as B and then set back to A would equal that base and
  // be left out of the packing, and unpacking over the file would bring back B.
  if (month.recordNumber && store_ != nullptr) bases_[key] = month.record;
}

// A month packed once keeps its place and its room, which later packings of it reuse: the months
// come and go many times in a long command, among the short-lived allocations of its other work.
void ChangedMonths::LetGo() {
  for (const auto& [key, month] : months_) {
    auto packed = packed_.find(key);
    // An unchanged month that was never packed can be dropped. One with a packing is packed again
    // even if unchanged, because Write may have saved a newer record from hand and left the
    // packing as it was before.
    if (packed == packed_.end() && !month.changed) continue;
    if (packed == packed_.end()) packed = packed_.try_emplace(key).first;
    const auto base = bases_.find(key);
    Pack(month, base != bases_.end() ? base->second : BaseOf(key, std::nullopt), packed->second);
  }
  months_.clear();
  bases_.clear();
  taken_ = 0;
}

void ChangedMonths::Pack(const Month& month, const MonthRecord& base, Packed& packed) {
  // A count, then for each line unlike the base its place, its length byte, a count and its
  // characters to the last one that is not blank.
  std::array<char, 1 + DaysPerRecord * LinesPerDay*(NoteWidth + 3)> bytes;
  std::size_t size = 1;
  int lines = 0;
  for (int at = 0; at < DaysPerRecord * LinesPerDay; ++at) {
    const NoteLine& line = month.record.Days[at / LinesPerDay].Lines[at % LinesPerDay];
    const NoteLine& was = base.Days[at / LinesPerDay].Lines[at % LinesPerDay];
    // The length byte is compared and stored apart from the characters, so a line that differs in
    // length alone comes back exactly. A line made blank is also recorded, with a count of 0, or
    // the base's text would return. "Call" takes 7 bytes: three for place, length and count, four
    // for the characters.
    if (line.length == was.length && line.chars == was.chars) continue;
    std::size_t kept = line.chars.size();
    while (kept > 0 && line.chars[kept - 1] == ' ') --kept;
    ++lines;
    bytes[size++] = static_cast<char>(at);
    bytes[size++] = static_cast<char>(line.length);
    bytes[size++] = static_cast<char>(kept);
    size = static_cast<std::size_t>(
        std::copy_n(line.chars.begin(), kept, bytes.begin() + static_cast<std::ptrdiff_t>(size)) -
        bytes.begin());
  }
  bytes[0] = static_cast<char>(lines);
  packed.recordNumber = month.recordNumber;
  packed.changed = month.changed;
  packed.asRead = month.record.asRead;
  // In the room it had, which doubles when the text outgrows it: a month whose text grows a line
  // at a time is then seldom moved, and each move leaves a hole among the allocations of the rest
  // of the command, which would take more than the room spared.
  packed.lines.assign(bytes.data(), size);
}

ChangedMonths::Month ChangedMonths::Unpack(const Packed& packed, const MonthRecord& base) {
  Month month{packed.recordNumber, base, packed.changed};
  month.record.asRead = packed.asRead;
  const char* next = packed.lines.data();
  const int lines = static_cast<std::uint8_t>(*next++);
  // Each step passes the three leading bytes and the characters counted in the third, 7 bytes for
  // "Call". The casts matter where char is signed: a place of 200 would otherwise read as -56.
  for (int n = 0; n < lines; ++n, next += 3 + static_cast<std::uint8_t>(next[2])) {
    const int at = static_cast<std::uint8_t>(next[0]);
    NoteLine& line = month.record.Days[at / LinesPerDay].Lines[at % LinesPerDay];
    line.length = static_cast<std::uint8_t>(next[1]);
    // The blanks Pack left off are put back over whatever the base had there: "Call" laid over
    // "Dentist" would otherwise read "Callist".
    std::fill(std::copy_n(next + 3, static_cast<std::uint8_t>(next[2]), line.chars.begin()),
              line.chars.end(), ' ');
  }
  return month;
}

// Merges two maps sorted by the same key. With January and March in hand and February and March
// packed, the visits are January, February, and March from hand. The record of a packed month is a
// temporary that ends with its visit, while the reference to the record number is to the map's own
// entry and lasts. The visit must not add or remove months.
void ChangedMonths::ForEachChanged(
    const std::function<void(std::optional<std::uint64_t>&, const MonthRecord&)>& visit) {
  auto inHand = months_.begin();
  auto packed = packed_.begin();
  while (inHand != months_.end() || packed != packed_.end()) {
    if (packed == packed_.end() || (inHand != months_.end() && inHand->first <= packed->first)) {
      // The packing of a month in hand is of before it was taken.
      if (packed != packed_.end() && packed->first == inHand->first) ++packed;
      if (inHand->second.changed) visit(inHand->second.recordNumber, inHand->second.record);
      ++inHand;
      continue;
    }
    if (packed->second.changed)
      visit(packed->second.recordNumber,
            Unpack(packed->second, BaseOf(packed->first, packed->second.recordNumber)).record);
    ++packed;
  }
}

// Record numbers start at 0, so a last number of 9 allows 10 records. A new month both in hand and
// packed is counted once, by its state in hand.
bool ChangedMonths::Fit() const {
  std::uint64_t records = recordCount_;
  for (const auto& [key, month] : months_)
    if (month.changed && !month.recordNumber) ++records;
  for (const auto& [key, month] : packed_)
    if (month.changed && !month.recordNumber && !months_.contains(key)) ++records;
  return records <= static_cast<std::uint64_t>(LastRecordNumber) + 1;
}

NoteFileSave ChangedMonths::Write(NoteFileStore& store, int& recordsWritten) {
  // On a failure every changed mark stays, so a later Write repeats the groups already saved. New
  // months among them have their record numbers by then and are written in place, not appended
  // twice.
  if (NoteFileSave saved = WriteChanged(store, recordsWritten, true); !saved) return saved;
  for (auto& [key, month] : months_) {
    if (month.changed) Rebase(key, month);
    month.changed = false;
  }
  // Their lines can stay as packed: the file now holds these same months, so laying the lines over
  // the record read from it alters nothing.
  for (auto& [key, month] : packed_) month.changed = false;
  return Done{};
}

NoteFileSave ChangedMonths::WriteHeld(NoteFileStore& store, int& recordsWritten) {
  if (NoteFileSave saved = WriteChanged(store, recordsWritten, false); !saved) return saved;
  for (auto& [key, month] : months_) {
    if (month.changed && month.recordNumber) Rebase(key, month);
    // Clears the mark of a month the file holds, just saved, and leaves that of a new month for
    // Write to find.
    month.changed &= !month.recordNumber;
  }
  // The file gives them back as they are now.
  std::erase_if(packed_, [](const auto& entry) { return entry.second.recordNumber.has_value(); });
  return Done{};
}

// In date order, a few months at a time, each group one save that is whole or nothing (the
// store's journal sees to the records it writes over), so that a large import never holds its
// months twice; an import cut short between two groups and run again finishes the job, as no day
// gets the same text twice. Up to that many months are one save, as they always were.
NoteFileSave ChangedMonths::WriteChanged(NoteFileStore& store, int& recordsWritten, bool newOnes) {
  // A save midway comes while the rest of the command still holds its own records: fewer months
  // at once, so that the records and the journal of a save take less room beside them.
  const std::size_t MonthsAtOnce = newOnes ? 64 : 16;
  recordsWritten = 0;
  std::vector<NumberedRecord> inPlace, appended;
  inPlace.reserve(MonthsAtOnce);
  std::vector<std::optional<std::uint64_t>*> added;  // the record numbers of appended, in order
  const auto save = [&]() -> NoteFileSave {
    if (inPlace.empty() && appended.empty()) return Done{};
    if (NoteFileSave saved = appended.empty() ? store.WriteMonthRecords(inPlace)
                                              : store.WriteMonthRecords(inPlace, appended);
        !saved)
      return saved;
    recordsWritten += static_cast<int>(inPlace.size() + appended.size());
    // The store has put the numbers it chose into appended, and they go back through the pointers
    // into the months themselves. Number 12 makes the count at least 13, which Fit starts from.
    for (std::size_t i = 0; i < added.size(); ++i) {
      *added[i] = appended[i].number;
      recordCount_ = std::max(recordCount_, appended[i].number + 1);
    }
    inPlace.clear();
    appended.clear();
    added.clear();
    return Done{};
  };
  NoteFileSave saved = Done{};
  ForEachChanged([&](std::optional<std::uint64_t>& recordNumber, const MonthRecord& record) {
    // The visits cannot be stopped midway, so after a failed group the rest pass without effect.
    // recordsWritten then counts the groups saved before it.
    if (!saved || (!recordNumber && !newOnes)) return;
    if (recordNumber) {
      inPlace.push_back({*recordNumber, record});
    } else {
      // The 0 holds the place until the store numbers the record. The pointer is added in the same
      // step, as save pairs the two lists by position.
      appended.push_back({0, record});
      added.push_back(&recordNumber);
    }
    if (inPlace.size() + appended.size() >= MonthsAtOnce) saved = save();
  });
  // Saves the last, partly filled group: 150 months in groups of 64 go as 64, 64 and 22. When
  // nothing is left over, save returns without touching the store.
  if (saved) saved = save();
  return saved;
}

}  // namespace temporia
