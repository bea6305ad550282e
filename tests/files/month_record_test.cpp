#include "files/month_record.h"

#include <gtest/gtest.h>

#include <string>

namespace temporia {
namespace {

TEST(MonthRecordLayout, AClearedRecordIsMonthZeroYearZeroAndBlankLinesOfEighteen) {
  MonthRecord record;
  record.Month = 5;
  record.Line(3, 2) = "note";
  ClearMonthRecord(record);
  const MonthRecordBytes bytes = EncodeMonthRecord(record);
  std::string expected(4, '\0');
  for (int line = 0; line < DaysPerRecord * LinesPerDay; ++line)
    expected += '\x12' + std::string(18, ' ');
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST(MonthRecordLayout, FieldsStandAtTheirOffsetsAndReadBackUnchanged) {
  MonthRecord record;
  ClearMonthRecord(record);
  record.Month = 12;
  record.Year = 1991;
  record.Line(1, 1) = "Title";
  record.Line(1, 2) = "Note";
  record.Line(2, 1) = "Second";
  record.Line(31, 6) = "last line of all Z";
  const MonthRecordBytes bytes = EncodeMonthRecord(record);
  auto at = [&](std::size_t offset, std::size_t length) {
    return std::string(bytes.begin() + offset, bytes.begin() + offset + length);
  };
  EXPECT_EQ(at(0, 4), std::string("\x0C\x00\xC7\x07", 4));
  EXPECT_EQ(at(4, 6), "\x05Title");
  EXPECT_EQ(at(23, 5), "\x04Note");
  EXPECT_EQ(at(118, 7), "\x06Second");
  EXPECT_EQ(at(3519, 19), "\x12last line of all Z");
  EXPECT_EQ(bytes[3537], 'Z');
  EXPECT_EQ(EncodeMonthRecord(DecodeMonthRecord(bytes)), bytes);
}

TEST(MonthRecordLayout, BytesPastALineKeepTheirValueAndAnOverlongLengthReadsAsEighteen) {
  MonthRecordBytes bytes{};
  bytes[4] = 2;
  std::fill(bytes.begin() + 5, bytes.begin() + 23, 'x');
  bytes[23] = 200;
  const MonthRecord record = DecodeMonthRecord(bytes);
  EXPECT_EQ(record.Line(1, 1).View(), "xx");
  EXPECT_EQ(record.Line(1, 2).Size(), 18u);
  const MonthRecordBytes again = EncodeMonthRecord(record);
  EXPECT_EQ(std::string(again.begin() + 4, again.begin() + 23), "\x02" + std::string(18, 'x'));
  EXPECT_EQ(again[23], 18);
}

}  // namespace
}  // namespace temporia
