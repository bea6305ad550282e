// What the Notepad and the day-notes editor share: the cursor that wraps round its block of
// cells, the insert indicator, the key click, their tables of extended keys, the day number as
// both boxes show it, and the edits their keys make to a line buffer at a 1-based position.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "console/primitives.h"
#include "console/short_string.h"
#include "program/program.h"

namespace temporia {

// The characters typed into a title or a note line: the printable ASCII ones and the upper half
// of code page 437 (accented letters, box and block characters, Greek letters and symbols),
// which the terminal turns typed characters into. 255 is the no-break space, which the line's
// trimming would not see as the blank it looks like.
constexpr bool IsTextCharacter(std::uint8_t key) {
  return (key >= 32 && key <= 126) || (key >= 128 && key <= 254);
}

// A column past either end moves to the neighbouring row; a row past either end wraps round.
void WrapCursor(int& column, int& row, int firstColumn, int lastColumn, int firstRow, int lastRow);

// "Insert " or "Replace" at (70,2) for the program-wide InsertMode, in the main colours; then
// the caller's colours are set.
void ShowInsertMode(Program& program, int fg, int bg);

// 1000 Hz for 10 ms after every key an editor reads.
void KeyClick(Console& console);

// What an extended key does after its own action. Del and Ctrl-End only mark the change; every
// other key, one without an action too, takes the line back from the record (the Notepad first
// brings its page in line), and some of the moves make the line reach the cursor's column with
// blanks.
enum class AfterKey { Reload, ReloadAndReachCursor, MarkChanged };

template <typename Run>
struct EditorKey {
  std::uint8_t scanCode;
  void (Run::*action)();
  AfterKey after;
};

// The table's entry for the scan code; none for a key without an action.
template <typename Run>
const EditorKey<Run>* FindEditorKey(std::span<const EditorKey<Run>> keys, std::uint8_t scanCode) {
  const auto found = std::find_if(keys.begin(), keys.end(),
                                  [scanCode](const auto& key) { return key.scanCode == scanCode; });
  return found == keys.end() ? nullptr : &*found;
}

// The day right-aligned in two columns.
std::string DayNumber(int day);

// The editors' line edits. A position past the end deletes nothing; an insertion there appends,
// and the character pushed past the N-th place is lost.
template <std::size_t N>
void DeleteCharacter(ShortString<N>& line, int pos) {
  std::string text = line.Str();
  if (pos >= 1 && static_cast<std::size_t>(pos) <= text.size())
    text.erase(static_cast<std::size_t>(pos - 1), 1);
  line = text;
}

template <std::size_t N>
void DeleteToEnd(ShortString<N>& line, int pos) {
  std::string text = line.Str();
  if (pos >= 1 && static_cast<std::size_t>(pos) <= text.size())
    text.erase(static_cast<std::size_t>(pos - 1));
  line = text;
}

template <std::size_t N>
void InsertCharacter(ShortString<N>& line, int pos, char character) {
  std::string text = line.Str();
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(pos, 1) - 1), text.size());
  text.insert(at, 1, character);
  line = text;
}

// Blanks appended until the line is length characters long; a longer line stays as it is.
template <std::size_t N>
void PadToLength(ShortString<N>& line, int length) {
  line = PadRight(NoteText(line), length - static_cast<int>(line.Size()));
}

template <std::size_t N>
int LengthWithoutTrailingBlanks(const ShortString<N>& line) {
  return static_cast<int>(TrimRight(NoteText(line)).Size());
}

}  // namespace temporia
