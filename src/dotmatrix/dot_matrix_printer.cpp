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
  const auto field = [](auto value, int shift) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(value)) << shift;
  };
  return field(glyph.X, 0) | field(glyph.Y, 16) | field(glyph.Width, 32) | field(glyph.Code, 48) |
         field(glyph.Level, 56) | field(glyph.Emphasized, 60) | field(glyph.DoubleStrike, 61);
}

}  // namespace

void DotMatrixPrinter::Feed(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) Accept(byte);
}

void DotMatrixPrinter::Finish() {
  if (!sheet_.Glyphs.empty()) FormFeed();
}

std::vector<Page> DotMatrixPrinter::TakeEjectedPages() {
  return std::exchange(ejected_, {});
}

void DotMatrixPrinter::Accept(std::uint8_t byte) {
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
      LineFeed(modes_.LineSpacing);
      break;
    case FF:
      FormFeed();
      break;
    case CR:
      CarriageReturn();
      break;
    case SO:
      modes_.DoubleWidthLine = true;
      break;
    case SI:
      modes_.Condensed = true;
      break;
    case DC2:
      modes_.Condensed = false;
      break;
    case DC4:
      modes_.DoubleWidthLine = false;
      break;
    default:  // bell, select, cancel and the rest print nothing
      break;
  }
}

void DotMatrixPrinter::Execute(const EscapeCommand& command) {
  const std::uint8_t n = command.Parameters[0];
  switch (command.Command) {
    case '@':
      modes_ = Modes{};
      break;
    case 'E':
    case 'F':
      modes_.Emphasized = command.Command == 'E';
      break;
    case 'G':
    case 'H':
      modes_.DoubleStrike = command.Command == 'G';
      break;
    case 'S':
      modes_.Level = Selects(n) ? Script::Sub : Script::Super;
      break;
    case 'T':
      modes_.Level = Script::None;
      break;
    case 'W':
      modes_.DoubleWidth = Selects(n);
      break;
    case SO:
    case SI:
      Control(command.Command);
      break;
    case '0':
      modes_.LineSpacing = EighthInch;
      break;
    case '1':
      modes_.LineSpacing = SevenSeventySecondsInch;
      break;
    case '2':
      modes_.LineSpacing = CharacterHeight;
      break;
    case '3':
      modes_.LineSpacing = n;
      break;
    case 'A':
      modes_.LineSpacing = n * SeventySecondInch;
      break;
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
    LineFeed(modes_.LineSpacing);
  }
  const int width = CharacterWidth();
  const Glyph glyph{
      headX_, paperY_, width, code, modes_.Level, modes_.Emphasized, modes_.DoubleStrike};
  if (LeavesInk(code) && struck_.insert(GlyphKey(glyph)).second) sheet_.Glyphs.push_back(glyph);
  headX_ += width;
}

int DotMatrixPrinter::CharacterWidth() const {
  const int pitch = modes_.Condensed ? CondensedPitch : NormalPitch;
  return modes_.DoubleWidthLine || modes_.DoubleWidth ? 2 * pitch : pitch;
}

void DotMatrixPrinter::CarriageReturn() {
  headX_ = 0;
  modes_.DoubleWidthLine = false;
}

void DotMatrixPrinter::LineFeed(int distance) {
  modes_.DoubleWidthLine = false;
  AdvancePaper(distance);
}

void DotMatrixPrinter::AdvancePaper(int distance) {
  paperY_ += distance;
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
  struck_.clear();
}

void DotMatrixPrinter::Tab() {
  const int stop = (headX_ / TabInterval + 1) * TabInterval;
  if (stop < LineWidth) headX_ = stop;
}

}  // namespace temporia::dotmatrix
