/*
 * Pins the exact output of the two listings, plain text and JSON, over one shared set of days,
 * down to blanks and line ends.
 */
#include "interchange/note_listing.h"

#include <gtest/gtest.h>

#include <sstream>

namespace temporia::testing {
namespace {

// The samples cover an empty note between others, an empty title, quotes and backslashes, a year
// under 1000, and bytes 0x81 and 0x01 that come out as UTF-8.
const std::vector<NoteDay> Days = {
    {2024, 3, 5, "Dentist", {"10:30", "", "  M\x81ller"}},
    {2024, 3, 31, "", {"say \"hi\" \\o/"}},
    {987, 12, 24, "\x01 Eve", {}},
};

// Notes are indented by 12, the ten characters of the date and two blanks; an empty note or title
// leaves no trailing blanks.
TEST(NoteListing, TextPutsTheNotesUnderTheTitle) {
  std::ostringstream out;
  WriteTextList(out, Days);
  EXPECT_EQ(out.str(),
            "2024-03-05  Dentist\n"
            "            10:30\n"
            "\n"
            "              Müller\n"
            "2024-03-31\n"
            "            say \"hi\" \\o/\n"
            "0987-12-24  ☺ Eve\n");
}

TEST(NoteListing, JsonHasOneDayALine) {
  std::ostringstream out;
  WriteJsonList(out, Days);
  EXPECT_EQ(
      out.str(),
      "[\n"
      "  {\"date\": \"2024-03-05\", \"title\": \"Dentist\", \"notes\": [\"10:30\", \"\", "
      "\"  Müller\"]},\n"
      "  {\"date\": \"2024-03-31\", \"title\": \"\", \"notes\": [\"say \\\"hi\\\" \\\\o/\"]},\n"
      "  {\"date\": \"0987-12-24\", \"title\": \"☺ Eve\", \"notes\": []}\n"
      "]\n");
  std::ostringstream empty;
  WriteJsonList(empty, {});
  EXPECT_EQ(empty.str(), "[]\n");
}

}  // namespace
}  // namespace temporia::testing
