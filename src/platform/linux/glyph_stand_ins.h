// Stand-ins for the glyphs of code page 437 on a terminal that cannot show them: one whose locale
// is not UTF-8 gets the VT100 line-drawing set where it has a like shape, and ASCII elsewhere.
#pragma once

#include <cstdint>

namespace temporia {

// The letter of the VT100 line-drawing set that draws the code ('q' a horizontal line, 'l' an
// upper-left corner, ...; double lines become single ones), or 0 when the set has nothing like it.
char Cp437LineDrawing(std::uint8_t code);

// A printable ASCII character that stands in for the code where neither it nor a line-drawing
// letter can be shown.
char Cp437Ascii(std::uint8_t code);

}  // namespace temporia
