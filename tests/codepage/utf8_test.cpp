/*
 * Checks AppendUtf8 on both sides of each step in length, from one byte to the four of U+10FFFF.
 */
#include "codepage/utf8.h"

#include <gtest/gtest.h>

namespace temporia {
namespace {

TEST(Utf8, EachLengthAtItsBoundaries) {
  const struct {
    char32_t character;
    std::string_view bytes;
  } cases[] = {
      {U'A', "A"},
      {U'\u007F', "\x7F"},
      {U'\u0080', "\xC2\x80"},
      {U'ü', "\xC3\xBC"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'╔', "\xE2\x95\x94"},
      {U'\uFFFF', "\xEF\xBF\xBF"},
      {U'\U00010000', "\xF0\x90\x80\x80"},
      {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    // The x already there shows that the bytes are added after the text and do not replace it.
    std::string out = "x";
    AppendUtf8(out, c.character);
    EXPECT_EQ(out, "x" + std::string(c.bytes)) << static_cast<unsigned>(c.character);
  }
}

}  // namespace
}  // namespace temporia
