#include "platform/linux/terminal/terminal_colours.h"

namespace temporia {

namespace {

constexpr std::uint8_t BlinkBit = 0x80;
constexpr int BrightBit = 8;

// PC colour order is blue, green, red; ANSI order is red, green, blue.
constexpr short AnsiColours[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Entries of the xterm 256-colour palette closest to the CGA colours, brown included; the user's
// own palette stays as it is.
constexpr short Xterm256Colours[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                       240, 63, 83, 87, 203, 207, 227, 231};

}  // namespace

short TerminalColour(ColourDepth depth, int colour) {
  switch (depth) {
    case ColourDepth::Xterm256:
      return Xterm256Colours[colour];
    case ColourDepth::Sixteen:
      return static_cast<short>((colour & BrightBit) + AnsiColours[colour & 7]);
    default:
      return AnsiColours[colour & 7];
  }
}

void TerminalColours::SetUp() {
  if (!has_colors()) return;
  start_color();
  // Pair 0 becomes the terminal's own colours, which every update ends on. Without this it is
  // white on black, set again at the end of every update: ten bytes more each time the clock
  // ticks.
  use_default_colors();
  depth_ = COLORS >= 256  ? ColourDepth::Xterm256
           : COLORS >= 16 ? ColourDepth::Sixteen
           : COLORS >= 8  ? ColourDepth::Eight
                          : ColourDepth::None;
}

CellStyle TerminalColours::StyleOf(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  CellStyle style{(attribute & BlinkBit) != 0 ? A_BLINK : A_NORMAL, 0};
  if (depth_ == ColourDepth::None) {
    if (background != 0) style.attributes |= A_REVERSE;
    if ((foreground & BrightBit) != 0) style.attributes |= A_BOLD;
  } else {
    // Eight colours have no bright foregrounds; bold stands in for them as on the Linux console.
    if (depth_ == ColourDepth::Eight && (foreground & BrightBit) != 0) style.attributes |= A_BOLD;
    style.pair = PairFor(foreground, background);
  }
  return style;
}

// Pairs are made as the page first uses them. Only a terminal of eight colours and 64 pairs can
// run out, once every one of its combinations has been shown; the last one then keeps the
// terminal's own colours.
short TerminalColours::PairFor(int foreground, int background) {
  const int shownForeground = depth_ == ColourDepth::Eight ? foreground & 7 : foreground;
  short& pair = pairs_[background * 16 + shownForeground];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    init_pair(nextPair_, TerminalColour(depth_, shownForeground),
              TerminalColour(depth_, background));
    pair = nextPair_++;
  }
  return pair;
}

}  // namespace temporia
