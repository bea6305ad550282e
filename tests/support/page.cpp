/*
 * Reads text and attributes from the byte pairs of a video page, counting columns from 1 and
 * cutting text off at the right edge.
 */
#include "support/page.h"

namespace temporia::testing {

std::string TextAt(const VideoPage& page, int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length && c <= ScreenColumns; ++c)
    text += static_cast<char>(page[CellOffset(c, row)]);
  return text;
}

std::string RowText(const VideoPage& page, int row) {
  return TextAt(page, 1, row, ScreenColumns);
}

std::uint8_t AttributeAt(const VideoPage& page, int column, int row) {
  return page[CellOffset(column, row) + 1];
}

}  // namespace temporia::testing
