/*
 * Checks how the fourteen-line settings file is parsed and what happens when it cannot be found.
 * The parsing tests pass a string through SettingsRead, which turns either the settings or the
 * runtime error into one line to compare. The dialog tests build a fresh MissingConfig for each
 * script of keys, run OpenConfigFile through Answer, then inspect the screen and directory left
 * behind. GenericConfigFile serves both halves: it is parsed as input, and it is the exact content
 * the dialog must write.
 */
#include "files/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/runtime_error.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

namespace fs = std::filesystem;

// The blank after ON and the CRLF line ends count, because files on the disk are compared with
// this byte for byte.
const std::string GenericConfigFile =
    "15\r\n12\r\n15\r\n10\r\n15\r\n9\r\n0\r\n15\r\n0\r\n15\r\nCondensed\r\n.\r\nON \r\n"
    "IBMGRAPH.DRV\r\n";

// The settings as one line: the ten colours, then the four texts between bars.
std::string Settings(const Configuration& c) {
  std::string line;
  for (int colour : {c.PanelFg, c.PanelBg, c.NotepadFg, c.NotepadBg, c.DayNotesFg, c.DayNotesBg,
                     c.MainFg, c.MainBg, c.HelpFg, c.HelpBg})
    line += std::to_string(colour) + " ";
  // The inner brackets are needed: += groups from the right, so without them the text would be
  // added to the bar literal. Each colour leaves a blank behind it, hence the blank before the
  // first bar in the expected lines.
  for (std::string_view text :
       {c.PrinterFont.View(), c.DataPath.View(), c.SoundWord.View(), c.DriverFileName.View()})
    (line += "|") += text;
  return line;
}

// An error becomes text too, so one column of the case table can expect either outcome.
std::string SettingsRead(const std::string& contents) {
  TextFile setupText(contents);
  try {
    return Settings(ReadConfiguration(setupText));
  } catch (const RuntimeError& error) {
    return "Runtime error " + std::to_string(error.code);
  }
}

TEST(ConfigurationLines, ReadByTheRulesOfTheFile) {
  struct Case {
    const char* what;
    std::string contents;
    const char* settings;
  };
  const char* generic = "15 12 15 10 15 9 0 15 0 15 |Condensed|.|ON |IBMGRAPH.DRV";
  std::string lfOnly = GenericConfigFile;
  std::erase(lfOnly, '\r');
  for (const Case& c : {
           // Colours are 16-bit and signed, so 65535 reads as -1, and $0C is hexadecimal 12. Texts
           // are cut to 10, 30, 3 and 12 characters. A blank line among the colours is skipped,
           // not read as 0: nine numbers are then left, and the tenth read meets "Condensed" and
           // fails with 106. The literal is split after \x1a because the digits that follow would
           // otherwise join the escape.
           Case{"generic", GenericConfigFile, generic},
           Case{"LF-only twin", lfOnly, generic},
           Case{"words after a colour, blanks before one",
                "15 white\r\n  "
                "7\r\n$0C\r\n-1\r\n65535\r\n1\r\n2\r\n3\r\n4\r\n5\r\nf\r\nd\r\ns\r\nx\r\n",
                "15 7 12 -1 -1 1 2 3 4 5 |f|d|s|x"},
           Case{"over-long texts cut to their width",
                "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\nMicroprint more words\r\n"
                "C:\\A\\VERY\\LONG\\DIRECTORY\\NAME\\THAT\\GOES\\ON\r\nOFF and more\r\n"
                "PRINTERFILE.DRV\r\n",
                "1 2 3 4 5 6 7 8 9 10 |Microprint|C:\\A\\VERY\\LONG\\DIRECTORY\\NAME\\|OFF|"
                "PRINTERFILE."},
           Case{"leading blanks stay in a text",
                "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n  Draft\r\n .\r\n\r\n\r\n",
                "0 0 0 0 0 0 0 0 0 0 |  Draft| .||"},
           Case{"shorter than fourteen lines", "15\r\n12\r\n", "15 12 0 0 0 0 0 0 0 0 ||||"},
           Case{"empty", "", "0 0 0 0 0 0 0 0 0 0 ||||"},
           Case{"byte 26 ends the file",
                "15\r\n12\r\n\x1a"
                "15\r\n10\r\n",
                "15 12 0 0 0 0 0 0 0 0 ||||"},
           Case{"a colour name", "15\r\nred\r\n", "Runtime error 106"},
           Case{"a number run into letters", "15white\r\n", "Runtime error 106"},
           Case{"an empty line among the colours reaches the font",
                "15\r\n\r\n15\r\n10\r\n15\r\n9\r\n0\r\n15\r\n0\r\n15\r\nCondensed\r\n.\r\n",
                "Runtime error 106"},
       })
    EXPECT_EQ(SettingsRead(c.contents), c.settings) << c.what;
}

// The data directory shows in its first 30 characters, and is looked up whole however long.
TEST(ConfigurationLines, TheDataDirectoryIsKeptWholeBesideWhatIsShown) {
  // Grows by 29 characters a turn from 4, ending at 323.
  std::string directory = "/srv";
  while (directory.size() < 300) directory += "/a-directory-with-a-long-name";
  TextFile setupText("0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\nCondensed\r\n" + directory +
                     "\r\nON \r\nIBMGRAPH.DRV\r\n");
  const Configuration read = ReadConfiguration(setupText);
  EXPECT_EQ(read.dataPathLine, directory);
  EXPECT_EQ(read.DataPath.View(), directory.substr(0, 30));
  // Shows that the long line was consumed whole: a leftover piece of it would land here instead.
  EXPECT_EQ(read.SoundWord.View(), "ON ");
}

