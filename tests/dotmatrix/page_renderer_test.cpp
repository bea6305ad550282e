#include "dotmatrix/page_renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "dotmatrix/dot_matrix_printer.h"
#include "dotmatrix/picture.h"
#include "dotmatrix/printed_month_stream.h"
#include "support/case_name.h"

namespace temporia::dotmatrix {
namespace {

using temporia::testing::CaseName;
using temporia::testing::PrintTo;

using testing::Area;
using testing::Picture;
using testing::Render;
using testing::ScratchDirectory;

constexpr int Pica = 24;
constexpr int Condensed = 14;
constexpr int Line = CharacterHeight;

// Finish ejects the sheet that no form feed has ended. Only the first sheet is kept, and a stream
// that prints nothing gives an empty page.
Page PrintedPage(std::span<const std::uint8_t> stream) {
  DotMatrixPrinter printer;
  printer.Feed(stream);
  printer.Finish();
  std::vector<Page> pages = printer.TakeEjectedPages();
  return pages.empty() ? Page{} : std::move(pages.front());
}

// Rows of code page 437 text, one printed line each, in normal pitch.
Page Lines(const std::vector<std::vector<std::uint8_t>>& rows) {
  std::vector<std::uint8_t> stream;
  for (const auto& row : rows) {
    stream.insert(stream.end(), row.begin(), row.end());
    // LF alone would leave the head at the end of the row, so CR goes with it.
    stream.insert(stream.end(), {'\r', '\n'});
  }
  return PrintedPage(stream);
}

struct FrameCase {
  const char* name;
  std::vector<std::vector<std::uint8_t>> Rows;
  // Double lines give five pieces: the outer ring and one ring round each of the four cells. With
  // single strokes in one direction or both, everything hangs together as one.
  int InkRegions;
  // Single lines leave the outside and four cells, 5 in all. Double lines add one channel that
  // runs through the whole frame, making 6. In the mixed frames the crossing stroke cuts the
  // middle channel in two while the outer two stay whole, so 1 + 4 + 4 = 9.
  int PaperRegions;
};

// A frame whose strokes all meet is one piece of ink (two for the rings of double lines) and
// parts the paper into the outside, the cells and the channels between double lines; a gap at
// a join merges two of these, a stroke running past a join splits one.
const FrameCase FrameCases[] = {
    {"single lines",
     {{218, 196, 194, 196, 191},
      {179, ' ', 179, ' ', 179},
      {195, 196, 197, 196, 180},
      {179, ' ', 179, ' ', 179},
      {192, 196, 193, 196, 217}},
     1,
     5},
    {"double lines",
     {{201, 205, 203, 205, 187},
      {186, ' ', 186, ' ', 186},
      {204, 205, 206, 205, 185},
      {186, ' ', 186, ' ', 186},
      {200, 205, 202, 205, 188}},
     5,
     6},
    {"single down, double across",
     {{213, 205, 209, 205, 184},
      {179, ' ', 179, ' ', 179},
      {198, 205, 216, 205, 181},
      {179, ' ', 179, ' ', 179},
      {212, 205, 207, 205, 190}},
     1,
     9},
    {"double down, single across",
     {{214, 196, 210, 196, 183},
      {186, ' ', 186, ' ', 186},
      {199, 196, 215, 196, 182},
      {186, ' ', 186, ' ', 186},
      {211, 196, 208, 196, 189}},
     1,
     9},
};

class FrameJoins : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameJoins, LineCharactersMeetTheirNeighbours) {
  const FrameCase& c = GetParam();
  ScratchDirectory scratch;
  const Picture picture = Render(Lines(c.Rows), 240, scratch.Path());
  // The frame is five characters wide and five lines high, and the area adds one on each side, so
  // the paper outside joins up into a single region. What lies above the page is clipped.
  const Area frame{-Pica, -Line, 7.0 * Pica, 7.0 * Line};
  EXPECT_EQ(picture.Regions(frame, true), c.InkRegions);
  EXPECT_EQ(picture.Regions(frame, false), c.PaperRegions);
}

INSTANTIATE_TEST_SUITE_P(dotmatrix, FrameJoins, ::testing::ValuesIn(FrameCases), CaseName());

// How the head strikes one character: its box and the passes of emphasized and double strike.
// A full block shows the box exactly; its ink runs one unit into the next box on the right and
// below.
struct StrikeCase {
  const char* name;
  Glyph Block;
  // The expected bounds include the one unit by which ink overruns the box: condensed double width
  // is 2 * 14 + 1 = 29 units across.
  Area Ink;
};
constexpr std::uint8_t FullBlock = 219;
// Ten columns in and two lines down there is blank paper all round, so ink that strays out of the
// box on any side is still inside the area searched.
constexpr int X = 10 * Pica, Y = 2 * Line;

const StrikeCase StrikeCases[] = {
    {"normal pitch", {X, Y, Pica, FullBlock}, {X, Y, Pica + 1, Line + 1}},
    {"condensed double width",
     {X, Y, 2 * Condensed, FullBlock},
     {X, Y, 2 * Condensed + 1, Line + 1}},
    {"emphasized: a second pass to the right",
     {X, Y, Pica, FullBlock, Script::None, true, false},
     {X, Y, Pica + EmphasisShift + 1, Line + 1}},
    {"double strike: a second pass lower",
     {X, Y, Pica, FullBlock, Script::None, false, true},
     {X, Y, Pica + 1, Line + DoubleStrikeShift + 1}},
    {"superscript: the upper two thirds",
     {X, Y, Pica, FullBlock, Script::Super},
     {X, Y, Pica + 1, 2 * Line / 3 + 1}},
    {"subscript: the lower two thirds",
     {X, Y, Pica, FullBlock, Script::Sub},
     {X, Y + Line / 3, Pica + 1, 2 * Line / 3 + 1}},
};

class CharacterStrikes : public ::testing::TestWithParam<StrikeCase> {};

TEST_P(CharacterStrikes, InkCoversTheBoxOfEveryPass) {
  const StrikeCase& c = GetParam();
  ScratchDirectory scratch;
  const Picture picture = Render(Page{{c.Block}}, 240, scratch.Path());
  const Area ink = picture.InkBounds({X - Pica, Y - Line, 3.0 * Pica, 3.0 * Line});
  // Each edge is found to the nearest pixel.
  const double across = 0.6 * UnitsPerInchAcross / 240, down = 0.6 * UnitsPerInchDown / 240;
  // Edges are compared one at a time, since a width or height would carry the rounding of two
  // edges.
  EXPECT_NEAR(ink.X, c.Ink.X, across);
  EXPECT_NEAR(ink.Y, c.Ink.Y, down);
  EXPECT_NEAR(ink.X + ink.Width, c.Ink.X + c.Ink.Width, across);
  EXPECT_NEAR(ink.Y + ink.Height, c.Ink.Y + c.Ink.Height, down);
}

INSTANTIATE_TEST_SUITE_P(dotmatrix, CharacterStrikes, ::testing::ValuesIn(StrikeCases), CaseName());

// What a reader sees on a printed month.

constexpr int Resolution = 120;
constexpr int Columns = 78;
// Counted from Sunday as 0, so a weekday is also the position of its cell from the left, as CellX
// uses it.
constexpr int Monday = 1, Friday = 5, Saturday = 6, Sunday = 0;

struct MonthCase {
  const char* name;
  // Applies to the header and the day numbers; titles and notes are expected plain in every case.
  bool Bold;
  bool Microprint;
};

const MonthCase MonthCases[] = {
    {"condensed", false, false},
    {"bold", true, false},
    {"microprint", false, true},
};

// March 2024 begins on a Friday and takes six weeks, the first holding two days.
testing::PrintedMonth March2024(const MonthCase& c) {
  testing::PrintedMonth month{"  March  ", 2024, Friday, 31, c.Bold, c.Microprint, {}};
  // The list has to be sized before it is filled. Day d sits at index d - 1, so index 16 is the
  // 17th.
  month.Days.resize(31);
  month.Days[0] = {"Spring fair", "Stall at 9:00"};
  month.Days[16] = {"St Patrick", "Parade"};
  // The title has 14 characters, and the test looks for the first 13.
  month.Days[30] = {"Easter Sunday!", "Lunch with family"};
  return month;
}

// The text as the reader expects it: at x across and on line, in the given pitch.
Page TextAt(std::string_view text, int x, int line, int pitch, Script level = Script::None,
            bool bold = false) {
  Page page;
  // Blanks leave no glyph but still take up a column, because the position comes from the index.
  // Bold text is both emphasized and struck twice.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ')
      page.glyphs.push_back({x + static_cast<int>(i) * pitch, line * Line, pitch,
                             static_cast<std::uint8_t>(text[i]), level, bold, bold});
  return page;
}

// Widened by EmphasisShift so that the second pass of the last character is compared too.
Area TextArea(std::string_view text, int x, int line, int pitch) {
  return {static_cast<double>(x), static_cast<double>(line * Line),
          static_cast<double>(text.size() * pitch + EmphasisShift), static_cast<double>(Line)};
}

class PrintedMonthPage : public ::testing::TestWithParam<MonthCase> {
 protected:
  // The day's line within its week, and where its cell begins.
  static int WeekOf(int day) { return (day + Friday - 1) / 7; }
  // Adding Friday - 1 accounts for the empty cells before the 1st: day 2 gives 6 / 7 = 0, day 3
  // gives 7 / 7 = 1 and day 31 gives 35 / 7 = 5, the sixth week.
  static int LineOf(int day, int lineInWeek) {
    return testing::FirstWeekLine + WeekOf(day) * testing::WeekLines + lineInWeek;
  }
  // This is the left edge of the column holding the bar, so text in normal pitch starts one Pica
  // further on.
  static int CellX(int weekday) { return weekday * testing::CellColumns * Pica; }

