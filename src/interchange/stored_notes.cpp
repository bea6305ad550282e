#include "interchange/stored_notes.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <utility>

#include "calendar/calendar_math.h"
#include "interchange/note_text.h"
#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

constexpr int FirstNoteLine = TitleLine + 1;

using MonthKey = std::pair<std::uint16_t, std::uint16_t>;  // year, month

// 2024-03
std::string MonthText(const MonthRecord& record) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u", unsigned{record.Year}, unsigned{record.Month});
  return text;
}

bool HoldsText(const DayCell& cell) {
  return std::any_of(cell.Lines.begin(), cell.Lines.end(),
                     [](const NoteLine& line) { return !TrimRight(line.View()).empty(); });
}

bool HoldsTextPastMonthEnd(const MonthRecord& record) {
  const int length = MonthLengthOf(record.Month, record.Year);
  return std::any_of(record.Days.begin() + length, record.Days.end(), HoldsText);
}

MonthRecord ReadRecord(HostFile& file) {
  MonthRecordBytes bytes;
  if (file.Read(bytes) < bytes.size()) throw RuntimeError(DiskReadError);
  return DecodeMonthRecord(bytes);
}

NoteDay DayOf(const MonthRecord& record, int day) {
  NoteDay result{record.Year, record.Month, day, {}, {}};
  result.title = TrimRight(record.Line(day, TitleLine).View().substr(0, TitleWidth));
  for (int line = FirstNoteLine; line <= LinesPerDay; ++line)
    result.notes.push_back(TrimRight(record.Line(day, line).View()));
  DropEmptyEnds(result.notes);
  return result;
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

NoteFileScan ScanNoteFile(HostFile& file) {
  NoteFileScan scan;
  const std::uint64_t size = file.Size();
  scan.wholeRecords = size / MonthRecordSize;
  scan.trailingBytes = size % MonthRecordSize;
  std::map<MonthKey, std::uint64_t> firstRecordOf;
  file.Seek(0);
  for (std::uint64_t number = 0; number < scan.wholeRecords; ++number) {
    MonthRecord record = ReadRecord(file);
    const std::string where = "record " + std::to_string(number);
    if (record.Month < 1 || record.Month > 12) {
      scan.warnings.push_back(where + " holds month " + std::to_string(record.Month) +
                              ", which no calendar shows; it is left out");
      continue;
    }
    const auto [first, isFirst] = firstRecordOf.try_emplace({record.Year, record.Month}, number);
    if (!isFirst) {
      scan.warnings.push_back(
          where + " holds " + MonthText(record) + " again (first in record " +
          std::to_string(first->second) +
          "); TEMPORIA shows and saves only the first, so this one is left out");
      continue;
    }
    if (HoldsTextPastMonthEnd(record))
      scan.warnings.push_back(where + " (" + MonthText(record) +
                              ") holds text past the month's last day, which TEMPORIA never "
                              "shows; it is left out");
    scan.months.push_back({number, std::move(record)});
  }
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

}  // namespace temporia
