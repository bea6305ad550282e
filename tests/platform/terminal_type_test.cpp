/*
 * Asks two things of a terminal type name: whether the program can run on it, and whether its
 * line-drawing set has arrows. One table drives both checks, with an empty name and a null pointer
 * among its rows. The answers for real names come from the terminal database of the machine that
 * runs the test.
 */
#include "platform/linux/terminal/terminal_type.h"

#include <gtest/gtest.h>

namespace temporia {
namespace {

TEST(TerminalType, TypesThatCannotShowTheProgramAreNamedWithWhatToSet) {
  const struct {
    const char* term;
    const char* problem;  // nullptr: usable
    bool arrows = false;  // the line-drawing set draws arrows
  } cases[] = {
      {"xterm-256color", nullptr},
      {"tmux-256color", nullptr},
      {"screen-256color", nullptr},
      {"screen", nullptr},
      {"linux", nullptr, true},
      {"vt220", nullptr},
      {"vt100", nullptr},
      {"dumb", "TERM=dumb cannot place the cursor"},
      {"no-such-terminal", "TERM=no-such-terminal is not in this machine's terminal database"},
      {"", "TERM is not set"},
      {nullptr, "TERM is not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term == nullptr ? "(unset)" : c.term);
    EXPECT_EQ(LineDrawingHasArrows(c.term), c.arrows);
    const Result<> usable = CheckTerminalType(c.term);
    if (c.problem == nullptr) {
      EXPECT_TRUE(usable) << usable.Error().reason;
      continue;
    }
    ASSERT_FALSE(usable);
    const std::string& problem = usable.Error().reason;
    // Position 0 means the message begins with the expected problem; the advice on what to set may
    // follow, all on one line.
    EXPECT_EQ(problem.find(c.problem), 0u) << problem;
    EXPECT_NE(problem.find("set TERM to the type of this terminal"), std::string::npos);
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace temporia
