// Stand-ins for the glyphs of code page 437 on a terminal that cannot show them: one whose locale
// is not UTF-8 shows the glyphs its 8-bit encoding has, and gets the VT100 line-drawing set where
// that has a like shape, and ASCII elsewhere.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>

namespace temporia {

// The codes whose own glyph an 8-bit encoding has, given the characters of its bytes 128 to 255
// (0 for a byte that is none): ü and é in ISO-8859-1, say, are shown as they are.
std::bitset<256> Cp437GlyphsIn(std::span<const char32_t, 128> upperHalf);

// The letter of the VT100 line-drawing set that draws the code ('q' a horizontal line, 'l' an
// upper-left corner, ...; double lines become single ones), or 0 when the set has nothing like it.
// The arrows are letters of the set only where the terminal draws them (withArrows).
char Cp437LineDrawing(std::uint8_t code, bool withArrows);

// A printable ASCII character that stands in for the code where neither it nor a line-drawing
// letter can be shown.
char Cp437Ascii(std::uint8_t code);

}  // namespace temporia
