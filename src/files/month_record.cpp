#include "files/month_record.h"

#include <algorithm>
#include <cstring>

namespace temporia {

namespace {

constexpr std::size_t DaysOffset = 4;
constexpr std::size_t LineWidth = sizeof(NoteLine::chars);
constexpr std::size_t LineSize = 1 + LineWidth;

void PutWord(MonthRecordBytes& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t GetWord(const MonthRecordBytes& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Byte offset of line l (1-6) of day d (1-31) inside the record.
constexpr std::size_t LineOffset(int day, int line) {
  return DaysOffset + DayCellSize * static_cast<std::size_t>(day - 1) +
         LineSize * static_cast<std::size_t>(line - 1);
}

std::uint8_t ShownLength(std::uint8_t stored) {
  return static_cast<std::uint8_t>(std::min<std::size_t>(stored, LineWidth));
}

// Whether line is what the bytes at offset were read as: the same length as shown, the same
// characters.
bool SameLine(const NoteLine& line, const MonthRecordBytes& read, std::size_t offset) {
  return line.length == ShownLength(read[offset]) &&
         std::memcmp(line.chars.data(), &read[offset + 1], LineWidth) == 0;
}

static_assert(LineSize * LinesPerDay == DayCellSize);
static_assert(LineOffset(DaysPerRecord, LinesPerDay) + LineSize == MonthRecordSize);

}  // namespace

void ClearMonthRecord(MonthRecord& record) {
  record.Month = 0;
  record.Year = 0;
  record.asRead.reset();
  for (DayCell& day : record.Days)
    for (NoteLine& line : day.Lines) line = std::string(LineWidth, ' ');
}

MonthRecordBytes EncodeMonthRecord(const MonthRecord& record) {
  MonthRecordBytes bytes{};
  PutWord(bytes, 0, record.Month);
  PutWord(bytes, 2, record.Year);
  for (int day = 1; day <= DaysPerRecord; ++day)
    for (int l = 1; l <= LinesPerDay; ++l) {
      const NoteLine& line = record.Line(day, l);
      const std::size_t offset = LineOffset(day, l);
      bytes[offset] = line.length;
      std::memcpy(&bytes[offset + 1], line.chars.data(), LineWidth);
      if (record.asRead && SameLine(line, *record.asRead, offset))
        bytes[offset] = (*record.asRead)[offset];
    }
  return bytes;
}

MonthRecord DecodeMonthRecord(const MonthRecordBytes& bytes) {
  MonthRecord record;
  record.Month = GetWord(bytes, 0);
  record.Year = GetWord(bytes, 2);
  bool overLong = false;
  for (int day = 1; day <= DaysPerRecord; ++day)
    for (int l = 1; l <= LinesPerDay; ++l) {
      NoteLine& line = record.Line(day, l);
      const std::size_t offset = LineOffset(day, l);
      overLong |= bytes[offset] > LineWidth;
      line.length = ShownLength(bytes[offset]);
      // A whole-line copy: between char and uint8_t the compiler leaves a copy byte by byte, and
      // every lookup decodes the record it finds.
      std::memcpy(line.chars.data(), &bytes[offset + 1], LineWidth);
    }
  if (overLong) record.asRead = std::make_shared<const MonthRecordBytes>(bytes);
  return record;
}

}  // namespace temporia
