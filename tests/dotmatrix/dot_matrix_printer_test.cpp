/*
 * Feeds printer byte streams to the dot-matrix model and compares the glyphs on the ejected sheets
 * with hand-placed ones. A stream goes through Feed, then Finish, then TakeEjectedPages; the table
 * cases run it once whole and once a byte at a time and expect the same sheets. Two further tests
 * send a long overstrike and random bytes, and the random pages also go through the PDF and PNG
 * writers.
 */
#include "dotmatrix/dot_matrix_printer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "dotmatrix/page_renderer.h"
#include "dotmatrix/picture.h"
#include "support/case_name.h"

namespace temporia::dotmatrix {

// Indexed by the numeric value of Script, so the order has to follow the enumerators.
constexpr const char* ScriptNames[] = {"", " super", " sub"};

// gtest uses this to show a glyph in a failed comparison. Modes that are off add no words, so a
// plain character stays short.
void PrintTo(const Glyph& g, std::ostream* os) {
  *os << "'" << static_cast<char>(g.code) << "' at " << g.x << "," << g.y << " width " << g.width
      << ScriptNames[static_cast<int>(g.level)] << (g.emphasized ? " emphasized" : "")
      << (g.doubleStrike ? " double-strike" : "");
}

namespace {

using temporia::testing::CaseName;
using temporia::testing::PrintTo;

using namespace std::string_literals;
using Sheets = std::vector<std::vector<Glyph>>;

// Widths are in units of 1/240 inch: ten characters of 24 fill an inch.
constexpr int Pica = 24;
constexpr int Condensed = 14;
// Vertical positions are in 1/216 inch, so 36 is a sixth of an inch, the line spacing the printer
// starts with.
constexpr int Line = 36;

// Fields not listed keep their defaults, which makes a plain character. The cast keeps codes above
// 127, such as \xDB, from turning negative.
Glyph Char(char code, int x, int y = 0, int width = Pica) {
  return {x, y, width, static_cast<std::uint8_t>(code)};
}
// Takes and returns a copy, as do the two helpers after it, so they can be nested for a glyph with
// several modes.
Glyph Emphasized(Glyph g) {
  g.emphasized = true;
  return g;
}
Glyph Struck(Glyph g) {
  g.doubleStrike = true;
  return g;
}
Glyph Raised(Glyph g, Script level) {
  g.level = level;
  return g;
}

// A view into the string, which has to outlive it.
std::span<const std::uint8_t> Bytes(const std::string& stream) {
  return {reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()};
}

// Keeps the glyphs alone, so that sheets can be compared as plain vectors.
Sheets GlyphsOf(std::vector<Page> pages) {
  Sheets sheets;
  for (Page& page : pages) sheets.push_back(std::move(page.glyphs));
  return sheets;
}

Sheets Print(const std::string& stream) {
  DotMatrixPrinter printer;
  printer.Feed(Bytes(stream));
  // Ejects the sheet still in the printer; without it a stream that has no form feed would give no
  // page.
  printer.Finish();
  return GlyphsOf(printer.TakeEjectedPages());
}

// The backend hands the printer whatever a write brought, so a sequence may arrive split.
Sheets PrintByteByByte(const std::string& stream) {
  DotMatrixPrinter printer;
  Sheets sheets;
  for (const std::uint8_t byte : Bytes(stream)) {
    printer.Feed({&byte, 1});
    // Pages are taken after each byte, so the loop also checks that a sheet is handed over once
    // and in order.
    for (auto& sheet : GlyphsOf(printer.TakeEjectedPages())) sheets.push_back(std::move(sheet));
  }
  printer.Finish();
  for (auto& sheet : GlyphsOf(printer.TakeEjectedPages())) sheets.push_back(std::move(sheet));
  return sheets;
}

struct LineCase {
  const char* name;
  // Streams with a zero byte use the s suffix, since a plain literal would end at the first zero.
  // An octal escape takes three digits at most, so \0333 is ESC and the character 3.
  std::string Stream;
  // Glyphs stand in the order struck, and blanks leave none. A bit-image count is low byte, then
  // high byte: \001\001 is 1 + 256 = 257 columns, which is why 257 x's are passed over before the
  // A.
  std::vector<Glyph> Expected;
};

// Octal escapes: \033 ESC, \016 SO, \017 SI, \022 DC2, \024 DC4.
const LineCase LineCases[] = {
    {"normal pitch is ten to the inch", "AB", {Char('A', 0), Char('B', Pica)}},
    {"SI condenses until DC2",
     "\017AB\022C",
     {Char('A', 0, 0, Condensed), Char('B', Condensed, 0, Condensed), Char('C', 2 * Condensed)}},
    {"SO doubles the width until DC4",
     "\016A\024B",
     {Char('A', 0, 0, 2 * Pica), Char('B', 2 * Pica)}},
    {"condensed and double width together",
     "\017\016AB",
     {Char('A', 0, 0, 2 * Condensed), Char('B', 2 * Condensed, 0, 2 * Condensed)}},
    {"CR ends double width and later text prints over the line",
     "\016AB\rC",
     {Char('A', 0, 0, 2 * Pica), Char('B', 2 * Pica, 0, 2 * Pica), Char('C', 0)}},
    {"LF ends double width and feeds without returning",
     "\016A\nB",
     {Char('A', 0, 0, 2 * Pica), Char('B', 2 * Pica, Line)}},
    {"double width of ESC W lasts over line ends",
     "\033W\001A\r\nB\033W0C",
     {Char('A', 0, 0, 2 * Pica), Char('B', 0, Line, 2 * Pica), Char('C', 2 * Pica, Line)}},
    {"ESC E and ESC F bracket emphasized print",
     "\033EA\033FB",
     {Emphasized(Char('A', 0)), Char('B', Pica)}},
    {"ESC G and ESC H bracket double strike",
     "\033GA\033HB",
     {Struck(Char('A', 0)), Char('B', Pica)}},
    {"emphasized and double strike at once",
     "\033E\033G12",
     {Struck(Emphasized(Char('1', 0))), Struck(Emphasized(Char('2', Pica)))}},
    {"ESC S 0 and ESC S 1 raise and lower, ESC T ends both",
     "\033S\000A\033S\001B\033TC"s,
     {Raised(Char('A', 0), Script::Super), Raised(Char('B', Pica), Script::Sub),
      Char('C', 2 * Pica)}},
    {"ESC @ resets every mode", "\017\016\033E\033G\033S\001\033W\001\033@A", {Char('A', 0)}},
    {"CR returns the head so text prints over the line",
     "AB\r__",
     {Char('A', 0), Char('B', Pica), Char('_', 0), Char('_', Pica)}},
    {"an unknown escape sequence and unknown controls print nothing",
     "\033zA\007\021\030B",
     {Char('A', 0), Char('B', Pica)}},
    {"parameters of commands the model ignores do not print",
     "\033QPA\033C\000\013B\033-\001C"s,
     {Char('A', 0), Char('B', Pica), Char('C', 2 * Pica)}},
    {"bit-image columns and tab lists are passed over",
     "\033K\001\001"s + std::string(257, 'x') + "A\033*\001\002\000xyB\033D\010\020\000C"s,
     {Char('A', 0), Char('B', Pica), Char('C', 2 * Pica)}},
    {"backspace steps back, a tab goes to the next eighth column",
     "A\b_\tB",
     {Char('A', 0), Char('_', 0), Char('B', 8 * Pica)}},
    {"ESC 3 sets the line spacing in 216ths, ESC J feeds at once",
     "\0333\022A\nB\033J\044C",
     {Char('A', 0), Char('B', Pica, 18), Char('C', 2 * Pica, 18 + Line)}},
    {"a character struck again where it stands, in the same modes, is kept once",
     "A\bA\b\rA",
     {Char('A', 0)}},
    {"struck again in another mode, or another character, is kept beside it",
     "A\b\033EA\b_",
     {Char('A', 0), Emphasized(Char('A', 0)), Emphasized(Char('_', 0))}},
    {"a character past the 80th column starts the next line",
     std::string(80, ' ') + "B",
     {Char('B', 0, Line)}},
};

class PrinterLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PrinterLine, PlacesEveryCharacterAsThePrinterWould) {
  const LineCase& c = GetParam();
  const Sheets sheets = Print(c.Stream);
  // Has to stop the test on failure, because the next line reads the first sheet.
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0], c.Expected);
  EXPECT_EQ(PrintByteByByte(c.Stream), sheets);
}

