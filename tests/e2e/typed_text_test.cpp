// Text typed in the user's own language reaches the note file as the PC stored it, in code page
// 437, whether the terminal speaks UTF-8 or the locale's 8-bit encoding; a character code page
// 437 lacks is no key at all. temporia-notes gives it back in UTF-8.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "e2e/calendar_session.h"
#include "support/case_name.h"

namespace temporia::e2e {
namespace {

using temporia::testing::CaseName;
using temporia::testing::PrintTo;

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string NotesList(const TerminalSession& session) {
  const std::string command =
      "cd '" + session.Directory().string() + "' && " + TEMPORIA_NOTES_BINARY + " list";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  char buffer[4096];
  while (const std::size_t count = fread(buffer, 1, sizeof buffer, pipe.get()))
    output.append(buffer, count);
  return output;
}

struct Encoding {
  const char* name;
  const char* lang;
  std::string text;     // "Grüße, Señor Müller ½" as the terminal sends it
  std::string lacking;  // a character code page 437 lacks
};

const Encoding Encodings[] = {
    {"Utf8", "C.UTF-8", "Grüße, Señor Müller ½", "€"},
    {"Latin1", "de_DE.ISO-8859-1",
     "Gr\xfc\xdf"
     "e, Se\xf1or M\xfcller \xbd",
     "\xa4"},
};

class TypedText : public ::testing::TestWithParam<Encoding> {};

TEST_P(TypedText, ReachesTheNoteFileInCodePage437) {
  const Encoding& encoding = GetParam();
  TerminalSession session({.fakeTime = FakeNow, .lang = encoding.lang});
  if (std::string_view(encoding.lang) != "C.UTF-8") UseLatin1Locale(session);
  StartOnTheCalendar(session);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
  // Thirteen characters fill day 1's title; typing goes on in day 2's.
  session.SendKeys(encoding.text);
  ASSERT_TRUE(session.WaitForText(35, 8, " 2: M"));
  session.SendKeys(keys::Enter);
  session.SendKeys("5 " + encoding.lacking);
  ASSERT_TRUE(session.WaitForText(35, 9, " 3: 5"));
  session.SendKeys(keys::Up);
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(3, 22, "Save & Exit  : ESC"));
  session.SendKeys(encoding.text);
  ASSERT_TRUE(session.WaitForText(59, 7, "r "));
  if (std::string_view(encoding.lang) == "C.UTF-8") {
    EXPECT_EQ(session.Text(39, 7, 13), "Grüße, Señor ");
    EXPECT_EQ(session.Text(59, 6, 18), "Grüße, Señor Mülle");
  }
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitForText(3, 20, "Switch Page : PgUp/PgDn"));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  ASSERT_EQ(session.WaitForExit(), 0);

  const std::string bytes = session.ReadFile("NOTEFILE.TPR");
  ASSERT_EQ(bytes.size(), 3538u);
  EXPECT_EQ(StoredLine(bytes, 1, 1),
            "Gr\x81\xE1"
            "e, Se\xA4or ");
  EXPECT_EQ(StoredLine(bytes, 2, 1), Padded("M\x81ller \xAB", 13));
  EXPECT_EQ(StoredLine(bytes, 3, 1), Padded("5 ", 13));
  EXPECT_EQ(StoredLine(bytes, 2, 2),
            "Gr\x81\xE1"
            "e, Se\xA4or M\x81lle");
  EXPECT_EQ(StoredLine(bytes, 2, 3), Padded("r \xAB", 18));
  const std::string listed = NotesList(session);
  EXPECT_NE(listed.find("Grüße, Señor"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Müller ½"), std::string::npos) << listed;
}

INSTANTIATE_TEST_SUITE_P(Encodings, TypedText, ::testing::ValuesIn(Encodings), CaseName());

}  // namespace
}  // namespace temporia::e2e
