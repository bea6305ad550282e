/*
 * Pins the 3538 bytes of a month record by encoding known fields, decoding known bytes, and doing
 * both in turn. Month and year take two bytes each, then come 31 days of six lines, each a length
 * byte and 18 characters. Bytes that View does not show must survive a decode and encode as well.
 */
#include "files/month_record.h"

#include <gtest/gtest.h>

#include <string>

namespace temporia {
namespace {

TEST(MonthRecordLayout, AClearedRecordIsMonthZeroYearZeroAndBlankLinesOfEighteen) {
  MonthRecord record;
  // Set beforehand so that the clearing has something to overwrite.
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
  // The low byte comes first, so 1991, hexadecimal 07C7, is C7 07. The explicit length keeps the
  // zero byte from ending the string.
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
  // All 18 places are filled though the length is 2, to show that the 16 hidden characters are
  // written back.
  std::fill(bytes.begin() + 5, bytes.begin() + 23, 'x');
  bytes[23] = 200;
  const MonthRecord record = DecodeMonthRecord(bytes);
  EXPECT_EQ(record.Line(1, 1).View(), "xx");
  EXPECT_EQ(record.Line(1, 2).Size(), 18u);
  const MonthRecordBytes again = EncodeMonthRecord(record);
  EXPECT_EQ(std::string(again.begin() + 4, again.begin() + 23), "\x02" + std::string(18, 'x'));
}

// Length bytes over 18 stay as they were on every line no edit changed, the days past the
// month's end among them; a line an edit changed is written as it now stands.
TEST(MonthRecordLayout, ALineNoEditChangedKeepsItsLengthByteAsRead) {
  MonthRecordBytes bytes{};
  bytes[0] = 2;  // February
  const std::size_t day5Title = 4 + 114 * 4, day31Line6 = 4 + 114 * 30 + 19 * 5;
  bytes[day5Title] = 200;
  std::fill_n(bytes.begin() + day5Title + 1, 18, 'T');
  bytes[day31Line6] = 19;
  bytes[23] = 255;
  struct Case {
    const char* edit;
    void (*change)(MonthRecord&);
    // Zero can stand for none because the first line starts at offset 4.
    std::size_t changedLine;  // 0 for none
    std::uint8_t length;
  };
  // Assigning the text already there counts as no edit, so the length byte 200 stays. Changing the
  // 18th character in place does count, and the length is then written as 18.
  const Case cases[] = {
      {"none", [](MonthRecord&) {}, 0, 0},
      {"another line", [](MonthRecord& r) { r.Line(1, 1) = "new"; }, 4, 3},
      {"the same text again", [](MonthRecord& r) { r.Line(5, 1) = std::string(18, 'T'); }, 0, 0},
      {"the long title", [](MonthRecord& r) { r.Line(5, 1) = "short"; }, day5Title, 5},
      {"a character of it", [](MonthRecord& r) { r.Line(5, 1).chars[17] = 'U'; }, day5Title, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    MonthRecord record = DecodeMonthRecord(bytes);
    c.change(record);
    const MonthRecordBytes written = EncodeMonthRecord(record);
    for (std::size_t offset = 4; offset < MonthRecordSize; offset += 19) {
      if (offset == c.changedLine) {
        EXPECT_EQ(written[offset], c.length);
      } else {
        // Compares all 19 bytes, so the odd lengths 200, 19 and 255 must come back along with
        // their text.
        EXPECT_TRUE(std::equal(written.begin() + static_cast<std::ptrdiff_t>(offset),
                               written.begin() + static_cast<std::ptrdiff_t>(offset + 19),
                               bytes.begin() + static_cast<std::ptrdiff_t>(offset)))
            << "the line at " << offset;
      }
    }
  }
}

}  // namespace
}  // namespace temporia
