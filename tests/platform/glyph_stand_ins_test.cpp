#include "platform/linux/terminal/glyph_stand_ins.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace temporia {
namespace {

TEST(GlyphStandIns, LineDrawingSetDrawsDoubleLinesSingle) {
  const std::pair<int, char> known[] = {
      {201, 'l'}, {218, 'l'}, {205, 'q'}, {196, 'q'}, {186, 'x'},  {179, 'x'},  {187, 'k'},
      {188, 'j'}, {200, 'm'}, {206, 'n'}, {219, '0'}, {'A', '\0'}, {130, '\0'},
  };
  for (auto [code, letter] : known) {
    // The flag says whether the set has arrows; these codes must not depend on it.
    EXPECT_EQ(Cp437LineDrawing(static_cast<std::uint8_t>(code), true), letter) << code;
    EXPECT_EQ(Cp437LineDrawing(static_cast<std::uint8_t>(code), false), letter) << code;
  }
}

// Where the set has no arrows the legends' arrows fall to their ASCII stand-ins.
TEST(GlyphStandIns, ArrowsComeFromTheLineDrawingSetOnlyWhereItDrawsThem) {
  const struct {
    int code;
    char letter, ascii;
  } arrows[] = {{0x1A, '+', '>'}, {0x1B, ',', '<'}, {0x18, '-', '^'}, {0x19, '.', 'v'},
                {0x10, '+', '>'}, {0x11, ',', '<'}, {0x1E, '-', '^'}, {0x1F, '.', 'v'}};
  for (const auto& arrow : arrows) {
    const auto code = static_cast<std::uint8_t>(arrow.code);
    EXPECT_EQ(Cp437LineDrawing(code, true), arrow.letter) << arrow.code;
    EXPECT_EQ(Cp437LineDrawing(code, false), '\0') << arrow.code;
    EXPECT_EQ(Cp437Ascii(code), arrow.ascii) << arrow.code;
  }
}

TEST(GlyphStandIns, AsciiStandInsArePrintable) {
  // An int counter, since a byte would wrap from 255 to 0 and never end the loop.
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

// An 8-bit terminal shows the letters its encoding has as they are, not as their stand-ins.
TEST(GlyphStandIns, AnEightBitEncodingShowsTheGlyphsItHas) {
  // Entry i stands for byte 0x80 + i, which in Latin-1 is the character of the same number.
  std::array<char32_t, 128> latin1{};
  for (std::size_t i = 0; i < latin1.size(); ++i) latin1[i] = static_cast<char32_t>(0x80 + i);
  const auto shown = Cp437GlyphsIn(latin1);
  for (int code : {65, 32, 0, 129, 130, 148, 156, 164, 171, 225, 248, 255})
    EXPECT_TRUE(shown[code]) << code;
  // Code 127 is a drawn glyph in code page 437, a house, so Latin-1 lacks it as it lacks the box
  // lines and Greek letters.
  for (int code : {1, 127, 201, 219, 224, 227}) EXPECT_FALSE(shown[code]) << code;

  const auto ascii = Cp437GlyphsIn(std::array<char32_t, 128>{});
  EXPECT_TRUE(ascii['A']);
  for (int code = 128; code < 255; ++code) EXPECT_FALSE(ascii[code]) << code;
}

}  // namespace
}  // namespace temporia
