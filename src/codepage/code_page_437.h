// Code page 437, the PC's character set, as Unicode: one table of the 256 codes, read in both
// directions. It knows no screen, printer or file; the terminal, the virtual printer and the note
// interchange all take their characters from here.
#pragma once

#include <cstdint>
#include <optional>

namespace temporia {

// The character the code stands for. The control range and 127 are the PC's pictures (1 a smiling
// face, 13 a note, 27 an arrow, 127 a house), so no byte of a note ever becomes a control
// character; 0 is a blank and 255 the no-break space.
char32_t Cp437Character(std::uint8_t code);

// What the code looks like in a cell: its character, with the no-break space drawn as a blank.
char32_t Cp437Glyph(std::uint8_t code);

// The code of a typed or imported character. Only the codes 128 to 255 are found: the pictures of
// the control range stand for bytes that a keyboard must not produce by way of a typed symbol.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t character);

}  // namespace temporia
