#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/keys.h"
#include "platform/linux/printers/lpt1_printer.h"
#include "printing/expected_page.h"
#include "shell/shell.h"
#include "support/fake_platform.h"
#include "support/page.h"

namespace temporia::testing {
namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One record of the note file: month and year, then 31 days of six lines of a length byte and
// 18 characters.
std::string NoteFileRecord(int month, int year, int day, const std::string& title,
                           const std::string& note) {
  std::string record(3538, '\0');
  record[0] = static_cast<char>(month);
  record[2] = static_cast<char>(year & 0xFF);
  record[3] = static_cast<char>(year >> 8);
  const std::size_t cell = 4 + 114 * static_cast<std::size_t>(day - 1);
  record[cell] = static_cast<char>(title.size());
  record.replace(cell + 1, title.size(), title);
  record[cell + 19] = static_cast<char>(note.size());
  record.replace(cell + 20, note.size(), note);
  return record;
}

// The program on the fake keyboard and screen, with the shipped configuration and driver file,
// printing through the host's LPT1 to LPT1.PRN in the current directory.
TEST(PrintFromCalendarTest, F3ThenReturnPutsTheShownMonthIntoTheLpt1File) {
  FakeMachine machine;
  std::ofstream("NOTEFILE.TPR", std::ios::binary)
      << NoteFileRecord(11, 2026, 5, "Guy Fawkes", "Bonfire at 7");
  Lpt1Printer lpt1("", {});
  Platform platform{machine.screen, machine.keyboard, machine.speaker, machine.clock,
                    lpt1,           machine.files};
  Program program(platform);
  machine.keyboard.Press(ScanLeft);
  machine.keyboard.Press(ScanF3);
  machine.keyboard.Type("\r");
  machine.keyboard.Pause(5000);  // longer than the printing, so ESC is not taken for an abort
  machine.keyboard.Type("\x1b");
  ASSERT_TRUE(StartUp(program));
  RunCalendarLoop(program);

  const DayText november = [](int day, int line) -> std::string {
    if (day != 5) return "";
    return line == 1 ? "Guy Fawkes" : line == 2 ? "Bonfire at 7" : "";
  };
  ExpectedPage page(GenericCodes, false, false);
  // November 2026 begins on a Sunday and has 30 days.
  EXPECT_EQ(Contents("LPT1.PRN"), "\r\x1B@\r" +
                                      page.Page(11, 2026, 0, 30, november, "IBMGRAPH.DRV") +
                                      "\f\r" + page.Normal() + "\x1B@");
  EXPECT_EQ(program.Record.Month, 11);
  EXPECT_EQ(TextAt(machine.screen.Page(), 8, 5, 20), " November      2026 ");
}

}  // namespace
}  // namespace temporia::testing
