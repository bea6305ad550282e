/*
 * Checks how printer codes get from a driver file into the program's table, and what the dialog
 * does when the file can't be found. A DriverStart prepares a machine with or without the file;
 * Load then scripts the keys, runs LoadPrinterCodes and returns the table as strings. Keys must be
 * typed before the call, because the dialog takes them from the script while it runs.
 */
#include "files/printer_driver_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/primitives.h"
#include "platform/runtime_error.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Thirteen codes, one to a CR LF line. The s suffix matters: the seventh code ends in a zero byte,
// where a string made from a plain literal would stop.
const std::string GenericDriverFile =
    "\x0E\r\n\x14\r\n\x1B\x47\r\n\x1B\x45\r\n\x0F\r\n\x1B\x53\x01\r\n\x1B\x53\x00\r\n"
    "\x1B\x54\r\n\x12\r\n\x1B\x46\r\n\x1B\x48\r\n\x1B\x40\r\n\x1B\x40\r\n"s;

std::vector<std::string> Codes(const PrinterCodeTable& codes) {
  std::vector<std::string> texts;
  for (const PrinterCode& code : codes) texts.push_back(code.Str());
  return texts;
}

// A start whose directory holds the driver file with the given bytes, or none.
struct DriverStart {
  // Any IBMGRAPH.DRV already in the directory is removed first, or nullopt would not mean a
  // missing file. The drv directory gives the answer DRV\EPSON.DRV a place to be written.
  explicit DriverStart(const std::optional<std::string>& driverFile) {
    fs::remove(machine.Directory() / "IBMGRAPH.DRV");
    if (driverFile) machine.WriteFile("IBMGRAPH.DRV", *driverFile);
    fs::create_directory(machine.Directory() / "drv");
  }
  std::vector<std::string> Load(std::string_view keys) {
    machine.keyboard.Type(keys);
    LoadPrinterCodes(program.console, machine.files, program.configuration.DriverFileName,
                     program.PrinterCodes);
    return Codes(program.PrinterCodes);
  }
  // The words before the name fill columns 1 to 21, so the name starts at 22. Cutting at the first
  // double blank drops the padding, but would also shorten a name that held two blanks together.
  std::string LastTried() {
    const std::string shown = TextAt(machine.screen.Page(), 22, 1, 59);
    return shown.substr(0, shown.find("  "));
  }

  FakeMachine machine;
  Program program{machine.platform};
};

const std::vector<std::string> NoCodes(PrinterCodeCount);

TEST(PrinterDriverLines, ReadOneCodePerLine) {
  struct Case {
    const char* what;
    std::string contents;
    std::vector<std::string> codes;
  };
  const std::string thirtyFive(35, '*');
  const std::vector<std::string> generic = {
      "\x0E",     "\x14", "\x1B\x47", "\x1B\x45", "\x0F",     "\x1B\x53\x01", "\x1B\x53\x00"s,
      "\x1B\x54", "\x12", "\x1B\x46", "\x1B\x48", "\x1B\x40", "\x1B\x40"};
  auto with = [](std::vector<std::string> first) {
    first.resize(PrinterCodeCount);
    return first;
  };
  // Thirty-five stars come back as thirty, and the other five are dropped, not taken as the next
  // code. A lone byte 10 stays in the code when lines end in CR LF, yet ends the line in an
  // LF-only file.
  for (const Case& c : {
           Case{"generic", GenericDriverFile, generic},
           Case{"fewer lines than codes", "\x1B@\r\n\x0F\r\n", with({"\x1B@", "\x0F"})},
           Case{"over-long line cut, the next one still the next code", thirtyFive + "\r\nnext\r\n",
                with({std::string(30, '*'), "next"})},
           Case{"byte 26 ends the file", "one\r\nt\x1Awo\r\nthree\r\n", with({"one", "t"})},
           Case{"byte 10 inside a CR LF line", "a\nb\r\nc\r\n", with({"a\nb", "c"})},
           Case{"LF-only lines", "one\ntwo\n", with({"one", "two"})},
       }) {
    DriverStart start(c.contents);
    EXPECT_EQ(start.Load(""), c.codes) << c.what;
  }
}

