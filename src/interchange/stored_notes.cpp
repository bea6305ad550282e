#include "interchange/stored_notes.h"

#include <algorithm>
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
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u", unsigned{record.Year}, unsigned{record.Month});
  return text;
}

bool HoldsText(const DayCell& cell) {
  return std::any_of(cell.Lines.begin(), cell.Lines.end(),
                     [](const NoteLine& line) { return !Trimmed(line.View()).empty(); });
}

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

}  // namespace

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
  store.ScanRecords([&](const ScannedRecord& scanned) {
    ++scan.wholeRecords;
    if (std::optional<std::string> warning = WarningAbout(scanned)) {
      scan.warnings.push_back(std::move(*warning));
      return;
    }
    if (HoldsTextPastMonthEnd(scanned.record))
      scan.warnings.push_back("record " + std::to_string(scanned.number) + " (" +
                              MonthText(scanned.record) +
                              ") holds text past the month's last day, which TEMPORIA never "
                              "shows; it is left out");
    scan.months.push_back({scanned.number, scanned.record});
  });
  scan.trailingBytes = store.TrailingBytes();
  if (scan.trailingBytes > 0)
    scan.warnings.push_back("the file ends in " + std::to_string(scan.trailingBytes) +
                            " bytes that are no whole record; TEMPORIA cannot read them either");
  return scan;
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
  std::stable_sort(days.begin(), days.end(), [](const NoteDay& a, const NoteDay& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
  });
  return days;
}

std::vector<NoteDay> DaysBetween(const std::vector<NoteDay>& days, std::chrono::sys_days first,
                                 std::chrono::sys_days last) {
  std::vector<NoteDay> within;
  for (const NoteDay& day : days) {
    const std::chrono::sys_days date(std::chrono::year(day.year) / static_cast<int>(day.month) /
                                     day.day);
    if (date >= first && date <= last) within.push_back(day);
  }
  return within;
}

std::vector<NoteDay> DaysAhead(NoteFileStore& store, std::chrono::sys_days first, int count) {
  namespace chrono = std::chrono;
  const chrono::sys_days last = first + chrono::days(count - 1);
  std::vector<MonthOfYear> months;
  const chrono::year_month end =
      chrono::year_month_day(last).year() / chrono::year_month_day(last).month();
  for (chrono::year_month month =
           chrono::year_month_day(first).year() / chrono::year_month_day(first).month();
       month <= end; month += chrono::months(1))
    months.push_back({static_cast<std::uint16_t>(static_cast<unsigned>(month.month())),
                      static_cast<std::uint16_t>(static_cast<int>(month.year()))});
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

ChangedMonths::Month& ChangedMonths::Of(std::uint16_t year, std::uint16_t month) {
  auto [it, added] = months_.try_emplace({year, month});
  if (added) {
    ClearMonthRecord(it->second.record);
    it->second.record.Month = month;
    it->second.record.Year = year;
  }
  return it->second;
}

bool ChangedMonths::Fit() const {
  std::uint64_t records = recordCount_;
  for (const auto& [key, month] : months_)
    if (month.changed && !month.recordNumber) ++records;
  return records <= static_cast<std::uint64_t>(LastRecordNumber) + 1;
}

std::optional<NoteFileGone> ChangedMonths::Write(NoteFileStore& store, int& recordsWritten) {
  std::vector<NumberedRecord> inPlace, appended;
  std::vector<Month*> added;  // the months of appended, in its order
  for (auto& [key, month] : months_) {
    if (!month.changed) continue;
    if (month.recordNumber) {
      inPlace.push_back({*month.recordNumber, month.record});
    } else {
      appended.push_back({0, month.record});
      added.push_back(&month);
    }
  }
  recordsWritten = 0;
  if (inPlace.empty() && appended.empty()) return std::nullopt;
  if (std::optional<NoteFileGone> gone = store.WriteMonthRecords(inPlace, appended)) return gone;
  for (std::size_t i = 0; i < added.size(); ++i) added[i]->recordNumber = appended[i].number;
  for (auto& [key, month] : months_) month.changed = false;
  recordCount_ += appended.size();
  recordsWritten = static_cast<int>(inPlace.size() + appended.size());
  return std::nullopt;
}

}  // namespace temporia
