/*
 * Checks how UTF-8 text and code page 437 bytes turn into each other, and how a search ignores
 * case. The conversion cases compare the bytes and also the record of what was lost on the way.
 * The search cases run both the sought text and the note through Utf8ToCp437 first, so matching
 * works on code page bytes.
 */
#include "interchange/note_text.h"

#include <gtest/gtest.h>

namespace temporia::testing {
namespace {

TEST(NoteTextCodes, EveryCodeComesOutAsTheGlyphTheScreenShows) {
  EXPECT_EQ(Cp437ToUtf8("M\x81ller \x01\x1B\x0D\xC9\xCD\xBB"), "Müller ☺←♪╔═╗");
  // The length is given because a bare "\0" would become an empty view and the zero byte would go
  // untested.
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\0", 1)), " ");
}

TEST(NoteTextCodes, TextFromOtherCalendarsBecomesCodePage437WithoutControlCodes) {
  struct Case {
    const char* utf8;
    const char* cp437;
    bool replaced;
    // Each character is listed once, in order of first appearance: ő comes twice in its case but
    // once in lacked. A character spelled out in ASCII, such as € as EUR, goes to plain and leaves
    // replaced false.
    std::u32string lacked, plain;
  };
  const Case cases[] = {
      {"Dentist, 10:30", "Dentist, 10:30", false, U"", U""},
      {"Müller ╔═╗ ½", "M\x81ller \xC9\xCD\xBB \xAB", false, U"", U""},
      {"“Alps” – 5 €… “", "\"Alps\" - 5 EUR... \"", false, U"", U"“”–€…"},
      {"a\u00A0b\tc", "a b c", false, U"", U""},
      {"bell\a esc\x1B[31m del\x7F c1\u0085", "bell esc[31m del c1", false, U"", U""},
      {"ő Ω 日本 ő", "? \xEA ?? ?", true, U"ő日本", U""},
      {"bad \xFF\xC3 end \xE2\x82", "bad ?? end ??", true, U"\uFFFD", U""},
      {"overlong \xC0\xAF surrogate \xED\xA0\x80", "overlong ? surrogate ?", true, U"\uFFFD", U""},
  };
  for (const Case& c : cases) {
    const Cp437Text text = Utf8ToCp437(c.utf8);
    EXPECT_EQ(text.text, c.cp437) << c.utf8;
    EXPECT_EQ(text.replaced, c.replaced) << c.utf8;
    EXPECT_EQ(text.lacked, c.lacked) << c.utf8;
    EXPECT_EQ(text.plain, c.plain) << c.utf8;
  }
}

// Text typed in one case finds the note in another, the letters with accents among them.
TEST(NoteTextCodes, AFoldedTextIsFoundWhateverTheCaseOfTheNote) {
  // Only the sought text is folded beforehand; the note is passed in its own case.
  const std::string sought = FoldedCase(Utf8ToCp437("müller").text);
  for (const char* note : {"Dr. Müller", "MÜLLER", "bei mülleR!"})
    EXPECT_TRUE(HoldsFolded(Utf8ToCp437(note).text, sought)) << note;
  for (const char* note : {"Mueller", "Mülle", "Muller", ""})
    EXPECT_FALSE(HoldsFolded(Utf8ToCp437(note).text, sought)) << note;
  EXPECT_EQ(FoldedCase(Utf8ToCp437("ÇÄÅÉÆÖÜÑΣ AZ").text), Utf8ToCp437("çäåéæöüñσ az").text);
}

}  // namespace
}  // namespace temporia::testing
