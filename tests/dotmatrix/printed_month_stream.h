// The byte stream the program sends to LPT1 for a printed month, built step by step from the
// layout of the printed calendar with the codes of the generic IBMGRAPH.DRV driver file: the
// page as a printer receives it, from the initialisation before the prompt to the final reset.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace temporia::dotmatrix::testing {

struct PrintedMonth {
  std::string MonthName;  // nine characters, as the calendar names the month
  int Year = 0;
  int FirstWeekday = 0;  // 0 = Sunday
  int MonthLength = 0;
  bool Bold = false;
  bool Microprint = false;
  // Day d's title (line 0) and note lines (1-5) at index d - 1; days not given are blank.
  std::vector<std::array<std::string, 6>> Days;
};

std::vector<std::uint8_t> PrintedMonthStream(const PrintedMonth& month);

// The first week's day numbers start this many lines from the top of the sheet, and every week
// takes WeekLines lines.
inline constexpr int FirstWeekLine = 8;
inline constexpr int WeekLines = 8;
inline constexpr int CellColumns = 11;  // a day cell with its bar, in normal-pitch columns

}  // namespace temporia::dotmatrix::testing
