/*
 * Checks the tables between the 256 codes of code page 437 and Unicode in both directions.
 * Cp437Glyph is what gets drawn, Cp437Character is the character itself, and Cp437FromUnicode
 * leads from a typed character back to a code.
 */
#include "codepage/code_page_437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>
#include <utility>

namespace temporia {
namespace {

// These three codes share the blank glyph, so the test for repeated glyphs has to leave them out.
constexpr bool IsBlankCode(int code) {
  return code == 0 || code == ' ' || code == 255;
}

TEST(Cp437, EveryCodeHasItsOwnPrintableGlyph) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t glyph = Cp437Glyph(static_cast<std::uint8_t>(code));
    // The ranges shut out are control characters, which a terminal would obey or swallow rather
    // than draw.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0));
    if (IsBlankCode(code))
      EXPECT_EQ(glyph, U' ');
    else
      EXPECT_TRUE(seen.insert(glyph).second) << "glyph used twice";
  }
}

TEST(Cp437, GlyphsTakeOneTerminalCell) {
  // Copied into a string because the next setlocale may overwrite the text returned. wcwidth
  // depends on this locale, and later tests need the old one back.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(code)))), 1)
        << "code " << code;
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Cp437, KnownGlyphs) {
  const std::pair<int, char32_t> known[] = {
      {201, U'╔'}, {205, U'═'}, {187, U'╗'}, {186, U'║'}, {200, U'╚'}, {188, U'╝'}, {179, U'│'},
      {196, U'─'}, {218, U'┌'}, {217, U'┘'}, {1, U'☺'},   {13, U'♪'},  {24, U'↑'},  {26, U'→'},
      {27, U'←'},  {127, U'⌂'}, {130, U'é'}, {156, U'£'}, {225, U'ß'}, {219, U'█'}, {'A', U'A'},
  };
  for (auto [code, glyph] : known)
    EXPECT_EQ(Cp437Glyph(static_cast<std::uint8_t>(code)), glyph) << code;
}

TEST(Cp437, TypedCharactersFindTheUpperHalfOnly) {
  // 255 is left out because its glyph is a plain space; the no-break space leads to it instead.
  for (int code = 128; code < 255; ++code)
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(static_cast<std::uint8_t>(code))), code);
  EXPECT_EQ(Cp437FromUnicode(U'\u00A0'), 255);
  EXPECT_EQ(Cp437FromUnicode(U'☺'), std::nullopt);
  EXPECT_EQ(Cp437FromUnicode(U'A'), std::nullopt);
  EXPECT_EQ(Cp437FromUnicode(U'€'), std::nullopt);
}

TEST(Cp437, CharacterOfTheNoBreakSpaceIsDrawnBlank) {
  EXPECT_EQ(Cp437Character(255), U'\u00A0');
  EXPECT_EQ(Cp437Glyph(255), U' ');
  for (int code = 0; code < 255; ++code)
    EXPECT_EQ(Cp437Character(static_cast<std::uint8_t>(code)),
              Cp437Glyph(static_cast<std::uint8_t>(code)))
        << code;
}

}  // namespace
}  // namespace temporia
