// The printed month page written out by hand, step by step, for the printing tests to compare
// the printer's bytes with, and the printer codes of the generic driver file.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace temporia::testing {

using Codes = std::array<std::string, 13>;

// The generic driver file's codes, code k at index k - 1.
inline const Codes GenericCodes = {"\x0E",
                                   "\x14",
                                   "\x1BG",
                                   "\x1B\x45",
                                   "\x0F",
                                   std::string("\x1BS\x01", 3),
                                   std::string("\x1BS\x00", 3),
                                   "\x1BT",
                                   "\x12",
                                   "\x1B\x46",
                                   "\x1BH",
                                   "\x1B@",
                                   "\x1B@"};
// Thirteen empty strings: a page built with these keeps only its text, spaces and line ends.
inline const Codes EmptyCodes{};

inline const std::string CR = "\r", CRLF = "\r\n";
// Both lines are 78 characters wide; the side line is one edge, 76 spaces and the other edge.
inline const std::string EdgeLine(78, '\xDC');
inline const std::string SideLine = "\xDD" + std::string(76, ' ') + "\xDE";

// A negative count gives an empty string; without the clamp it would turn into a huge unsigned
// length.
inline std::string Spaces(int n) {
  return std::string(static_cast<std::size_t>(std::max(n, 0)), ' ');
}

inline std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Seven columns of 10 with six separators and two edges make 78 characters. A column therefore
// starts every 11 characters, the step used to place the days.
inline const std::string BarLine = "\xDD" + Repeat(Spaces(10) + "\xB3", 6) + Spaces(10) + "\xDE";
inline const std::string CrossLine =
    "\xDD" + Repeat(std::string(10, '\xC4') + "\xC5", 6) + std::string(10, '\xC4') + "\xDE";

// Cuts or pads the text to exactly width characters: "Gym" at width 13 gets ten spaces after it.
inline std::string Counted(const std::string& text, std::size_t width) {
  std::string cell = text.substr(0, width);
  cell.resize(width, ' ');
  return cell;
}

// Counts matches that do not overlap. The needle must not be empty, or the search would never move
// on.
inline int Occurrences(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (auto at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size()))
    ++count;
  return count;
}

// Line 1 (the title) to 6 of a day's cell.
using DayText = std::function<std::string(int day, int line)>;

// The printed page written out the way the printing steps describe it, one step after another,
// with its own week arithmetic: the bytes the program has to send.
class ExpectedPage {
 public:
  ExpectedPage(const Codes& codes, bool bold, bool micro)
      : codes_(codes), bold_(bold), micro_(micro) {}

  // k runs from 1 to 13, as the driver file counts; there is no range check.
  std::string Code(int k) const { return codes_[static_cast<std::size_t>(k - 1)]; }
  std::string Normal() const { return Code(9) + Code(10) + Code(11); }
  // Without bold the normal codes are sent again rather than nothing, so they can appear twice in
  // a row in the expected bytes.
  std::string Weight() const { return bold_ ? Code(4) + Code(3) : Normal(); }
  std::string Small() const {
    // Microprint takes precedence: with both switched on, code 7 is sent and code 3 is not.
    return micro_ ? Code(5) + Code(7) : Code(5) + (bold_ ? Code(3) : "");
  }

  // Everything LPT1 gets from F3 to the end of a complete printout.
  std::string Printout(int month, int year, int firstWeekday, int monthLength, const DayText& text,
                       const std::string& driver = "IBMGRAPH.DRV") {
    return Code(12) + Page(month, year, firstWeekday, monthLength, text, driver) + "\f" + Normal() +
           Code(13);
  }

