/*
 * Checks the answer that AnswerCommandLine gives for a list of arguments: run the calendar, print
 * a text and end with 0, or refuse with an error text and code 64. The function returns its texts
 * instead of printing them, so the tests can examine them directly without starting the program.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace temporia::testing {
namespace {

// The second argument is a fixed sentence about the home directory. The help test looks for its
// ending to see that the sentence was passed through to the output.
CommandLineAnswer Answer(std::vector<std::string_view> arguments) {
  return AnswerCommandLine(arguments, "Started here it works in its home: /home/ann/cal");
}

TEST(CommandLine, WithoutArgumentsTheCalendarRuns) {
  EXPECT_TRUE(Answer({}).runCalendar);
}

TEST(CommandLine, HelpNamesEveryHostSettingWithItsDefault) {
  for (const std::string_view word : {"--help", "-h"}) {
    const CommandLineAnswer answer = Answer({word});
    EXPECT_FALSE(answer.runCalendar);
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_TRUE(answer.error.empty());
    // Looks for fragments only, so the help may be reworded or rearranged around them.
    for (const char* text :
         {"Usage: temporia", "TEMPORIA_HOME=", "~/.local/share/temporia", "TEMPORIA_LPT1=",
          "LPT1.PRN in the calendar's directory", "TEMPORIA_DRIVE_<X>=", "Default: none",
          "TEMPORIA_SPEAKER=", "Default: auto", "temporia-notes", "home: /home/ann/cal\n"})
      EXPECT_NE(answer.output.find(text), std::string::npos) << text;
  }
}

TEST(CommandLine, VersionIsOneLine) {
  const CommandLineAnswer answer = Answer({"--version"});
  EXPECT_FALSE(answer.runCalendar);
  EXPECT_EQ(answer.exitCode, 0);
  // The adjacent literals are joined at compile time, which requires TEMPORIA_VERSION to be a
  // string literal.
  EXPECT_EQ(answer.output, "temporia " TEMPORIA_VERSION "\n");
}

// Exit code 2 is runtime error 2, file not found; a command line needs a code of its own.
TEST(CommandLine, AnythingElseIsRefusedWithTheUsageAndACodeNoRuntimeErrorHas) {
  struct Case {
    std::vector<std::string_view> arguments;
    // The argument the error must quote. After a valid first word it is the second one, so --help
    // is refused when it follows --version.
    std::string named;
  };
  const Case cases[] = {{{"NOTEFILE.TPR"}, "\"NOTEFILE.TPR\""},
                        {{"--halp"}, "\"--halp\""},
                        {{"--help", "now"}, "\"now\""},
                        {{"--version", "--help"}, "\"--help\""},
                        {{""}, "\"\""}};
  for (const Case& c : cases) {
    const CommandLineAnswer answer = Answer(c.arguments);
    EXPECT_FALSE(answer.runCalendar) << c.named;
    EXPECT_EQ(answer.exitCode, 64) << c.named;
    EXPECT_TRUE(answer.output.empty()) << c.named;
    EXPECT_NE(answer.error.find(c.named), std::string::npos) << answer.error;
    EXPECT_NE(answer.error.find("Usage: temporia\n"), std::string::npos) << answer.error;
    EXPECT_NE(answer.error.find("temporia --help"), std::string::npos) << answer.error;
  }
}

}  // namespace
}  // namespace temporia::testing