INSTANTIATE_TEST_SUITE_P(dotmatrix, PrinterLine, ::testing::ValuesIn(LineCases), CaseName());

struct SheetCase {
  const char* name;
  std::string Stream;
  // An inner pair of braces is a blank sheet, and an empty outer pair means that no sheet came
  // out.
  Sheets Expected;
};

// In the case of the 67th line, 66 line feeds of 36 units use up the sheet. A line feed does not
// return the head, so the B lands one character in, at the top of the next sheet.
const SheetCase SheetCases[] = {
    {"FF ejects and the next sheet starts top left",
     "AB\fC",
     {{Char('A', 0), Char('B', Pica)}, {Char('C', 0)}}},
    {"FF on a blank sheet ejects it blank", "\f", {{}}},
    {"the 67th line goes on to the next sheet",
     "A" + std::string(66, '\n') + "B",
     {{Char('A', 0)}, {Char('B', Pica)}}},
    {"a sheet ended by FF is not ejected again", "A\f\033@", {{Char('A', 0)}}},
    {"feeding and resetting alone print no sheet", "\r\n\033@", {}},
};

class PrinterSheets : public ::testing::TestWithParam<SheetCase> {};

TEST_P(PrinterSheets, EjectsTheSheetsThePrinterWould) {
  const SheetCase& c = GetParam();
  EXPECT_EQ(Print(c.Stream), c.Expected);
  EXPECT_EQ(PrintByteByByte(c.Stream), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(dotmatrix, PrinterSheets, ::testing::ValuesIn(SheetCases), CaseName());

// A capture that strikes one place over and over, as a stuck program would send it.
TEST(PrinterOverstrike, EightMegabytesAtOnePlaceKeepTwoGlyphs) {
  DotMatrixPrinter printer;
  const std::string strikes = "\xDB\b_\b";
  std::string block;
  // Four bytes 16384 times make 64 KiB, and feeding that 128 times makes 8 MiB.
  for (int i = 0; i < 16384; ++i) block += strikes;
  for (int i = 0; i < 128; ++i) printer.Feed(Bytes(block));
  printer.Finish();
  // The two characters alternate, so a check against the last glyph alone would not be enough:
  // each strike has to be matched with the earlier ones at that place.
  EXPECT_EQ(GlyphsOf(printer.TakeEjectedPages()), (Sheets{{Char('\xDB', 0), Char('_', 0)}}));
}

// Whatever a capture holds, the printer keeps its characters on the sheet and the renderer
// draws them. Plain random bytes rarely reach deep into escape sequences, so one stream sends
// an ESC before every few bytes.
struct GarbageCase {
  const char* name;
  int EscapeEvery;  // 0 for none forced
};
const GarbageCase GarbageCases[] = {{"random bytes", 0}, {"random escape sequences", 5}};

class PrinterGarbage : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(PrinterGarbage, StaysOnTheSheetAndRenders) {
  // A fixed seed gives the same stream on each run, so a failure can be repeated.
  std::mt19937 random(437);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string stream;
  const int every = GetParam().EscapeEvery;
  // The test of every comes first because a remainder by 0 is undefined. With 5, the bytes at 0,
  // 5, 10 and so on are ESC (27).
  for (int i = 0; i < 200000; ++i)
    stream += static_cast<char>(every && i % every == 0 ? 27 : byte(random));

  DotMatrixPrinter printer;
  printer.Feed(Bytes(stream));
  printer.Finish();
  const std::vector<Page> pages = printer.TakeEjectedPages();
  // With no pages the loop would check nothing and front() below would be undefined.
  ASSERT_FALSE(pages.empty());
  for (const Page& page : pages)
    for (const Glyph& g : page.glyphs) {
      ASSERT_GE(g.x, 0);
      // A glyph may end exactly at the right edge, so this bound is inclusive, while its top has
      // to lie above the bottom of the paper.
      ASSERT_LE(g.x + g.width, LineWidth);
      ASSERT_GE(g.y, 0);
      ASSERT_LT(g.y, PaperHeight);
    }
  testing::ScratchDirectory scratch;
  EXPECT_TRUE(WritePdf(pages, scratch.Path() / "garbage.pdf"));
  // The PDF takes the whole run of pages, the PNG a single one.
  EXPECT_TRUE(WritePng(pages.front(), scratch.Path() / "garbage.png", 30));
}

INSTANTIATE_TEST_SUITE_P(dotmatrix, PrinterGarbage, ::testing::ValuesIn(GarbageCases), CaseName());

}  // namespace
}  // namespace temporia::dotmatrix
