// The program on the terminals users really have: the common types, right or wrong in TERM, the
// common window sizes, typed characters of other languages in UTF-8 and 8-bit locales, slow links
// that cut a key's bytes apart.
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "e2e/calendar_session.h"
#include "support/case_name.h"

namespace temporia::e2e {
namespace {

using temporia::testing::CaseName;
using temporia::testing::PrintTo;

using namespace std::chrono_literals;

// What each type of terminal sends for the keys used here. The Linux console sends Ctrl-Left as
// Left, so it has none; the Notepad is reached the same way on each.
struct TerminalType {
  const char* name;  // TERM
  std::string_view f2, down, ctrlLeft;
};

constexpr TerminalType TerminalTypes[] = {
    {"xterm-256color", "\033OQ", "\033[B", "\033[1;5D"},
    {"tmux-256color", "\033OQ", "\033OB", "\033[1;5D"},
    {"screen-256color", "\033OQ", "\033OB", "\033Od"},
    {"linux", "\033[[B", "\033[B", ""},
    {"vt220", "\033OQ", "\033[B", "\033[1;5D"},
    {"vt100", "\033OQ", "\033OB", "\033[1;5D"},
    {"dumb", "", "", ""},
};

struct Size {
  const char* name;
  int columns, rows;
};

constexpr Size Sizes[] = {
    {"80x24", 80, 24}, {"80x25", 80, 25}, {"70x20", 70, 20}, {"120x40", 120, 40}};

class EveryTerminal : public ::testing::TestWithParam<std::tuple<TerminalType, Size>> {};

// A title typed, Ctrl-Left (a key without an action in the Notepad) in between, the last day's
// box reaching the page's bottom row, and the Notepad left with the title saved.
void UseTheNotepad(TerminalSession& session, const TerminalType& type, int rows) {
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(type.f2);
  ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
  session.SendKeys("Hi");
  session.SendKeys(type.ctrlLeft);
  session.SendKeys("!");
  ASSERT_TRUE(session.WaitForText(35, 7, " 1: Hi!"));
  for (int day = 1; day < 31; ++day) session.SendKeys(type.down);
  // On 24 rows the view follows the box onto the page's row 25 and leaves its row 1 out.
  const int boxBottom = rows == 24 ? 24 : 25;
  EXPECT_TRUE(session.WaitForText(58, boxBottom, "╚═════"));
  EXPECT_TRUE(session.WaitForText(58, boxBottom - 6, "╔Day: 31"));
  if (rows == 24) {
    EXPECT_EQ(session.Text(17, 1, 3), "╔══");
  }
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
  ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 1, " AM"); }, "the clock line"));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(StoredLine(session.ReadFile("NOTEFILE.TPR"), 1, 1), "Hi!          ");
}

