/*
 * Maps code page 437 codes to what a limited terminal can draw, through three lookups that keep no
 * state and do not call each other. One marks the codes whose own glyph the encoding has, one
 * gives a line-drawing letter or 0 for none, and the last has an ASCII character for every code,
 * so it can end a chain of fallbacks.
 */
#include "platform/linux/terminal/glyph_stand_ins.h"

#include <algorithm>
#include <string_view>

#include "codepage/code_page_437.h"

namespace temporia {

namespace {

// clang-format off
// ASCII stand-ins: the control range, 127, then 128 to 255 at 16 codes a line.
constexpr std::string_view AsciiControlRange = " oO*****#o#mfdd*><|!PS_|^v><L-^v";
constexpr char AsciiHouse = '^';
constexpr std::string_view AsciiUpperHalf =
  "CueaaaaceeeiiiAA"
  "EaAooouuyOUcLYPf"
  "aiounNao?--%%!<>"
  ".:#|+++++++|++++"
  "++++-++++++++=++"
  "+++++++++++#_||-"
  "aBGpSsutFOWd8fen"
  "=+><()/~o..vn2# ";
// clang-format on

struct LineDrawing {
  std::uint8_t code;
  char letter;
};

// The letters of the set's arrows, which the VT100 itself never had.
constexpr std::string_view ArrowLetters = "+,-.";

// Searched from the front, so the order is free, but of two entries for one code only the first
// would count.
constexpr LineDrawing LineDrawings[] = {
    {0x04, '`'}, {0x07, '~'}, {0x10, '+'}, {0x11, ','}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'},
    {0x1B, ','}, {0x1E, '-'}, {0x1F, '.'}, {0x9C, '}'}, {0xB0, 'h'}, {0xB1, 'a'}, {0xB2, 'a'},
    {0xB3, 'x'}, {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'},
    {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'},
    {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'}, {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'},
    {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'}, {0xCD, 'q'}, {0xCE, 'n'},
    {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'}, {0xD5, 'l'},
    {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'}, {0xDB, '0'}, {0xE3, '{'},
    {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'}, {0xF8, 'f'},
};

constexpr std::uint8_t FirstUpperCode = 128;

}  // namespace

std::bitset<256> Cp437GlyphsIn(std::span<const char32_t, 128> upperHalf) {
  std::bitset<256> shown;
  for (std::size_t code = 0; code < shown.size(); ++code) {
    const char32_t glyph = Cp437Glyph(static_cast<std::uint8_t>(code));
    // ASCII needs its own test, as upperHalf covers only bytes 128 to 255.
    const bool ascii = glyph >= ' ' && glyph < 0x7F;
    shown[code] = ascii || std::find(upperHalf.begin(), upperHalf.end(), glyph) != upperHalf.end();
  }
  return shown;
}

char Cp437LineDrawing(std::uint8_t code, bool withArrows) {
  const auto* found = std::find_if(std::begin(LineDrawings), std::end(LineDrawings),
                                   [code](const LineDrawing& entry) { return entry.code == code; });
  if (found == std::end(LineDrawings)) return '\0';
  // Without arrows, 0x18 finds '-' but gives 0 here; Cp437Ascii has '^' for it.
  if (!withArrows && ArrowLetters.find(found->letter) != std::string_view::npos) return '\0';
  return found->letter;
}

char Cp437Ascii(std::uint8_t code) {
  if (code < AsciiControlRange.size()) return AsciiControlRange[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return AsciiHouse;
  // 0xE1 is 225, so index 97: the second character of the seventh row, 'B'.
  return AsciiUpperHalf[code - FirstUpperCode];
}

}  // namespace temporia
