#include "platform/linux/glyph_stand_ins.h"

#include <gtest/gtest.h>

#include <utility>

namespace temporia {
namespace {

TEST(GlyphStandIns, LineDrawingSetDrawsDoubleLinesSingle) {
  const std::pair<int, char> known[] = {
      {201, 'l'}, {218, 'l'}, {205, 'q'}, {196, 'q'}, {186, 'x'},  {179, 'x'},  {187, 'k'},
      {188, 'j'}, {200, 'm'}, {206, 'n'}, {219, '0'}, {'A', '\0'}, {130, '\0'},
  };
  for (auto [code, letter] : known)
    EXPECT_EQ(Cp437LineDrawing(static_cast<std::uint8_t>(code)), letter) << code;
}

TEST(GlyphStandIns, AsciiStandInsArePrintable) {
  for (int code = 0; code < 256; ++code) {
    const char standIn = Cp437Ascii(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(standIn >= 0x20 && standIn < 0x7F) << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(standIn, code);
    }
  }
  EXPECT_EQ(Cp437Ascii(130), 'e');
  EXPECT_EQ(Cp437Ascii(154), 'U');
  EXPECT_EQ(Cp437Ascii(201), '+');
  EXPECT_EQ(Cp437Ascii(205), '=');
  EXPECT_EQ(Cp437Ascii(0), ' ');
  EXPECT_EQ(Cp437Ascii(255), ' ');
}

}  // namespace
}  // namespace temporia
