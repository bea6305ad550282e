/*
 * Turns a byte stream into sheets of positioned glyphs. Accept passes each byte to the escape
 * reader, Control or Print; commands change the modes stamped on later glyphs, or move the paper.
 * Horizontal positions count 1/240 inch, vertical ones 1/216 inch. Head, paper, modes and a
 * half-read sequence persist between Feed calls, so input may be split anywhere. Ejected sheets
 * wait until taken, so Finish must come before the last TakeEjectedPages.
 */
#include "dotmatrix/dot_matrix_printer.h"

#include <algorithm>
#include <utility>

namespace temporia::dotmatrix {

namespace {

enum ControlCode : std::uint8_t {
  Backspace = 8,
  HorizontalTab = 9,
  LF = 10,
  VerticalTab = 11,
  FF = 12,
  CR = 13,
  SO = 14,
  SI = 15,
  DC2 = 18,
  DC4 = 20,
  ESC = 27,
  DEL = 127,
};

constexpr int NormalPitch = 24;     // 10 characters per inch
constexpr int CondensedPitch = 14;  // 17.1 characters per inch
// Tab stops lie 192 units apart whatever the current pitch.
constexpr int TabInterval = 8 * NormalPitch;
constexpr std::uint8_t Space = 32;
constexpr std::uint8_t NoBreakSpace = 255;

// The line spacings the ESC 0, 1 and 2 commands select, and the steps of ESC 3 and ESC A.
constexpr int EighthInch = 27;
constexpr int SevenSeventySecondsInch = 21;
constexpr int SeventySecondInch = 3;

bool IsControl(std::uint8_t byte) {
  return byte < Space || byte == DEL;
}
bool LeavesInk(std::uint8_t code) {
  return code != Space && code != NoBreakSpace;
}
bool Selects(std::uint8_t parameter) {
  return (parameter & 1) != 0;
}  // 1 and '1' switch on

// Every field of a glyph in one number; the positions and widths on a sheet fit 16 bits each.
std::uint64_t GlyphKey(const Glyph& glyph) {
  // The cast to 16 bits first keeps a field from spilling into higher ones by sign extension.
  const auto field = [](auto value, int shift) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(value)) << shift;
  };
  return field(glyph.x, 0) | field(glyph.y, 16) | field(glyph.width, 32) | field(glyph.code, 48) |
         field(glyph.level, 56) | field(glyph.emphasized, 60) | field(glyph.doubleStrike, 61);
}

}  // namespace

void DotMatrixPrinter::Feed(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) Accept(byte);
}

void DotMatrixPrinter::Finish() {
  // An empty sheet stays in, so a second Finish adds no page.
  if (!sheet_.glyphs.empty()) FormFeed();
}

std::vector<Page> DotMatrixPrinter::TakeEjectedPages() {
  return std::exchange(ejected_, {});
}

void DotMatrixPrinter::Accept(std::uint8_t byte) {
  // A busy reader comes first: parameter and data bytes may equal control codes or printable
  // characters.
  if (escape_.Busy() || byte == ESC) {
    if (const auto command = escape_.Take(byte)) Execute(*command);
  } else if (IsControl(byte)) {
    Control(byte);
  } else {
    Print(byte);
  }
}

void DotMatrixPrinter::Control(std::uint8_t code) {
  switch (code) {
    case Backspace:
      headX_ = std::max(0, headX_ - CharacterWidth());
      break;
    case HorizontalTab:
      Tab();
      break;
    case LF:
    case VerticalTab:  // with no vertical tabs set, as the printer has after power-on
      LineFeed(modes_.lineSpacing);
      break;
    case FF:
      FormFeed();
      break;
    case CR:
      CarriageReturn();
      break;
    case SO:
      modes_.doubleWidthLine = true;
      break;
    case SI:
      modes_.condensed = true;
      break;
    case DC2:
      modes_.condensed = false;
      break;
    case DC4:
      modes_.doubleWidthLine = false;
      break;
    default:  // bell, select, cancel and the rest print nothing
      break;
  }
}

