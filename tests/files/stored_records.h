// Month records as the note-file tests store them: an empty month with a title on day 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/month_record.h"

namespace temporia::testing {

inline MonthRecord TitledMonth(std::uint16_t month, std::uint16_t year, std::string_view title) {
  MonthRecord record;
  ClearMonthRecord(record);
  record.Month = month;
  record.Year = year;
  record.Line(1, 1) = title;
  return record;
}

inline std::string RecordBytes(std::uint16_t month, std::uint16_t year, std::string_view title) {
  const MonthRecordBytes bytes = EncodeMonthRecord(TitledMonth(month, year, title));
  return {bytes.begin(), bytes.end()};
}

}  // namespace temporia::testing
