// Code page 437 as the PC's display adapter draws it: every one of the 256 codes has a glyph,
// the control range included (1 is a smiling face, 13 a note, 27 an arrow), so no byte of a note or
// help line ever reaches the user's terminal as a control character.
#pragma once

#include <cstdint>
#include <optional>

namespace temporia {

// The Unicode character that looks like the code; 0 and 255 are blank.
char32_t Cp437Glyph(std::uint8_t code);

// For terminals without Unicode: the letter of the VT100 line-drawing set that draws the code
// ('q' a horizontal line, 'l' an upper-left corner, ...; double lines become single ones), or 0
// when the set has nothing like it.
char Cp437LineDrawing(std::uint8_t code);

// A printable ASCII character that stands in for the code where neither of the above can be shown.
char Cp437Ascii(std::uint8_t code);

// The code of a typed character. Only the codes 128 to 255 are found: the glyphs of the control
// range stand for bytes that a keyboard must not produce by way of a typed symbol.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t character);

}  // namespace temporia
