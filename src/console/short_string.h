// Text of at most N characters, held as a length byte followed by N character bytes, the layout
// the note file stores. Bytes past the length carry no meaning and are kept as they stand.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace temporia {

template <std::size_t N>
struct ShortString {
  static_assert(N <= 255);

  std::uint8_t length = 0;
  std::array<char, N> chars{};

  ShortString() = default;
  constexpr ShortString(std::string_view text) {
    Assign(text);
  }  // NOLINT: texts convert as in Pascal

  constexpr ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  // Keeps the first N characters of text.
  constexpr void Assign(std::string_view text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), length, chars.begin());
  }
  std::string_view View() const { return {chars.data(), length}; }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT
  std::size_t Size() const { return length; }
  bool Empty() const { return length == 0; }
  // The character at 1-based position pos, a blank past the end (what the editors show there).
  char At(std::size_t pos) const { return pos >= 1 && pos <= length ? chars[pos - 1] : ' '; }

  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
};

}  // namespace temporia
