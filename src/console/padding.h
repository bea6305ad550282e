// Blanks added to text to fill a width, and blanks taken off its ends: the one way the screens,
// the printout and the notes tool fit text to a column.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace temporia {

enum class Side { Left, Right, Both };

// Blanks added on the right (on the left: the text right-aligned) until the text is width long.
// A longer text stays whole; callers that want it cut cut it first.
inline std::string Padded(std::string_view text, std::size_t width, Side side = Side::Right) {
  const std::string blanks(width > text.size() ? width - text.size() : 0, ' ');
  return side == Side::Left ? blanks + std::string(text) : std::string(text) + blanks;
}

// The text without the blanks at its right end, its left end or both.
inline std::string Trimmed(std::string_view text, Side side = Side::Right) {
  if (side != Side::Left) text.remove_suffix(text.size() - (text.find_last_not_of(' ') + 1));
  if (side != Side::Right) text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return std::string(text);
}

}  // namespace temporia
