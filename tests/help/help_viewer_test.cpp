#include "help/help_viewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calendar/new_month_entry.h"
#include "console/primitives.h"
#include "help/help_files.h"
#include "platform/keys.h"
#include "shell/shell.h"
#include "support/case_name.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

constexpr int HelpFg = 14, HelpBg = 1;
const std::string Heading = "   Help File: Topic";
const std::string EndPrompt = "         End of Help. Press Any Key To Return To TEMPORIA.";
const std::string NextPrompt = "Press Any Key For Next Screen - ESC to Exit Help ...";

std::string Line(int n) {
  return "line " + std::to_string(n);
}

// A header line, `count` text lines and the end line.
std::string TopicText(std::string_view header, int count) {
  std::string text = std::string(header) + "\r\n";
  for (int n = 1; n <= count; ++n) text += Line(n) + "\r\n";
  return text + "*\r\n";
}

// The rows a pause shows from the top of the text area: the heading on a topic's first page,
// lines first to last, then the prompt.
std::vector<std::string> Page(bool heading, int first, int last, const std::string& prompt) {
  std::vector<std::string> rows;
  if (heading) rows.push_back(Heading);
  for (int n = first; n <= last; ++n) rows.push_back(Line(n));
  rows.push_back(prompt);
  return rows;
}

class HelpViewerTest : public ProgramTest {
 protected:
  void Show() { ShowHelp(program, "Topic", HelpFg, HelpBg); }
  // Runs the viewer until it waits for a key the script does not have; the page is the one
  // the user sees at that wait.
  void ShowUntilKeysRunOut() { EXPECT_THROW(Show(), ScriptRanDry); }

