/*
 * Covers both directions of the text conversion between code page 437 and UTF-8: first the glyphs
 * going out, then foreign text coming in.
 */
#include "interchange/note_text.h"

#include <gtest/gtest.h>

namespace temporia::testing {
namespace {

TEST(NoteTextCodes, EveryCodeComesOutAsTheGlyphTheScreenShows) {
  EXPECT_EQ(Cp437ToUtf8("M\x81ller \x01\x1B\x0D\xC9\xCD\xBB"), "Müller ☺←♪╔═╗");
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\0", 1)), " ");
}

TEST(NoteTextCodes, TextFromOtherCalendarsBecomesCodePage437WithoutControlCodes) {
  struct Case {
    const char* utf8;
    const char* cp437;
    bool replaced;
  };
  // The flag is set only where a question mark stands in for something: dropped control codes and
  // spelled-out signs such as EUR leave it false. The cut-off pair E2 82 yields two marks, the
  // overlong pair C0 AF one.
  const Case cases[] = {
      {"Dentist, 10:30", "Dentist, 10:30", false},
      {"Müller ╔═╗ ½", "M\x81ller \xC9\xCD\xBB \xAB", false},
      {"“Alps” – 5 €…", "\"Alps\" - 5 EUR...", false},
      {"a\u00A0b\tc", "a b c", false},
      {"bell\a esc\x1B[31m del\x7F c1\u0085", "bell esc[31m del c1", false},
      {"ő Ω 日本", "? \xEA ??", true},
      {"bad \xFF\xC3 end \xE2\x82", "bad ?? end ??", true},
      {"overlong \xC0\xAF surrogate \xED\xA0\x80", "overlong ? surrogate ?", true},
  };
  for (const Case& c : cases) {
    const Cp437Text text = Utf8ToCp437(c.utf8);
    EXPECT_EQ(text.text, c.cp437) << c.utf8;
    EXPECT_EQ(text.replaced, c.replaced) << c.utf8;
  }
}

}  // namespace
}  // namespace temporia::testing
