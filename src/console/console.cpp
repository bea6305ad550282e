/*
 * Writes characters and their colours straight into the video page and keeps its own cursor in
 * screen coordinates, converting window-relative positions as they come in. Text passes through
 * Write, which acts on control characters and sends the rest to PutGlyph; that stores the cell,
 * wraps at the window's edge and scrolls if needed. The visible cursor is moved only by the bell,
 * keyboard calls and delays, so plain output leaves it behind until then.
 */
#include "console/console.h"

#include <algorithm>

#include "platform/keys.h"

namespace temporia {

namespace {
constexpr std::size_t LineInputLimit = 126;
constexpr char Blank = ' ';
}  // namespace

// soundOn is kept as a reference, so a later change of the setting takes effect at once; the
// variable must outlive the console.
Console::Console(Platform& platform, const bool& soundOn)
    : platform_(platform), soundOn_(soundOn) {}

void Console::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > ScreenColumns || bottom > ScreenRows || left > right ||
      top > bottom)
    return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cursorColumn_ = left;
  cursorRow_ = top;
}

void Console::ClearWindow() {
  for (int row = top_; row <= bottom_; ++row)
    for (int column = left_; column <= right_; ++column) PutCell(column, row, Blank);
  cursorColumn_ = left_;
  cursorRow_ = top_;
}

void Console::ClearToEndOfLine() {
  for (int column = cursorColumn_; column <= right_; ++column) PutCell(column, cursorRow_, Blank);
}

void Console::GotoXY(int column, int row) {
  if (column < 1 || row < 1 || column > right_ - left_ + 1 || row > bottom_ - top_ + 1) return;
  cursorColumn_ = left_ + column - 1;
  cursorRow_ = top_ + row - 1;
}

void Console::SetForeground(int colour) {
  const int n = colour & 0xFF;
  // Colours from 16 up set the blink bit and keep their low four bits: 143 is blinking 15, 128
  // blinking 0.
  const std::uint8_t blink = n >= 16 ? 0x80 : 0;
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | blink | (n & 0x0F));
}

void Console::SetBackground(int colour) {
  // The mask keeps blink and foreground. Only three bits of the colour fit, so 15 gives background
  // 7.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((colour & 7) << 4));
}

void Console::PutCell(int column, int row, char character) {
  auto& page = Page();
  const std::size_t offset = CellOffset(column, row);
  page[offset] = static_cast<std::uint8_t>(character);
  page[offset + 1] = attribute_;
}

void Console::ScrollUp() {
  auto& page = Page();
  // Each cell takes two bytes, character and attribute. Rows are copied from the top down, so a
  // row is read before it is overwritten.
  const std::size_t width = 2 * static_cast<std::size_t>(right_ - left_ + 1);
  for (int row = top_; row < bottom_; ++row)
    std::copy_n(page.begin() + CellOffset(left_, row + 1), width,
                page.begin() + CellOffset(left_, row));
  for (int column = left_; column <= right_; ++column) PutCell(column, bottom_, Blank);
}

void Console::NewLine() {
  if (cursorRow_ < bottom_)
    ++cursorRow_;
  else
    ScrollUp();
}

void Console::Write(char character) {
  switch (character) {
    case 7:
      ShowCursor();
      platform_.screen.Bell();
      return;
    case 8:
      // Backspace only moves the cursor, and not past the window's left edge; erasing takes a
      // blank written over the character.
      if (cursorColumn_ > left_) --cursorColumn_;
      return;
    case 10:
      NewLine();
      return;
    case 13:
      cursorColumn_ = left_;
      return;
    default:
      PutGlyph(character);
  }
}

void Console::PutGlyph(char character) {
  PutCell(cursorColumn_, cursorRow_, character);
  // The wrap comes straight after the last column is filled, so a character in the window's bottom
  // right cell scrolls the window at once.
  if (++cursorColumn_ > right_) {
    cursorColumn_ = left_;
    NewLine();
  }
}

void Console::Write(std::string_view text) {
  for (char c : text) Write(c);
}

void Console::WriteGlyphs(std::string_view text) {
  for (char c : text) PutGlyph(c);
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Console::ShowCursor() {
  platform_.screen.PlaceCursor(cursorColumn_, cursorRow_);
}

bool Console::KeyPressed() {
  ShowCursor();
  return platform_.keyboard.KeyPressed();
}

std::uint8_t Console::ReadKey() {
  ShowCursor();
  return platform_.keyboard.ReadKey();
}

WholeKey Console::ReadWholeKey() {
  const std::uint8_t key = ReadKey();
  if (key != ExtendedKeyPrefix) return {false, key};
  return {true, ReadKey()};
}

void Console::DiscardTypedAhead() {
  while (KeyPressed()) ReadKey();
}

void Console::Delay(unsigned milliseconds) {
  ShowCursor();
  platform_.clock.Delay(milliseconds);
}

void Console::Tone(int hz, int milliseconds) {
  // With sound off the delay is skipped as well, so tones then take no time.
  if (!soundOn_) return;
  platform_.speaker.StartTone(static_cast<unsigned>(hz));
  Delay(static_cast<unsigned>(std::max(milliseconds, 0)));
  platform_.speaker.StopTone();
}

std::string Console::ReadLine(std::size_t keep) {
  std::string line;
  auto eraseLast = [&] {
    line.pop_back();
    Write("\b \b");
  };
  auto recall = [&](std::size_t count) {
    while (count-- > 0 && line.size() < previousLine_.size() && line.size() < LineInputLimit) {
      // Recall continues from the same position in the previous line: after "HELLO", typing "JE"
      // and recalling one character adds "L".
      line += previousLine_[line.size()];
      Write(line.back());
    }
  };
  for (;;) {
    const auto [extended, key] = ReadWholeKey();
    if (extended) continue;  // function and cursor keys have no meaning here
    if (key == KeyEnter) break;
    if (key == KeyBackspace || key == 19) {
      if (!line.empty()) eraseLast();
    } else if (key == KeyEsc || key == 1) {
      while (!line.empty()) eraseLast();
    } else if (key == 4) {
      recall(1);
    } else if (key == 6) {
      recall(LineInputLimit);
    } else if (key >= 32 && line.size() < LineInputLimit) {
      line += static_cast<char>(key);
      Write(static_cast<char>(key));
    }
  }
  // The whole line is remembered before the cut to keep, so a later recall can bring back more
  // than the caller received.
  previousLine_ = line;
  line.resize(std::min(line.size(), keep));
  return line;
}

void Console::Snapshot(char operation, int k) {
  if (operation == 'S')
    slots_.Save(k, Page());
  else if (operation == 'R')
    slots_.Restore(k);
}

}  // namespace temporia