void DotMatrixPrinter::Execute(const EscapeCommand& command) {
  const std::uint8_t n = command.parameters[0];
  switch (command.command) {
    case '@':
      // Only the modes are reset; the head, the paper and the glyphs already placed stay.
      modes_ = Modes{};
      break;
    case 'E':
    case 'F':
      modes_.emphasized = command.command == 'E';
      break;
    case 'G':
    case 'H':
      modes_.doubleStrike = command.command == 'G';
      break;
    case 'S':
      modes_.level = Selects(n) ? Script::Sub : Script::Super;
      break;
    case 'T':
      modes_.level = Script::None;
      break;
    case 'W':
      modes_.doubleWidth = Selects(n);
      break;
    case SO:
    case SI:
      Control(command.command);
      break;
    case '0':
      modes_.lineSpacing = EighthInch;
      break;
    case '1':
      modes_.lineSpacing = SevenSeventySecondsInch;
      break;
    case '2':
      modes_.lineSpacing = CharacterHeight;
      break;
    case '3':
      modes_.lineSpacing = n;
      break;
    case 'A':
      modes_.lineSpacing = n * SeventySecondInch;
      break;
    // Moves the paper directly, as LineFeed would also end SO double width.
    case 'J':
      AdvancePaper(n);
      break;
    default:
      break;
  }
}

void DotMatrixPrinter::Print(std::uint8_t code) {
  if (headX_ + CharacterWidth() > LineWidth) {
    // The printer prints a full line and goes on at the start of the next.
    CarriageReturn();
    LineFeed(modes_.lineSpacing);
  }
  // Measured after the wrap, because the carriage return ends SO double width and can halve it
  // from 48 to 24.
  const int width = CharacterWidth();
  const Glyph glyph{
      headX_, paperY_, width, code, modes_.level, modes_.emphasized, modes_.doubleStrike};
  // Blanks are never stored, so a sheet of spaces counts as empty in Finish, yet they still move
  // the head.
  if (LeavesInk(code) && struck_.insert(GlyphKey(glyph)).second) sheet_.glyphs.push_back(glyph);
  headX_ += width;
}

int DotMatrixPrinter::CharacterWidth() const {
  const int pitch = modes_.condensed ? CondensedPitch : NormalPitch;
  // The two double-width modes do not multiply: with both on, a condensed character is 28 wide,
  // not 56.
  return modes_.doubleWidthLine || modes_.doubleWidth ? 2 * pitch : pitch;
}

void DotMatrixPrinter::CarriageReturn() {
  headX_ = 0;
  modes_.doubleWidthLine = false;
}

void DotMatrixPrinter::LineFeed(int distance) {
  modes_.doubleWidthLine = false;
  AdvancePaper(distance);
}

void DotMatrixPrinter::AdvancePaper(int distance) {
  paperY_ += distance;
  // Loops so that paperY_ ends below PaperHeight, carrying the excess distance onto the new sheet.
  while (paperY_ >= PaperHeight) {
    Eject();
    paperY_ -= PaperHeight;
  }
}

void DotMatrixPrinter::FormFeed() {
  Eject();
  paperY_ = 0;
  CarriageReturn();
}

void DotMatrixPrinter::Eject() {
  ejected_.push_back(std::exchange(sheet_, {}));
  // Keys hold no sheet number; left in place, they would suppress the same glyph on the next
  // sheet.
  struck_.clear();
}

void DotMatrixPrinter::Tab() {
  // From 100 the stop is 192, and from 192 it is 384. A stop at or past the line's end leaves the
  // head where it is.
  const int stop = (headX_ / TabInterval + 1) * TabInterval;
  if (stop < LineWidth) headX_ = stop;
}

}  // namespace temporia::dotmatrix
