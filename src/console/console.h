// The text console every screen draws through: a TextWindow with a cursor inside it, the current
// TextAttribute, character output that wraps and scrolls inside the window, the keyboard with the
// console's line input, delays, tones, and the snapshot slots. Positions given to and read from
// the console are relative to the TextWindow; (1,1) is its top-left cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/snapshot_slots.h"
#include "platform/platform.h"

namespace temporia {

// A key as the screens take it.
struct WholeKey {
  bool extended;      // it came as 0 and a scan code
  std::uint8_t code;  // the character, or the scan code
};

class Console {
 public:
  // Tones sound only while soundOn is true; the bell sounds regardless.
  Console(Platform& platform, const bool& soundOn);

  // TextWindow. A request that is not a rectangle on the screen changes nothing.
  void SetWindow(int left, int top, int right, int bottom);
  void SetFullScreenWindow() { SetWindow(1, 1, ScreenColumns, ScreenRows); }
  void ClearWindow();
  // Blanks from the cursor to the window's right edge; the cursor stays.
  void ClearToEndOfLine();

  // Cursor, window-relative. A position outside the window is ignored.
  void GotoXY(int column, int row);
  int WhereX() const { return cursorColumn_ - left_ + 1; }
  int WhereY() const { return cursorRow_ - top_ + 1; }

  // TextAttribute setters; a colour number is taken modulo 256 first.
  void SetForeground(int colour);
  void SetBackground(int colour);
  std::uint8_t Attribute() const { return attribute_; }
  int BackgroundBits() const { return (attribute_ >> 4) & 7; }

  // Output with the control characters 7 (bell), 8, 10 and 13.
  void Write(char character);
  void Write(std::string_view text);
  // The text, then a line end (13, 10).
  void WriteLine(std::string_view text = {});
  // Every character as its own glyph, control codes included: for text from files, which must
  // neither move the cursor nor ring the bell.
  void WriteGlyphs(std::string_view text);

  // Keyboard, delays and tones. The cursor the user sees follows the console's cursor.
  bool KeyPressed();
  std::uint8_t ReadKey();
  // A typed character, or an extended key read whole: the 0 and then its scan code.
  WholeKey ReadWholeKey();
  // Reads and throws away every key already waiting, an extended key with its scan code.
  void DiscardTypedAhead();
  void Delay(unsigned milliseconds);
  void Tone(int hz, int milliseconds);
  bool SoundOn() const { return soundOn_; }
  // The console's line input: echo, Backspace/Ctrl-S, ESC/Ctrl-A, Ctrl-D/Ctrl-F from the line
  // typed before, at most 126 characters, RETURN ends. The result keeps its first keep characters.
  std::string ReadLine(std::size_t keep);

  // Snapshot 'S' or 'R' of slot k.
  void Snapshot(char operation, int k);
  SnapshotSlots& Slots() { return slots_; }

  Platform& platform() { return platform_; }
  VideoPage& Page() { return platform_.screen.Page(); }

 private:
  void PutCell(int column, int row, char character);
  void PutGlyph(char character);
  void NewLine();
  void ScrollUp();
  void ShowCursor();

  Platform& platform_;
  const bool& soundOn_;
  SnapshotSlots slots_;
  std::string previousLine_;
  int left_ = 1, top_ = 1, right_ = ScreenColumns, bottom_ = ScreenRows;
  int cursorColumn_ = 1, cursorRow_ = 1;  // screen coordinates
  std::uint8_t attribute_ = 0x07;
};

}  // namespace temporia