  std::string Page(int month, int year, int firstWeekday, int monthLength, const DayText& text,
                   const std::string& driver) const {
    static const char* const names[] = {
        "",          " January ", "February ", "  March  ", "  April  ", "   May   ", "  June   ",
        "  July   ", " August  ", "September", " October ", "November ", "December "};
    std::string year4 = std::to_string(year);
    // Pads short years on the left to four characters, so -1 becomes "  -1"; longer years stay
    // whole.
    year4.insert(0, 4 - std::min<std::size_t>(4, year4.size()), ' ');
    const std::string blockSides = "\xDB" + Spaces(76) + "\xDB";
    std::string out = Normal();
    out += Weight() + EdgeLine + CRLF + blockSides + CRLF;
    // The month line ends in a carriage return without a line feed, so the block sides that follow
    // are printed over the same line.
    out += Code(1) + Spaces(driver == "IBMGRAPH.DRV" ? 12 : 32) + names[month] + "  " + year4 + CR;
    out += Code(2) + blockSides + CRLF;
    out += "\xDB" + std::string(76, '\xDC') + "\xDB" + CRLF;
    out += "\xDB" + Repeat(Spaces(10) + "\xDB", 7) + CRLF;
    out +=
        "\xDB  Sunday  \xDB  Monday  \xDB  Tuesday \xDB Wednesday\xDB Thursday \xDB  Friday  "
        "\xDB Saturday \xDB" +
        CRLF;
    out += "\xDB" + Repeat(std::string(10, '\xDC') + "\xDB", 7) + CRLF;
    out += Normal();
    out += BarOver() + CRLF;
    for (int week = 0;; ++week) {
      // With firstWeekday 4, week 0 holds days 1 to 3 after four empty columns, and week 1 starts
      // at 7 - 4 + 1 = 4 and ends at 10.
      const int first = week == 0 ? 1 : 7 * week - firstWeekday + 1;
      const int last = week == 0 ? 7 - firstWeekday : first + 6;
      const int lead = week == 0 ? firstWeekday : 0;
      auto column = [&](int day) { return (day - 1 + firstWeekday) % 7; };

      out += Normal() + CR + Spaces(11 * lead) + " ";
      for (int d = first; d <= last; ++d) {
        out += Weight();
        // Days past the end of the month still get their weight codes and nine spaces; only the
        // number is left out.
        if (d <= monthLength) out += (d < 10 ? " " : "") + std::to_string(d);
        out += Spaces(9);
      }
      out += CR + Normal() + Code(2) + Weight() + BarLine + CRLF + Normal();

      out += Spaces(11 * lead) + "  " + Small();
      for (int d = first; d <= last; ++d) {
        // The two spaces are sent for each day of the week, even past the month's end. A day of
        // the month then returns to the left edge and moves to its column in normal type before
        // switching to code 5.
        out += "  ";
        if (d <= monthLength)
          out += CR + Normal() + Spaces(11 * column(d)) + Code(5) + Spaces(6) +
                 Counted(text(d, 1), 13);
      }
      out += Normal() + Code(8) + CR + BarOver() + CRLF;

      for (int k = 2; k <= 6; ++k) {
        out += Small() + Spaces(19 * lead) + " ";
        for (int d = first; d <= last && d <= monthLength; ++d)
          out += CR + Normal() + Spaces(11 * column(d)) + Code(5) + " " + Counted(text(d, k), 18);
        out += Normal() + Normal() + Code(8) + CR + BarOver() + CRLF;
      }

      // A cross line separates weeks, so it is sent only while days remain; a month ending exactly
      // on Saturday goes straight to the closing lines.
      if (last < monthLength) {
        out += Weight() + CrossLine + CR + CRLF + Normal();
        continue;
      }
      out += SideOver() + EdgeLineStep();
      // TEMPORIA_VERSION has to be a string literal, since it is joined to its neighbours at
      // compile time.
      out += SideOver() + Spaces(27) + Code(5) +
             "TEMPORIA " TEMPORIA_VERSION " - Daily Appointment Calendar" + Normal() + CRLF;
      out += SideOver() + EdgeLineStep();
      return out;
    }
  }

 private:
  std::string BarOver() const { return Weight() + BarLine + CR + Normal(); }
  std::string SideOver() const { return Weight() + SideLine + CR + Normal(); }
  std::string EdgeLineStep() const { return Weight() + EdgeLine + CRLF + Normal(); }

  // Held by reference, so the codes must outlive the page.
  const Codes& codes_;
  bool bold_;
  bool micro_;
};

}  // namespace temporia::testing