  // Rows of the text area (4,2)-(76,23) from its top; the rows not given must be blank.
  void ExpectTextArea(const std::vector<std::string>& rows) {
    for (int row = 1; row <= 22; ++row) {
      std::string expected = row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
      expected.resize(73, ' ');
      EXPECT_EQ(Text(4, row + 1, 73), expected) << "text row " << row;
    }
  }
  void ExpectPanel(const PanelLines& lines) {
    for (int i = 0; i < 5; ++i) {
      std::string expected(lines[static_cast<std::size_t>(i)]);
      expected.resize(31, ' ');
      EXPECT_EQ(Text(3, 20 + i, 31), expected) << "panel row " << 20 + i;
    }
  }
  // Something in every cell, so a cell the viewer fails to put back shows.
  void FillScreen() {
    auto& page = machine.screen.Page();
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
};

struct PageCase {
  const char* name;
  std::string file;
  int keysBefore;  // pauses passed with a blank before the one looked at
  std::vector<std::string> rows;
};

class HelpPages : public HelpViewerTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(HelpPages, ShowEachPageWithItsPrompt) {
  WriteHelpFile(GetParam().file);
  machine.keyboard.Type(std::string(static_cast<std::size_t>(GetParam().keysBefore), ' '));
  ShowUntilKeysRunOut();
  ExpectTextArea(GetParam().rows);
  EXPECT_EQ(Text(2, 1, 3), "\xC9\xCD\xCD");
  EXPECT_EQ(Text(78, 24, 1), "\xBC");
  EXPECT_EQ(Attribute(4, 2), Colours(HelpFg, HelpBg));
  EXPECT_EQ(Attribute(2, 24), Colours(HelpFg, HelpBg));
  EXPECT_EQ(machine.screen.bells, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Topics, HelpPages,
    ::testing::Values(
        PageCase{"FiveLines", TopicText("Topic", 5), 0, Page(true, 1, 5, EndPrompt)},
        PageCase{"TwentyLinesKeepTheHeading", TopicText("Topic", 20), 0,
                 Page(true, 1, 20, EndPrompt)},
        PageCase{"TwentyOneLinesScrollTheHeadingAway", TopicText("Topic", 21), 0,
                 Page(false, 1, 21, NextPrompt)},
        PageCase{"TwentyOneLinesThenTheEndAlone", TopicText("Topic", 21), 1,
                 Page(false, 1, 0, EndPrompt)},
        PageCase{"FiftyLinesFirstPage", TopicText("Topic", 50), 0, Page(false, 1, 21, NextPrompt)},
        PageCase{"FiftyLinesSecondPage", TopicText("Topic", 50), 1,
                 Page(false, 22, 42, NextPrompt)},
        PageCase{"FiftyLinesLastPage", TopicText("Topic", 50), 2, Page(false, 43, 50, EndPrompt)},
        PageCase{"HeaderWithASubtitleAmongFreeText",
                 "Free text is never shown\r\n" + TopicText("Topic - with a subtitle", 2) +
                     "neither is this\r\n",
                 0, Page(true, 1, 2, EndPrompt)},
        PageCase{"SecondHeaderOfTheSameTopic",
                 TopicText("Topic one", 3) + "topic in small letters\r\nTopic two\r\nmore\r\n*\r\n",
                 1,
                 {Heading, "more", EndPrompt}},
        PageCase{"UnclosedTopicEndsWithTheFile", "Topic\r\nline 1\r\nline 2", 0,
                 Page(true, 1, 2, EndPrompt)},
        PageCase{"LongLinesAreCutAt78",
                 "Topic\r\n" + std::string(73, 'a') + std::string(10, 'b') + "\r\n*\r\n",
                 0,
                 {Heading, std::string(73, 'a'), "bbbbb", EndPrompt}}),
    CaseName());

// The copy installed with the program, kept apart from the test's current directory.
class InstalledHelpTest : public HelpViewerTest {
 protected:
  void SetUp() override {
    const std::filesystem::path installed = machine.Directory() / "share" / "temporia" / "HELP.TPR";
    std::filesystem::create_directories(installed.parent_path());
    std::ofstream(installed, std::ios::binary) << TopicText("Topic", 2);
    program.installedHelpFile = installed.string();
  }
};

TEST_F(InstalledHelpTest, StandsInForAMissingHelpFile) {
  std::filesystem::remove(machine.Directory() / "HELP.TPR");
  ShowUntilKeysRunOut();
  ExpectTextArea(Page(true, 1, 2, EndPrompt));
}

TEST_F(InstalledHelpTest, ComesAfterTheHelpFileOfTheCurrentDirectory) {
  WriteHelpFile("Topic\r\nthe user's own\r\n*\r\n");
  ShowUntilKeysRunOut();
  ExpectTextArea({Heading, "the user's own", EndPrompt});
}

TEST_F(HelpViewerTest, PutsTheScreenBackWhenTheLastPageIsDismissed) {
  WriteHelpFile(TopicText("Topic", 50));
  FillScreen();
  const VideoPage before = machine.screen.Page();
  machine.keyboard.Type("  x");
  Show();
  EXPECT_EQ(machine.screen.Page(), before);
  EXPECT_TRUE(machine.keyboard.Empty());
  EXPECT_EQ(console.Attribute(), Colours(HelpFg, HelpBg));
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);
  EXPECT_FALSE(console.Slots().Holds(3));
  EXPECT_EQ(machine.speaker.Frequencies(),
            (std::vector<unsigned>{1100, 1210, 1331, 1464, 1610, 1771, 1948, 2142, 1800, 1620, 1458,
                                   1313, 1182, 1064, 958}));
}

// The script holds only the keys up to the ESC: a viewer that went on waiting would run it dry.
TEST_F(HelpViewerTest, EscAtAnyPauseClosesAtOnce) {
  for (const std::string_view keys : {"\x1b", " \x1b", "  \x1b"}) {
    FakeMachine fresh;
    Program p(fresh.platform);
    WriteHelpFile(TopicText("Topic", 50) + TopicText("Topic again", 3));
    fresh.keyboard.Type(keys);
    const VideoPage before = fresh.screen.Page();
    ShowHelp(p, "Topic", HelpFg, HelpBg);
    EXPECT_EQ(fresh.screen.Page(), before) << keys.size() - 1 << " pauses before ESC";
    EXPECT_EQ(fresh.screen.bells, 0);
  }
}

TEST_F(HelpViewerTest, AnExtendedKeyAtAPauseTurnsThePageAndIsReadWhole) {
  WriteHelpFile(TopicText("Topic", 21));
  machine.keyboard.Press(ScanDown);
  ShowUntilKeysRunOut();
  ExpectTextArea(Page(false, 1, 0, EndPrompt));
}

// A HELP.TPR of 2 GiB that is almost all hole: a line of zeros as long as the file, a topic before
// it and one after it. Both are shown, in moments and in little memory.
TEST_F(HelpViewerTest, AHugeSparseFileIsSearchedToItsEndInMoments) {
  constexpr std::uintmax_t Hole = std::uintmax_t{2} << 30;
  const std::string first = TopicText("Topic", 1);
  WriteHelpFile(first);
  std::filesystem::resize_file(machine.Directory() / "HELP.TPR", first.size() + Hole);
  std::ofstream(machine.Directory() / "HELP.TPR", std::ios::binary | std::ios::app)
      << "\r\n" + TopicText("Topic", 2);
  machine.keyboard.Type(" ");
  machine.keyboard.Then([&] { ExpectTextArea(Page(true, 1, 2, EndPrompt)); });
  machine.keyboard.Type(" ");
  const auto start = std::chrono::steady_clock::now();
  Show();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(machine.keyboard.Empty());
}

struct MessageCase {
  const char* name;
  const char* file;  // none when null
  PanelLines message;
};

class HelpMessages : public HelpViewerTest, public ::testing::WithParamInterface<MessageCase> {
 protected:
  // The test directory starts with the shipped files; a case without a file has none.
  void PrepareHelpFile() {
    if (GetParam().file)
      WriteHelpFile(GetParam().file);
    else
      std::filesystem::remove(machine.Directory() / "HELP.TPR");
  }
};

TEST_P(HelpMessages, RingTheBellEvenWithSoundOffAndShowTheMessage) {
  PrepareHelpFile();
  program.SoundOn = false;
  ShowUntilKeysRunOut();
  ExpectPanel(GetParam().message);
  EXPECT_EQ(Attribute(3, 20), Colours(HelpFg, HelpBg));
  EXPECT_EQ(Text(2, 1, 1), "\xC9");
  EXPECT_EQ(machine.screen.bells, 1);
  EXPECT_TRUE(machine.speaker.tones.empty());
}

TEST_P(HelpMessages, CloseOnOneKeyReadWhole) {
  PrepareHelpFile();
  FillScreen();
  const VideoPage before = machine.screen.Page();
  machine.keyboard.Press(ScanUp);
  Show();
  EXPECT_EQ(machine.screen.Page(), before);
  EXPECT_TRUE(machine.keyboard.Empty());
}

constexpr PanelLines NotAvailable = {"On-Line Help is not available", "at this time. The File",
                                     "HELP.TPR Must Be Present In", "The Current Directory.", ""};
constexpr PanelLines NoHelp = {"No Help Available In This Area", "", "Press Any Key to Return to",
                               "TEMPORIA.", ""};

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpMessages,
    ::testing::Values(MessageCase{"MissingFile", nullptr, NotAvailable},
                      MessageCase{"EmptyFile", "", NoHelp},
                      MessageCase{"OnlyOtherTopics",
                                  "Notepad\r\nsome text\r\n*\r\n"
                                  "topic in small letters\r\n Topic after a blank\r\nTopi",
                                  NoHelp}),
    CaseName());

