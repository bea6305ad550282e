// The PC's text attributes on the terminal's colours. The PC colours are not the ANSI colours (PC 1
// is blue, ANSI 1 is red), and terminals differ: 256 colours show the CGA palette itself (brown,
// not dark yellow); sixteen have ANSI's bright half; eight show the bright foregrounds as bold, as
// the Linux console does; none show a background as reverse video and a bright foreground as bold.
#pragma once

#include <curses.h>

#include <cstdint>

namespace temporia {

enum class ColourDepth { None, Eight, Sixteen, Xterm256 };

// The terminal's number for PC colour 0 to 15 (for eight colours, its low three bits).
short TerminalColour(ColourDepth depth, int colour);

struct CellStyle {
  attr_t attributes;
  short pair;
};

class TerminalColours {
 public:
  // Starts the colours of the terminal ncurses runs on.
  void SetUp();
  ColourDepth Depth() const { return depth_; }
  // The attributes and colour pair that show a cell of the PC's attribute byte.
  CellStyle StyleOf(std::uint8_t attribute);

 private:
  short PairFor(int foreground, int background);

  ColourDepth depth_ = ColourDepth::None;
  short pairs_[16 * 8] = {};
  short nextPair_ = 1;
};

}  // namespace temporia
