// Month names and lengths, the weekday a month begins on, the leap rule, and keeping the shown
// month inside 1-12.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace temporia {

// Indexed by month 1-12; each name is blank-padded to exactly nine characters, the odd blank after
// it. Every screen and the printout take the names from here; the clock shows them unpadded.
inline constexpr std::array<std::string_view, 13> MonthNames = {
    "",          " January ", "February ", "  March  ", "  April  ", "   May   ", "  June   ",
    "  July   ", " August  ", "September", " October ", "November ", "December "};

inline constexpr int DaysPerWeek = 7;

// Indexed by weekday, 0 = Sunday.
inline constexpr std::array<std::string_view, DaysPerWeek> WeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Indexed by month 1-12; February's leap day is added by AdjustLeapFebruary.
inline constexpr std::array<std::int16_t, 13> DaysInMonth = {0,  31, 28, 31, 30, 31, 30,
                                                             31, 31, 30, 31, 30, 31};

// Weekday (0 = Sunday) of day 1 of the month. The year is signed: a shown year of 32768 or more
// enters as its value - 65536.
int FirstWeekdayOf(std::int16_t month, std::int16_t year);

void GetMonthInfo(std::uint16_t month, std::uint16_t year, std::int16_t& firstWeekday,
                  std::int16_t& monthLength);

// February gets its 29th day in Gregorian leap years, the year taken as unsigned.
void AdjustLeapFebruary(std::uint16_t month, std::uint16_t year, std::int16_t& monthLength);

// A month above 12 becomes January of the next year, month 0 December of the previous one; the
// year wraps at 16 bits.
void NormaliseShownMonth(std::uint16_t& shownMonth, std::uint16_t& shownYear);

}  // namespace temporia
