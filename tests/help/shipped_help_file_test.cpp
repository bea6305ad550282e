#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "help/help_files.h"
#include "help/help_viewer.h"
#include "platform/keys.h"
#include "printing/month_printout.h"
#include "shell/shell.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

constexpr std::array<std::string_view, 7> ProgramTopics = {
    CalendarTopic, NewMonthTopic, NotepadTopic, DaynotesTopic,
    ViewCalTopic,  PrnErrorTopic, PrinterTopic};

// The text area is 73 columns wide, and a character written in its last column already moves
// the cursor to the next row, so a 73-character line would leave an empty row under it.
constexpr std::size_t LongestLine = 72;

std::vector<std::string> ShippedLines() {
  const std::string bytes = ShippedHelpFile();
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

bool StartsWithATopic(const std::string& line) {
  return std::any_of(ProgramTopics.begin(), ProgramTopics.end(),
                     [&](std::string_view topic) { return line.starts_with(topic); });
}

TEST(ShippedHelpFile, IsPlainTextInCrLfLinesThatFitTheTextArea) {
  const std::string bytes = ShippedHelpFile();
  ASSERT_FALSE(bytes.empty()) << "data/HELP.TPR is missing";
  EXPECT_TRUE(bytes.ends_with("\r\n"));
  int lineNumber = 0;
  for (const std::string& line : ShippedLines()) {
    ++lineNumber;
    EXPECT_LE(line.size(), LongestLine) << "line " << lineNumber;
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= 32 && c <= 126; }))
        << "line " << lineNumber << " holds a control or non-ASCII character";
  }
}

// A line of another topic, or between topics, that began with a topic's name would be taken for
// one of its header lines.
TEST(ShippedHelpFile, HoldsEveryTopicOnceWithTextAndAnEndLine) {
  const std::vector<std::string> lines = ShippedLines();
  for (std::string_view topic : ProgramTopics) {
    const auto isHeader = [&](const std::string& line) { return line.starts_with(topic); };
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(), isHeader), 1) << topic;
    const auto header = std::find_if(lines.begin(), lines.end(), isHeader);
    const auto endLine = std::find_if(
        header + 1, lines.end(), [](const std::string& line) { return line.starts_with('*'); });
    ASSERT_NE(endLine, lines.end()) << topic << " has no end line";
    EXPECT_GT(endLine - header, 1) << topic << " has no text";
    EXPECT_TRUE(std::none_of(header + 1, endLine, StartsWithATopic))
        << topic << " holds a line that begins with a topic name";
  }
}

TEST(ShippedHelpFile, F1OnTheCalendarShowsTheCalendarTopic) {
  FakeMachine machine;
  Program program(machine.platform);
  WriteHelpFile(ShippedHelpFile());
  program.configuration.SoundWord = "OFF";
  machine.keyboard.Press(ScanF1);
  ASSERT_TRUE(StartUp(program));
  EXPECT_THROW(RunCalendarLoop(program), ScriptRanDry);
  const VideoPage& page = machine.screen.Page();
  EXPECT_EQ(TextAt(page, 4, 2, 23), "   Help File: Calendar ");
  EXPECT_EQ(TextAt(page, 4, 3, 34), "  The calendar shows one month. To");
  EXPECT_EQ(TextAt(page, 4, 23, 58), "         End of Help. Press Any Key To Return To TEMPORIA.");
  EXPECT_EQ(machine.screen.bells, 0);
}

// After Y at the abort question the printer may not answer: F1 there shows what ESC will do, and
// ESC does it. A help text that said ESC only starts the wait again would leave the user waiting.
TEST(ShippedHelpFile, ThePrnErrorTopicSaysWhatEscDoesAfterAnAbortAndEscDoesIt) {
  FakeMachine machine;
  Program program(machine.platform);
  WriteHelpFile(ShippedHelpFile());
  machine.printer.statuses = {PrinterReady, PrinterReady, 208, 208};
  machine.keyboard.Type("\r");
  machine.keyboard.Pause(100);
  machine.keyboard.Type("xY");
  machine.keyboard.Press(ScanF1);
  std::vector<std::string> shown;
  machine.keyboard.Then([&] {
    for (int row = 2; row <= 23; ++row) shown.push_back(TextAt(machine.screen.Page(), 4, row, 73));
  });
  machine.keyboard.Type(" \x1b");
  PrintMonthCalendar(program, 2, 2026, 0, 28);
  EXPECT_TRUE(machine.keyboard.Empty());
  EXPECT_EQ(machine.printer.jobsEnded, 1);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].substr(0, 23), "   Help File: PRN Error");
  const auto says = [&](std::string_view text) {
    return std::any_of(shown.begin(), shown.end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(says("been set up yet; after Y at Abort Printing ? Y/N,"));
  EXPECT_TRUE(says("end the printout, whose page has been ejected; at"));
}

}  // namespace
}  // namespace temporia::testing
