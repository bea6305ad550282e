/*
 * Builds the screens' shared parts from console calls: boxes, popups, the message panel, the
 * status line, cursor colours and tone sweeps. Drawing here uses full-screen coordinates, and
 * ClearRegion returns to the full-screen window so that the drawing after it can rely on them.
 * OpenPopup instead leaves the window inside its box, and ClosePopup with the same slot must
 * follow to bring back the screen and the full window.
 */
#include "console/primitives.h"

#include <string>

#include "console/padding.h"

namespace temporia {

namespace {

constexpr char TopLeft = '\xC9', TopRight = '\xBB', BottomLeft = '\xC8', BottomRight = '\xBC';
constexpr char Horizontal = '\xCD', Vertical = '\xBA';
constexpr int PanelTextWidth = 30;
constexpr int StatusColumn = 40, StatusRow = 24, StatusWidth = 39;

void WriteFrameLine(Console& console, int left, int right, int row, char first, char last) {
  console.GotoXY(left, row);
  console.Write(first);
  // A box too narrow for an inner part gets no horizontal characters rather than a negative
  // length.
  console.Write(std::string(static_cast<std::size_t>(std::max(right - left - 1, 0)), Horizontal));
  console.Write(last);
}

}  // namespace

void ClearRegion(Console& console, int left, int top, int right, int bottom, int bg) {
  console.SetBackground(bg);
  console.SetWindow(left, top, right, bottom);
  console.ClearWindow();
  console.SetFullScreenWindow();
}

void DrawDoubleBox(Console& console, int left, int top, int right, int bottom, int fg, int bg) {
  ClearRegion(console, left, top, right, bottom, bg);
  console.SetForeground(fg);
  console.SetBackground(bg);
  WriteFrameLine(console, left, right, top, TopLeft, TopRight);
  for (int row = top + 1; row < bottom; ++row) {
    console.GotoXY(left, row);
    console.Write(Vertical);
    console.GotoXY(right, row);
    console.Write(Vertical);
  }
  WriteFrameLine(console, left, right, bottom, BottomLeft, BottomRight);
}

void OpenPopup(Console& console, int slot, int left, int top, int right, int bottom, int fg,
               int bg) {
  // The snapshot has to come before the box, or closing would restore the box itself.
  console.Snapshot('S', slot);
  DrawDoubleBox(console, left, top, right, bottom, fg, bg);
  RisingSweep(console);
  // A box from column 10 to 40 gets a window from 12 to 38, leaving a blank column inside each
  // side, and (1,1) becomes its first text cell.
  console.SetWindow(left + 2, top + 1, right - 2, bottom - 1);
}

void ClosePopup(Console& console, int slot) {
  console.Snapshot('R', slot);
  FallingSweep(console);
  console.SetFullScreenWindow();
}

void ShowMessagePanel(Console& console, const PanelLines& lines, int fg, int bg) {
  ClearRegion(console, 2, 20, 33, 24, bg);
  console.SetForeground(fg);
  console.SetBackground(bg);
  for (int i = 0; i < 5; ++i) {
    console.GotoXY(3, 20 + i);
    // Cutting at 30 characters ends the text at column 32, inside the cleared region.
    console.Write(lines[static_cast<std::size_t>(i)].substr(0, PanelTextWidth));
  }
}

void ShowStatus(Console& console, std::string_view text, int fg, int bg) {
  console.SetForeground(fg);
  console.SetBackground(bg);
  console.GotoXY(StatusColumn, StatusRow);
  console.Write(text.substr(0, PanelTextWidth));
}

void ClearStatus(Console& console, int bg) {
  console.SetBackground(bg);
  console.GotoXY(StatusColumn, StatusRow);
  console.Write(std::string(StatusWidth, ' '));
}

void SetCursorCellColours(Console& console, int fg, int bg, bool blink) {
  // The test reads the background now set in the console, not bg, so the colours of the cell in
  // question must be current before the call.
  if (console.BackgroundBits() == 7) {
    console.SetForeground(blink ? 143 : bg);
    console.SetBackground(fg);
  } else {
    console.SetForeground(blink ? 128 : 0);
    console.SetBackground(7);
  }
}

void SetEditColours(Console& console, int fg, int bg) {
  console.SetForeground(fg);
  console.SetBackground(bg);
}

void ToneSweep(Console& console, int startHz, int endHz, int milliseconds, int divisor) {
  // A sweep ends only once f passes the end; equal ends or a step that rounds to nothing would
  // never get there, so they sound nothing.
  if (!console.SoundOn() || startHz == endHz || divisor <= 0) return;
  const bool falling = startHz > endHz;
  int f = startHz;
  for (;;) {
    // The step is a fraction of the current pitch, so it changes along the way. From 1000 to 1200
    // with divisor 10 the tones are 1100 and 1210: the start is not sounded and the last tone lies
    // past the end.
    const int step = f / divisor;
    if (step == 0) return;
    f += falling ? -step : step;
    console.Tone(f, milliseconds);
    if ((falling && f < endHz) || (endHz > startHz && f > endHz)) return;
  }
}

void SetCursorVisible(Console& console, bool visible) {
  // The visible cursor is two scan lines at the foot of the character cell, which is taller in
  // monochrome mode.
  Screen& screen = console.platform().screen;
  if (!visible)
    screen.SetCursorType(32, 0);
  else if (screen.VideoMode() == MonochromeVideoMode)
    screen.SetCursorType(12, 13);
  else
    screen.SetCursorType(6, 7);
}

// The blanks past the 18th place are lost.
NoteText PadRight(const NoteText& text, int count) {
  // A negative count adds nothing.
  return NoteText(Padded(text, text.Size() + static_cast<std::size_t>(std::max(count, 0))));
}

NoteText TrimRight(const NoteText& text) {
  return NoteText(Trimmed(text));
}

}  // namespace temporia
