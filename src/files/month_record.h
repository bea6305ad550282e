// One month of notes as the note file stores it: 3538 bytes, Month and Year (16-bit,
// little-endian), then 31 DayCells of six ShortString[18] lines; line 1 is the day's title,
// lines 2-6 its notes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "console/short_string.h"

namespace temporia {

// The characters of a line as the program shows, edits and stores it.
inline constexpr std::size_t NoteWidth = 18;
using NoteLine = ShortString<NoteWidth>;

inline constexpr int LinesPerDay = 6;
inline constexpr int DaysPerRecord = 31;
inline constexpr int TitleLine = 1;
// The characters of a title that the program shows, edits and prints; the rest of line 1 is kept.
inline constexpr std::size_t TitleWidth = 13;

struct DayCell {
  std::array<NoteLine, LinesPerDay> Lines;  // Lines[0] is line 1, the title
};

inline constexpr std::size_t MonthRecordSize = 3538;
inline constexpr std::size_t DayCellSize = 114;

using MonthRecordBytes = std::array<std::uint8_t, MonthRecordSize>;

struct MonthRecord {
  std::uint16_t Month = 0;
  std::uint16_t Year = 0;
  std::array<DayCell, DaysPerRecord> Days;
  // The bytes as read, kept only for a record with a length byte above 18: a line no edit
  // changed goes back to the file with its own length byte, not the 18 it is shown and edited as.
  std::shared_ptr<const MonthRecordBytes> asRead;

  // Line l (1-6) of day d (1-31).
  NoteLine& Line(int day, int line) { return Days[day - 1].Lines[line - 1]; }
  const NoteLine& Line(int day, int line) const { return Days[day - 1].Lines[line - 1]; }
};

// Month 0, year 0, every line of every day 18 blanks long, nothing as read.
void ClearMonthRecord(MonthRecord& record);

// The record in the note file's layout. Line bytes past a line's length go out as they stand, and
// a line as it was read goes out as it was read.
MonthRecordBytes EncodeMonthRecord(const MonthRecord& record);
// A length byte above 18 (a damaged record, or one of another writer) is read as 18, so no line
// reaches into the next.
MonthRecord DecodeMonthRecord(const MonthRecordBytes& bytes);

}  // namespace temporia