// F1 from the screens that call the viewer leaves them as they were before the key. Each run
// has a machine of its own, in a directory of its own.
VideoPage CalendarAfter(bool withHelp) {
  FakeMachine machine;
  Program program(machine.platform);
  program.configuration.SoundWord = "OFF";
  if (withHelp) {
    WriteHelpFile(TopicText("Calendar", 30));
    machine.keyboard.Press(ScanF1);
    machine.keyboard.Type("  ");
  }
  machine.keyboard.Type("\x1b");
  StartUp(program);
  RunCalendarLoop(program);
  EXPECT_TRUE(machine.keyboard.Empty());
  return machine.screen.Page();
}

VideoPage NewMonthEntryWaitingAfterZero(bool withHelp) {
  FakeMachine machine;
  Program program(machine.platform);
  machine.keyboard.Type("0");
  if (withHelp) {
    WriteHelpFile(TopicText("NewMonth", 3));
    machine.keyboard.Press(ScanF1);
    machine.keyboard.Type(" ");
  }
  EXPECT_THROW(EnterNewMonth(program, 3, 0, 7), ScriptRanDry);
  return machine.screen.Page();
}

TEST(HelpCallers, F1PutsTheCallingScreenBack) {
  EXPECT_EQ(CalendarAfter(true), CalendarAfter(false));
  EXPECT_EQ(NewMonthEntryWaitingAfterZero(true), NewMonthEntryWaitingAfterZero(false));
}

TEST_F(HelpViewerTest, TheNewMonthEntryGoesOnAfterHelp) {
  WriteHelpFile(TopicText("NewMonth", 3));
  machine.keyboard.Type("0");
  machine.keyboard.Press(ScanF1);
  machine.keyboard.Type(" 5");
  EXPECT_EQ(EnterNewMonth(program, 3, 0, 7), 5);
}

}  // namespace
}  // namespace temporia::testing
