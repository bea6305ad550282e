// Note text between code page 437, as the note file holds it, and UTF-8, as every other calendar
// reads and writes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace temporia {

// Every byte as the glyph the screen shows for it, so a control code in a note comes out as its
// symbol and never as a control character.
std::string Cp437ToUtf8(std::string_view cp437);

struct Cp437Text {
  std::string text;
  bool replaced = false;  // some character has no code and became "?"
  std::u32string lacked;  // those characters, each once, in the order they came
  std::u32string plain;   // the characters written as their plain forms, each once, blanks aside
};

// The plain form Utf8ToCp437 writes for a character that code page 437 lacks; empty for one it
// has none for.
std::string_view PlainFormOf(char32_t c);

// One line of text for the note file. Typographic quotes, dashes and the like become their plain
// forms; tabs become blanks; other control characters are dropped, so no note ever holds a byte
// that would steer the printer. Nothing here produces codes below 32.
Cp437Text Utf8ToCp437(std::string_view utf8);

// Code page 437 text with every capital that has a small letter there made small (A-Z, and the
// capitals of the letters with accents), for comparing text whatever its case.
std::string FoldedCase(std::string_view cp437);

// Whether cp437 holds folded (made by FoldedCase) in any case, without a copy of either.
bool HoldsFolded(std::string_view cp437, std::string_view folded);

// Lines without the empty ones before the first and after the last that hold text.
void DropEmptyEnds(std::vector<std::string>& lines);

// Text from a file as it may be shown in a message on the user's terminal: whatever code page 437
// lacks is "?", and no control character gets through.
std::string ShownText(std::string_view utf8);

// The same, cut after mostCharacters with "..." for the rest: a name in a message.
std::string ShownText(std::string_view utf8, std::size_t mostCharacters);

// Text from a file in UTF-8 as it was written, for naming what it says in a message: cut after
// mostCharacters with "..." for the rest, control characters dropped, and what is no UTF-8 shown
// as U+FFFD.
std::string WrittenText(std::string_view utf8, std::size_t mostCharacters);

}  // namespace temporia