// A start in a directory without CONFIG.TPR, holding sub\config.tpr (first colour 7) and an empty
// directory.
struct MissingConfig {
  MissingConfig() {
    fs::remove(machine.Directory() / "CONFIG.TPR");
    fs::create_directories(machine.Directory() / "sub");
    fs::create_directories(machine.Directory() / "empty");
    machine.WriteFile("sub/config.tpr", "7\r\n");
  }
  // What OpenConfigFile gives for the typed keys: the first colour of the file opened, "quit",
  // or the runtime error.
  std::string Answer(std::string_view keys) {
    // The keys must be queued before the call, which reads them as it runs. If they run out,
    // ScriptRanDry passes through the catch below to the test.
    machine.keyboard.Type(keys);
    try {
      std::optional<TextFile> setupText =
          OpenConfigFile(program.console, machine.files, "CONFIG.TPR");
      return setupText ? "colour " + std::to_string(setupText->ReadNumber()) : "quit";
    } catch (const RuntimeError& error) {
      return "Runtime error " + std::to_string(error.code);
    }
  }
  // The name after "Can't find the file: " in the dialog on the screen.
  std::string LastTried() {
    // The message before the name takes 21 columns, so the name starts in column 22 and has 59 up
    // to the edge. Two blanks mark its end.
    const std::string shown = Text(22, 1, 59);
    return shown.substr(0, shown.find("  "));
  }
  std::string Text(int column, int row, int length) {
    return TextAt(machine.screen.Page(), column, row, length);
  }
  std::uint8_t Attribute(int column, int row) {
    return AttributeAt(machine.screen.Page(), column, row);
  }

  // Must stay declared before program, which is built on its platform and has to be destroyed
  // first.
  FakeMachine machine;
  Program program{machine.platform};
};

TEST(ConfigDialog, AsksOnAClearedBlueScreenWithTheCursorShown) {
  MissingConfig start;
  // With no return typed, the script runs dry in the middle of the answer and leaves the dialog on
  // the screen to be inspected.
  EXPECT_THROW(start.Answer("C:\\DAT"), ScriptRanDry);
  EXPECT_EQ(start.Text(1, 1, 32), "Can't find the file: CONFIG.TPR ");
  EXPECT_EQ(start.Attribute(1, 1), Colours(15, 1));
  EXPECT_EQ(start.Attribute(80, 19), Colours(15, 1));
  const char* panel[] = {"Enter the full Path to re-try", "or press <RETURN> to create ",
                         "a generic configuration file", "   (Enter <Q> to quit)", ""};
  for (int row = 20; row <= 24; ++row) {
    EXPECT_EQ(start.Text(3, row, 30), (panel[row - 20] + std::string(30, ' ')).substr(0, 30));
    EXPECT_EQ(start.Attribute(2, row), Colours(15, 0));
  }
  EXPECT_EQ(start.Text(1, 25, 7), "C:\\DAT ");
  EXPECT_EQ(start.Attribute(1, 25), Colours(15, 0));
  EXPECT_EQ(start.machine.screen.bells, 1);
  EXPECT_EQ(start.machine.screen.cursorStart, 6);
}

TEST(ConfigDialog, AnswersAreARetryTheGenericFileOrQ) {
  struct Case {
    const char* keys;
    const char* answer;
    const char* lastTried;
  };
  // Any answer starting with Q quits, even a path such as Q:\DATA. A missing backslash is added
  // before the file name, and 36 typed characters are cut to 30. In the last case the second
  // return asks for a generic file in a directory that does not exist, which gives error 3.
  for (const Case& c : {
           Case{"q\r", "quit", "CONFIG.TPR"},
           Case{"Quit\r", "quit", "CONFIG.TPR"},
           Case{"Q:\\DATA\r", "quit", "CONFIG.TPR"},
           Case{"SUB\r", "colour 7", "CONFIG.TPR"},
           Case{"sub\\\r", "colour 7", "CONFIG.TPR"},
           Case{"A:\rq\r", "quit", "A:\\CONFIG.TPR"},
           Case{"C:\\DATA\\\rq\r", "quit", "C:\\DATA\\CONFIG.TPR"},
           Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\rq\r", "quit",
                "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\\CONFIG.TPR"},
           Case{"NODIR\r\r", "Runtime error 3", "NODIR\\CONFIG.TPR"},
       }) {
    MissingConfig start;
    EXPECT_EQ(start.Answer(c.keys), c.answer) << c.keys;
    EXPECT_EQ(start.LastTried(), c.lastTried) << c.keys;
    EXPECT_FALSE(fs::exists(start.machine.Directory() / "CONFIG.TPR")) << c.keys;
  }
}

TEST(ConfigDialog, ReturnWritesTheGenericFileWhereItWasLastLookedFor) {
  for (const char* keys : {"\r", "\\\r"}) {
    MissingConfig start;
    EXPECT_EQ(start.Answer(keys), "colour 15");
    EXPECT_EQ(start.machine.FileBytes("CONFIG.TPR"), GenericConfigFile);
  }
  MissingConfig start;
  // The first return retries in EMPTY and fails, ringing the second bell; the next creates the
  // file there, not in the starting directory.
  EXPECT_EQ(start.Answer("EMPTY\r\r"), "colour 15");
  EXPECT_EQ(start.machine.FileBytes("empty/CONFIG.TPR"), GenericConfigFile);
  EXPECT_EQ(start.machine.screen.bells, 2);

  // Opened as binary so that the CRLF ends are compared unchanged. A file that cannot be opened
  // reads as empty and fails the comparison.
  std::ifstream shipped(fs::path(TEMPORIA_SOURCE_DIR) / "data" / "CONFIG.TPR", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(shipped), {}), GenericConfigFile);
}

}  // namespace
}  // namespace temporia::testing
