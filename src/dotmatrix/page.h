// A printed sheet as the virtual dot-matrix printer leaves it: every character the head struck,
// at its place in printer units. Positions are whole units, 1/240 in across (the common step of
// the 10 and 17.1 characters-per-inch pitches) and 1/216 in down (the paper's finest step), so
// text printed over itself in a later pass lands on exactly the same spot.
#pragma once

#include <cstdint>
#include <vector>

namespace temporia::dotmatrix {

inline constexpr int UnitsPerInchAcross = 240;
inline constexpr int UnitsPerInchDown = 216;

// Letter-size continuous paper: 8.5 x 11 in, 66 lines of 1/6 in.
inline constexpr int PaperWidth = 2040;
inline constexpr int PaperHeight = 2376;
// The print line holds 80 columns of normal pitch (8 in), centred on the sheet.
inline constexpr int LineWidth = 1920;
inline constexpr int LineStartX = (PaperWidth - LineWidth) / 2;

// The box of one character: a full 1/6 in line, which block characters fill edge to edge so that
// frames printed line under line join.
inline constexpr int CharacterHeight = 36;

// Emphasized prints each character a second time 1/120 in to the right; double strike prints it
// a second time after moving the paper 1/216 in.
inline constexpr int EmphasisShift = 2;
inline constexpr int DoubleStrikeShift = 1;

enum class Script : std::uint8_t { None, Super, Sub };

struct Glyph {
  int x = 0;              // left edge, from column 0 of the print line
  int y = 0;              // top of its line, from the top edge of the sheet
  int width = 0;          // the advance it took: the pitch, doubled in double width
  std::uint8_t code = 0;  // code page 437
  Script level = Script::None;
  bool emphasized = false;
  bool doubleStrike = false;

  friend bool operator==(const Glyph&, const Glyph&) = default;
};

struct Page {
  std::vector<Glyph> glyphs;  // in the order the head struck them
};

}  // namespace temporia::dotmatrix
