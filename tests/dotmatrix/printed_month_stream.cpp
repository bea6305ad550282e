/*
 * Builds the printer bytes of one month in a single pass, from the top of the sheet to the form
 * feed. PrintedMonthStream calls Header, Week and Footer in page order, and each appends text,
 * line graphics and control codes to the same Stream. Many lines are struck twice: the text goes
 * out first, a bare carriage return leads back to the left edge, and the bars are drawn over it.
 * Codes sent for one part carry on into the next, so their order matters as much as that of the
 * text.
 */
#include "dotmatrix/printed_month_stream.h"

#include <string_view>

namespace temporia::dotmatrix::testing {

namespace {

using namespace std::string_view_literals;

// The 13 printer codes of the generic driver file, code k at index k.
constexpr std::array<std::string_view, 14> GenericCodes = {
    ""sv,        "\016"sv,  "\024"sv, "\033G"sv, "\033E"sv, "\017"sv,  "\033S\001"sv,
    "\033S\0"sv, "\033T"sv, "\022"sv, "\033F"sv, "\033H"sv, "\033@"sv, "\033@"sv,
};

constexpr std::array<std::string_view, 7> WeekdayCells = {"  Sunday  ", "  Monday  ", "  Tuesday ",
                                                          " Wednesday", " Thursday ", "  Friday  ",
                                                          " Saturday "};

constexpr std::uint8_t Bar = 179, Dash = 196, Cross = 197, Full = 219, Lower = 220, Left = 221,
                       Right = 222;
// Seven cells of 10 and the six dividers between them: 7 * 10 + 6 = 76. The two edges bring a
// whole line to 78.
constexpr int InnerColumns = 76;
constexpr int CellWidth = 10;
constexpr int TitleWidth = 13;
constexpr int NoteWidth = 18;

class Stream {
 public:
  explicit Stream(const PrintedMonth& month) : month_(month) {}

  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

  void Byte(std::uint8_t b) { bytes_.push_back(b); }
  void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  // A count below zero writes nothing; Header relies on this when a year has more than four
  // digits.
  void Repeat(std::uint8_t b, int n) { bytes_.insert(bytes_.end(), n > 0 ? n : 0, b); }
  void Spaces(int n) { Repeat(' ', n); }
  // k is 1 to 13. The table's views carry their length, so the zero byte that ends code 7 is sent
  // too.
  void Code(int k) { Text(GenericCodes[k]); }
  void CrLf() { Text("\r\n"); }
  void Padded(std::string_view text, int width) {
    Text(text.substr(0, width));
    Spaces(width - static_cast<int>(text.substr(0, width).size()));
  }

  void NormalCodes() {
    Code(9);
    Code(10);
    Code(11);
  }
  void WeightCodes() {
    if (!month_.Bold) return NormalCodes();
    Code(4);
    Code(3);
  }
  void SmallPrintCodes() {
    Code(5);
    if (month_.Microprint)
      Code(7);
    else if (month_.Bold)
      Code(3);
  }

  void EdgeLine() { Repeat(Lower, InnerColumns + 2); }
  void SideLine() {
    Byte(Left);
    Spaces(InnerColumns);
    Byte(Right);
  }
  // left, then seven cells of fill parted by the divider, then right.
  void DividedLine(std::uint8_t left, std::uint8_t fill, std::uint8_t divider, std::uint8_t right) {
    Byte(left);
    for (int cell = 0; cell < 7; ++cell) {
      if (cell > 0) Byte(divider);
      Repeat(fill, CellWidth);
    }
    Byte(right);
  }
  void BarLine() { DividedLine(Left, ' ', Bar, Right); }
  void CrossLine() { DividedLine(Left, Dash, Cross, Right); }

  // Ends at the left edge of the same line, so whatever follows is struck over the bars. The line
  // feed is left to the caller.
  void BarOver() {
    WeightCodes();
    BarLine();
    Byte('\r');
    NormalCodes();
  }
  void SideOver() {
    WeightCodes();
    SideLine();
    Byte('\r');
    NormalCodes();
  }
  void EdgeLineStep() {
    WeightCodes();
    EdgeLine();
    CrLf();
    NormalCodes();
  }
  void CrossLineStep() {
    WeightCodes();
    CrossLine();
    Text("\r\r\n");
    NormalCodes();
  }

  // Day 1 is at index 0, so day must be at least 1. The view points into the month, which has to
  // outlive the Stream.
  std::string_view Line(int day, int k) const {
    return day <= static_cast<int>(month_.Days.size()) ? std::string_view(month_.Days[day - 1][k])
                                                       : std::string_view();
  }

