// A character typed at the terminal and the same character imported from another calendar are
// the same byte in the note file, and an export gives back the character that was typed.
#include <gtest/gtest.h>

#include <string>

#include "codepage/code_page_437.h"
#include "codepage/utf8.h"
#include "interchange/note_text.h"
#include "platform/linux/terminal/key_decoder.h"

namespace temporia::testing {
namespace {

TEST(TypedAndImportedText, EveryCharacterOfTheUpperHalfIsOneByteEitherWay) {
  for (int code = 128; code < 255; ++code) {
    SCOPED_TRACE(code);
    std::string utf8;
    AppendUtf8(utf8, Cp437Character(static_cast<std::uint8_t>(code)));
    KeyDecoder decoder;
    decoder.Feed(utf8);
    ASSERT_TRUE(decoder.HasKey());
    const std::uint8_t typed = decoder.NextKey();
    EXPECT_FALSE(decoder.HasKey());
    EXPECT_EQ(typed, code);
    EXPECT_EQ(Utf8ToCp437(utf8).text, std::string(1, static_cast<char>(code)));
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(typed))), utf8);
  }
}

}  // namespace
}  // namespace temporia::testing