TEST(PrinterDriverDialog, AnswersAreAPathTheGenericFileOrQAlone) {
  struct Case {
    const char* keys;
    const char* lastTried;
    bool generic;
  };
  // Only q or Q by itself quits; Q: and QUIT.DRV are tried as paths and need a further q. In the
  // last case the first Enter tries DRV\EPSON.DRV and the second, an empty answer, accepts the
  // generic file.
  for (const Case& c : {
           Case{"q\r", "IBMGRAPH.DRV", false},
           Case{"Q\r", "IBMGRAPH.DRV", false},
           Case{"Q:\rq\r", "Q:", false},
           Case{"x\rq\r", "x", false},
           Case{"QUIT.DRV\rq\r", "QUIT.DRV", false},
           Case{"\r", "IBMGRAPH.DRV", true},
           Case{"DRV\\EPSON.DRV\r\r", "DRV\\EPSON.DRV", true},
       }) {
    DriverStart start(std::nullopt);
    EXPECT_EQ(start.Load(c.keys) != NoCodes, c.generic) << c.keys;
    EXPECT_EQ(start.LastTried(), c.lastTried) << c.keys;
    EXPECT_EQ(start.program.configuration.DriverFileName.View(), "IBMGRAPH.DRV") << c.keys;
  }
}

// The cursor is hidden from start-up on; unlike the configuration's, this dialog leaves it so.
TEST(PrinterDriverDialog, ShowsThePrinterFilesPanelWithTheCursorHidden) {
  DriverStart start(std::nullopt);
  SetCursorVisible(start.program.console, false);
  // With no Enter scripted, the dialog is still waiting when the keys run out, so its panel stays
  // on the page for the checks below.
  EXPECT_THROW(start.Load("EPSON"), ScriptRanDry);
  EXPECT_EQ(start.machine.screen.cursorStart, 32);
  EXPECT_EQ(TextAt(start.machine.screen.Page(), 1, 1, 33), "Can't find the file: IBMGRAPH.DRV");
  EXPECT_EQ(TextAt(start.machine.screen.Page(), 3, 22, 28), "a generic printer file      ");
  EXPECT_EQ(start.machine.screen.bells, 1);
}

TEST(PrinterDriverDialog, TheGenericFileGoesUnderThePathTriedLast) {
  DriverStart start(std::nullopt);
  start.Load("DRV\\EPSON.DRV\r\r");
  EXPECT_EQ(start.machine.FileBytes("drv/EPSON.DRV"), GenericDriverFile);
  EXPECT_FALSE(fs::exists(start.machine.Directory() / "IBMGRAPH.DRV"));
  EXPECT_EQ(start.program.PrinterCodes[6].View(), "\x1B\x53\x00"s);

  DriverStart here(std::nullopt);
  here.Load("\r");
  EXPECT_EQ(here.machine.FileBytes("IBMGRAPH.DRV"), GenericDriverFile);
  std::ifstream shipped(fs::path(TEMPORIA_SOURCE_DIR) / "data" / "IBMGRAPH.DRV", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(shipped), {}), GenericDriverFile);

  DriverStart nowhere(std::nullopt);
  try {
    nowhere.Load("NODIR\\X.DRV\r\r");
    ADD_FAILURE() << "a generic file in a directory that is not there";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, 3);
  }
}

TEST(PrinterDriverDialog, AnEmptyNameInTheConfigurationMeansIbmGraph) {
  DriverStart start(std::string("\x1B@\r\n"));
  start.program.configuration.DriverFileName = "";
  // No keys are scripted, so this passes only if the empty name leads to IBMGRAPH.DRV without a
  // question.
  EXPECT_EQ(start.Load("")[0], "\x1B@");
  EXPECT_EQ(start.program.configuration.DriverFileName.View(), "IBMGRAPH.DRV");
}

}  // namespace
}  // namespace temporia::testing
