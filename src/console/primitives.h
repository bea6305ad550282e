// The small drawing and sound routines every screen uses. They keep no state of their own: what
// they leave behind (window, attribute, cursor) is part of their contract, and callers set their
// own colours again afterwards.
#pragma once

#include <array>
#include <string_view>

#include "console/box.h"
#include "console/console.h"
#include "console/short_string.h"

namespace temporia {

using NoteText = ShortString<18>;
using PanelLines = std::array<std::string_view, 5>;

// Rectangle cleared to bg; the full-screen window is set afterwards.
void ClearRegion(Console& console, int left, int top, int right, int bottom, int bg);
// Rectangle cleared, then framed with double lines in fg on bg.
void DrawDoubleBox(Console& console, int left, int top, int right, int bottom, int fg, int bg);
inline void DrawDoubleBox(Console& console, const Box& box, int fg, int bg) {
  DrawDoubleBox(console, box.left, box.top, box.right, box.bottom, fg, bg);
}
inline void ClearRegion(Console& console, const Box& box, int bg) {
  ClearRegion(console, box.left, box.top, box.right, box.bottom, bg);
}
// Screen saved into the slot, box drawn, rising sweep, window set inside the box.
void OpenPopup(Console& console, int slot, int left, int top, int right, int bottom, int fg,
               int bg);
// Slot restored, falling sweep, full-screen window.
void ClosePopup(Console& console, int slot);

// The five-line MessagePanel, columns 2-33 of rows 20-24; each text keeps 30 characters.
void ShowMessagePanel(Console& console, const PanelLines& lines, int fg, int bg);
// The StatusLine at (40,24): at most 30 characters, not blanked first.
void ShowStatus(Console& console, std::string_view text, int fg, int bg);
// 39 blanks from (40,24); only the background changes.
void ClearStatus(Console& console, int bg);

// The editors' highlighted cursor cell, blinking in insert mode.
void SetCursorCellColours(Console& console, int fg, int bg, bool blink);
void SetEditColours(Console& console, int fg, int bg);

// A rising or falling series of tones: each step moves f by f div divisor.
void ToneSweep(Console& console, int startHz, int endHz, int milliseconds, int divisor);
inline void RisingSweep(Console& console) {
  ToneSweep(console, 1000, 2000, 5, 10);
}
inline void FallingSweep(Console& console) {
  ToneSweep(console, 2000, 1000, 5, 10);
}

// The hardware cursor: scan lines 6-7 on colour, 12-13 on monochrome, hidden with 32-0.
void SetCursorVisible(Console& console, bool visible);

NoteText PadRight(const NoteText& text, int count);
NoteText TrimRight(const NoteText& text);

}  // namespace temporia
