#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "console/keys.h"
#include "platform/linux/lpt1_printer.h"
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

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The program on the fake keyboard and screen, printing through the real LPT1 of the host to
// LPT1.PRN in the current directory.
TEST(PrintFromCalendarTest, F3ThenReturnPutsTheShownMonthIntoTheLpt1File) {
  FakeMachine machine;
  WriteFile("CONFIG.TPR",
            "15\r\n12\r\n15\r\n10\r\n15\r\n9\r\n0\r\n15\r\n0\r\n15\r\nCondensed\r\n.\r\nON \r\n"
            "IBMGRAPH.DRV\r\n");
  WriteFile("IBMGRAPH.DRV", std::string("\x0E\r\n\x14\r\n\x1BG\r\n\x1B\x45\r\n\x0F\r\n"
                                        "\x1BS\x01\r\n\x1BS\x00\r\n\x1BT\r\n\x12\r\n\x1B\x46\r\n"
                                        "\x1BH\r\n\x1B@\r\n\x1B@\r\n",
                                        50));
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

  const Codes codes = CodesOf(program);
  ExpectedPage page(codes, false, false);
  // November 2026 begins on a Sunday and has 30 days.
  EXPECT_EQ(Contents("LPT1.PRN"),
            "\r" + page.Code(12) + "\r" +
                page.Page(11, 2026, 0, 30, program.Record, program.DriverFileName.Str()) + "\f\r" +
                page.Normal() + page.Code(13));
  EXPECT_EQ(TextAt(machine.screen.Page(), 8, 5, 20), " November      2026 ");
}

}  // namespace
}  // namespace temporia::testing