 private:
  const PrintedMonth& month_;
  std::vector<std::uint8_t> bytes_;
};

// Ends seven lines; the bar line that PrintedMonthStream adds makes eight, and so the first week
// starts at FirstWeekLine.
void Header(Stream& s, const PrintedMonth& month) {
  s.WeightCodes();
  s.EdgeLine();
  s.CrLf();
  s.Byte(Full);
  s.Spaces(InnerColumns);
  s.Byte(Full);
  s.CrLf();
  s.Code(1);
  s.Spaces(12);
  s.Text(month.MonthName);
  s.Spaces(2);
  s.Spaces(4 - static_cast<int>(std::to_string(month.Year).size()));
  s.Text(std::to_string(month.Year));
  s.Byte('\r');
  s.Code(2);
  s.Byte(Full);
  s.Spaces(InnerColumns);
  s.Byte(Full);
  s.CrLf();
  s.Byte(Full);
  s.Repeat(Lower, InnerColumns);
  s.Byte(Full);
  s.CrLf();
  s.DividedLine(Full, ' ', Full, Full);
  s.CrLf();
  s.Byte(Full);
  for (const std::string_view cell : WeekdayCells) {
    s.Text(cell);
    s.Byte(Full);
  }
  s.CrLf();
  s.DividedLine(Full, Lower, Full, Full);
  s.CrLf();
  s.NormalCodes();
}

void Week(Stream& s, const PrintedMonth& month, int first, int last, int lead) {
  // Counts back from last, which is a Saturday even when it lies past the month's end. With first
  // 1 and last 2, day 1 gets 6 - (2 - 1) = 5, the Friday cell.
  const auto position = [last](int d) { return 6 - (last - d); };
  s.NormalCodes();
  s.Byte('\r');
  s.Spaces(CellColumns * lead + 1);
  for (int d = first; d <= last; ++d) {
    s.WeightCodes();
    // Days past the month's end come last in the row, so leaving out their two digits shifts no
    // other number.
    if (d <= month.MonthLength) {
      s.Spaces(d < 10 ? 1 : 0);
      s.Text(std::to_string(d));
    }
    s.Spaces(9);
  }
  s.Byte('\r');
  s.NormalCodes();
  s.Code(2);
  s.WeightCodes();
  s.BarLine();
  s.CrLf();
  s.NormalCodes();

  s.Spaces(CellColumns * lead + 2);
  s.SmallPrintCodes();
  for (int d = first; d <= last; ++d) {
    s.Spaces(2);
    if (d > month.MonthLength) continue;
    // Every title is placed from the left edge anew: the spaces up to its cell go out under the
    // normal codes, as CellColumns counts normal-pitch columns, and code 5 follows only then. The
    // 6 spaces and 13 characters here fill the same 19 columns as 1 and 18 in the notes below.
    s.Byte('\r');
    s.NormalCodes();
    s.Spaces(CellColumns * position(d));
    s.Code(5);
    s.Spaces(6);
    s.Padded(s.Line(d, 0), TitleWidth);
  }
  s.NormalCodes();
  s.Code(8);
  s.Byte('\r');
  s.BarOver();
  s.CrLf();

  for (int k = 1; k <= 5; ++k) {
    s.SmallPrintCodes();
    s.Spaces(19 * lead + 1);
    for (int d = first; d <= last && d <= month.MonthLength; ++d) {
      s.Byte('\r');
      s.NormalCodes();
      s.Spaces(CellColumns * position(d));
      s.Code(5);
      s.Spaces(1);
      s.Padded(s.Line(d, k), NoteWidth);
    }
    s.NormalCodes();
    s.NormalCodes();
    // NormalCodes does not include code 8, so each small-print line has to send it before the
    // bars.
    s.Code(8);
    s.Byte('\r');
    s.BarOver();
    s.CrLf();
  }
}

// Each side line is overstruck by an edge line, so the four calls take up two lines.
void Footer(Stream& s) {
  s.SideOver();
  s.EdgeLineStep();
  s.SideOver();
  s.EdgeLineStep();
}

}  // namespace

std::vector<std::uint8_t> PrintedMonthStream(const PrintedMonth& month) {
  Stream s(month);
  s.Code(12);
  s.NormalCodes();
  Header(s, month);
  s.BarOver();
  s.CrLf();
  // A first weekday of 5 and 31 days give the weeks 1-2, 3-9, 10-16, 17-23, 24-30 and 31-37. The
  // test sits before CrossLineStep, so rules are drawn only between weeks; a week's seven lines
  // and its rule make up WeekLines.
  for (int first = 1, last = 7 - month.FirstWeekday;; first = last + 1, last = first + 6) {
    Week(s, month, first, last, first == 1 ? month.FirstWeekday : 0);
    if (last >= month.MonthLength) break;
    s.CrossLineStep();
  }
  Footer(s);
  s.Byte('\f');
  s.NormalCodes();
  s.Code(13);
  return s.Take();
}

}  // namespace temporia::dotmatrix::testing
