// The PC's text display: the 4000-byte video page of 80 x 25 cells (character in code page 437,
// then attribute), the hardware cursor and the bell. The console model writes the page; an
// implementation shows it to the user whenever the program waits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace temporia {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;
inline constexpr std::size_t VideoPageSize = 2 * ScreenColumns * ScreenRows;

using VideoPage = std::array<std::uint8_t, VideoPageSize>;

// Offset of the character byte of a cell; the attribute byte follows it.
constexpr std::size_t CellOffset(int column, int row) {
  return 160 * static_cast<std::size_t>(row - 1) + 2 * static_cast<std::size_t>(column - 1);
}

inline constexpr std::uint8_t MonochromeVideoMode = 7;
inline constexpr std::uint8_t ColourVideoMode = 3;

class Screen {
 public:
  virtual ~Screen() = default;
  virtual VideoPage& Page() = 0;
  // The BIOS video mode: MonochromeVideoMode or ColourVideoMode.
  virtual std::uint8_t VideoMode() const = 0;
  // Hardware cursor cell, 1-based screen coordinates.
  virtual void PlaceCursor(int column, int row) = 0;
  // The set-cursor-type service: start and end scan line; a start line with bit 5 set hides it.
  virtual void SetCursorType(std::uint8_t startLine, std::uint8_t endLine) = 0;
  virtual void Bell() = 0;
};

}  // namespace temporia