TEST_P(EveryTerminal, IsUsableOrSaysWhy) {
  const auto& [type, size] = GetParam();
  TerminalSession session(
      {.columns = size.columns, .rows = size.rows, .fakeTime = FakeNow, .term = type.name});
  if (std::string_view(type.name) == "dumb") {
    session.Start();
    EXPECT_EQ(session.WaitForExit(), 1);
    const std::string& output = session.Output();
    EXPECT_NE(output.find("TERM=dumb cannot place the cursor: set TERM to the type of this "
                          "terminal, for example TERM=xterm-256color\r\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find('\033'), std::string::npos) << "the screen was touched";
    return;
  }
  if (size.columns < 80 || size.rows < 24) {
    session.WriteFile("CONFIG.TPR", QuietConfig);
    session.Start();
    EXPECT_TRUE(session.WaitUntil(
        [&] { return ScreenShows(session, "keys you press are ignored"); }, "the message"));
    session.SendKeys(type.f2);
    session.SendKeys("ABC");
    session.SendKeys(keys::Esc);
    session.ReadFor(100ms);
    session.Kill(SIGTERM);
    EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM);
    const auto noteFile = session.Directory() / "NOTEFILE.TPR";
    EXPECT_TRUE(!std::filesystem::exists(noteFile) || std::filesystem::file_size(noteFile) == 0);
    return;
  }
  StartOnTheCalendar(session);
  UseTheNotepad(session, type, size.rows);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EveryTerminal,
                         ::testing::Combine(::testing::ValuesIn(TerminalTypes),
                                            ::testing::ValuesIn(Sizes)),
                         CaseName());

TEST(Terminals, AnUnknownTypeIsNamedInOneLine) {
  TerminalSession session({.fakeTime = FakeNow, .term = "no-such-terminal"});
  session.Start();
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_NE(session.Output().find("TERM=no-such-terminal is not in this machine's terminal "
                                  "database: set TERM to the type of this terminal"),
            std::string::npos)
      << session.Output();
}

// In an 8-bit locale the legends' arrows come from the terminal's line-drawing set only where it
// draws them; screen and tmux hand them to a terminal that shows bare letters.
TEST(Terminals, InAnEightBitLocaleTheArrowsFallBackToAscii) {
  for (const char* term : {"screen", "tmux-256color", "xterm-256color"}) {
    SCOPED_TRACE(term);
    TerminalSession session({.fakeTime = FakeNow, .term = term, .lang = "de_DE.ISO-8859-1"});
    UseLatin1Locale(session);
    StartOnTheCalendar(session);
    EXPECT_TRUE(session.WaitForText(3, 20, "Month  : <>    │Year     : ^v"));
    ASSERT_TRUE(WaitForTheClockToTick(session));
    session.SendKeys(keys::F2);
    EXPECT_TRUE(session.WaitForText(3, 22, "Move Cursor :<^v>"));
    EXPECT_EQ(session.Text(3, 21, 11), "< > on line");
    EXPECT_EQ(session.Text(58, 7, 1), "<");  // the day whose notes are beside
    session.SendKeys(keys::Esc);
    ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
    ASSERT_TRUE(WaitForTheClockToTick(session));
    session.SendKeys(keys::Esc);
    EXPECT_EQ(session.WaitForExit(), 0);
  }
}

void OpenTheNotepad(TerminalSession& session) {
  StartOnTheCalendar(session);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
}

// The second ESC, still waiting for the time-out that tells it from a key's sequence, is a key
// typed ahead: the calendar throws it away with the others instead of ending the program.
TEST(Terminals, TwoEscapesTypedTogetherCloseTheNotepadOnly) {
  TerminalSession session({.fakeTime = FakeNow});
  OpenTheNotepad(session);
  session.SendKeys("\033\033");
  ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
  EXPECT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

// A person leaving the day-notes editor with ESC and typing on at once: ESC and then each
// character, even those that also begin a key's sequence.
TEST(Terminals, WhatIsTypedJustAfterEscReachesTheTitle) {
  TerminalSession session({.fakeTime = FakeNow});
  OpenTheNotepad(session);
  std::string title;
  for (const std::string typed : {"O", "[", "[z@"}) {
    session.SendKeys(keys::F2);
    ASSERT_TRUE(session.WaitForText(3, 22, "Save & Exit  : ESC"));
    session.SendKeys(keys::Esc);
    for (char c : typed) {
      session.ReadFor(50ms);
      session.SendKeys(std::string(1, c));
    }
    title += typed;
    EXPECT_TRUE(session.WaitForText(35, 7, " 1: " + title)) << typed;
  }
}

// Over a slow link the bytes of a key come apart. ESCDELAY gives them the time to come; past it,
// a rest that makes a key with the ESC before it is dropped whole once the ESC has acted.
TEST(Terminals, AKeyWhoseBytesComeApartIsOneKeyOrNone) {
  TerminalSession slow({.fakeTime = FakeNow, .environment = {{"ESCDELAY", "500"}}});
  OpenTheNotepad(slow);
  slow.SendKeys(keys::Esc);
  slow.ReadFor(150ms);
  slow.SendKeys("[C");
  slow.SendKeys("x");
  EXPECT_TRUE(slow.WaitForText(35, 7, " 1:  x"));
  EXPECT_TRUE(RowContains(slow, 6, "Day ----Title----"));

  TerminalSession usual({.fakeTime = FakeNow});
  OpenTheNotepad(usual);
  usual.SendKeys("ab");
  usual.SendKeys(keys::F2);
  ASSERT_TRUE(usual.WaitForText(3, 22, "Save & Exit  : ESC"));
  usual.SendKeys(keys::Esc);
  ASSERT_TRUE(usual.WaitForText(3, 20, "Switch Page : PgUp/PgDn"));
  usual.SendKeys("[B");
  usual.SendKeys("c");
  EXPECT_TRUE(usual.WaitForText(35, 7, " 1: abc"));
  EXPECT_EQ(usual.Text(35, 7, 10), " 1: abc   ");
}

}  // namespace
}  // namespace temporia::e2e
