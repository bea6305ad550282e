// Reading the video page the way a user reads the screen: text at (column, row), attributes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace temporia::testing {

std::string TextAt(const VideoPage& page, int column, int row, int length);
std::string RowText(const VideoPage& page, int row);
std::uint8_t AttributeAt(const VideoPage& page, int column, int row);
// The attribute byte of fg on bg, blinking when blink is set.
constexpr std::uint8_t Colours(int fg, int bg, bool blink = false) {
  return static_cast<std::uint8_t>((blink ? 0x80 : 0) | (bg << 4) | fg);
}

}  // namespace temporia::testing