  // The expected page holds this text alone, and pixels have to agree exactly, but only within its
  // own area. Frame lines and other cells therefore play no part.
  void ExpectText(std::string_view text, int x, int line, int pitch, Script level, bool bold) {
    const Picture expected =
        Render(TextAt(text, x, line, pitch, level, bold), Resolution, scratch_.Path());
    EXPECT_TRUE(month_.SameAs(expected, TextArea(text, x, line, pitch)))
        << "\"" << text << "\" on line " << line;
  }

  // Has to be declared before month_, whose initializer already draws into this directory; members
  // are initialized in the order of declaration.
  ScratchDirectory scratch_;
  Picture month_ = Render(PrintedPage(testing::PrintedMonthStream(March2024(GetParam()))),
                          Resolution, scratch_.Path());
};

TEST_P(PrintedMonthPage, FrameLinesRunUnbroken) {
  const int weeks = 6;
  const int lastLine = testing::FirstWeekLine + weeks * testing::WeekLines;  // the footer's second
  const double bottom = (lastLine + 1) * Line;
  EXPECT_TRUE(month_.InkAcross(Line * 0.75, 0, Columns * Pica)) << "top edge";
  EXPECT_TRUE(month_.InkAcross(bottom - Line / 4.0, 0, Columns * Pica)) << "bottom edge";
  EXPECT_TRUE(month_.InkDown(Pica / 4.0, Line * 0.5, bottom)) << "left side";
  EXPECT_TRUE(month_.InkDown((Columns - 0.25) * Pica, Line * 0.5, bottom)) << "right side";
  // Seven cells have six bars between them; the outer sides were checked above.
  for (int cell = 1; cell < 7; ++cell)
    EXPECT_TRUE(month_.InkDown(CellX(cell) + Pica / 2.0, 4 * Line, (lastLine - 1) * Line))
        << "bar before weekday " << cell;
  // Stops before the last week, so six weeks give five rules. The rule is checked from one column
  // inside the frame to one before its end, which leaves the side lines out.
  for (int week = 0; week + 1 < weeks; ++week) {
    const int crossLine = testing::FirstWeekLine + week * testing::WeekLines + 7;
    EXPECT_TRUE(month_.InkAcross((crossLine + 0.5) * Line, Pica, (Columns - 1) * Pica))
        << "rule under week " << week + 1;
  }
}

TEST_P(PrintedMonthPage, MonthAndYearPrintDoubleWideInTheHeader) {
  // A character here is 2 * 24 = 48 units wide, so the text starts at 12 * 48 = 576, and its two
  // leading blanks put the M at 672.
  ExpectText("  March    2024", 12 * 2 * Pica, 2, 2 * Pica, Script::None, GetParam().Bold);
}

TEST_P(PrintedMonthPage, DayNumbersStandAfterTheBarOfTheirCells) {
  const bool bold = GetParam().Bold;
  // The 1st and 2nd are the only days of the short first week, and the 31st falls in the last.
  // Numbers below ten are set to the right in two columns.
  for (const auto& [day, weekday] :
       {std::pair{1, Friday}, {2, Saturday}, {17, Sunday}, {31, Sunday}})
    ExpectText(day < 10 ? " " + std::to_string(day) : std::to_string(day), CellX(weekday) + Pica,
               LineOf(day, 0), Pica, Script::None, bold);
  // LineOf(1, 0) gives the first week, where Monday's cell belongs to no day.
  EXPECT_TRUE(month_.Blank(TextArea("  ", CellX(Monday) + Pica, LineOf(1, 0), Pica)))
      << "the Monday before the 1st";
}

TEST_P(PrintedMonthPage, TitlesAndNotesPrintSmallInTheirCells) {
  // Microprint changes only the height of the characters; the pitch stays condensed in all cases.
  const Script level = GetParam().Microprint ? Script::Super : Script::None;
  // Titles start six condensed columns, 84 units, into the cell, but notes just one, 14 units.
  const int titleX = CellX(Friday) + 6 * Condensed;
  ExpectText("Spring fair", titleX, LineOf(1, 1), Condensed, level, false);
  ExpectText("Easter Sunday", CellX(Sunday) + 6 * Condensed, LineOf(31, 1), Condensed, level,
             false);
  ExpectText("Lunch with family", CellX(Sunday) + Condensed, LineOf(31, 2), Condensed, level,
             false);
  EXPECT_TRUE(month_.Blank(
      TextArea("             ", CellX(Monday) + 6 * Condensed, LineOf(1, 1), Condensed)))
      << "the Monday before the 1st";
}

INSTANTIATE_TEST_SUITE_P(dotmatrix, PrintedMonthPage, ::testing::ValuesIn(MonthCases), CaseName());

}  // namespace
}  // namespace temporia::dotmatrix

namespace temporia::dotmatrix {
namespace {

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A run that prints again and again sets the text from the font's file alone; its PDF must be the
// one the system's fonts give.
TEST(FontFile, TheFontsFileAloneGivesThePdfTheSystemsFontsGive) {
  ScratchDirectory scratch;
  const Page month = PrintedPage(testing::PrintedMonthStream(March2024(MonthCases[1])));
  ASSERT_TRUE(WritePdf({&month, 1}, scratch.Path() / "system.pdf"));
  const std::filesystem::path font = TextFontFile();
  ASSERT_EQ(font.filename(), "DejaVuSansMono.ttf");
  UseTextFontFile(font);
  ASSERT_TRUE(WritePdf({&month, 1}, scratch.Path() / "file.pdf"));
  EXPECT_EQ(Bytes(scratch.Path() / "file.pdf"), Bytes(scratch.Path() / "system.pdf"));
}

}  // namespace
}  // namespace temporia::dotmatrix
