#include "platform/linux/lpt1_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/runtime_error.h"
#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(Lpt1Printer& printer, std::string_view bytes) {
  printer.WriteDevice({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

int RuntimeErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& error) {
    return error.Code;
  }
  return 0;
}

// A print command runs on its own; the test gives it a moment to get to its end.
bool BecomesNotReady(Lpt1Printer& printer) {
  for (int i = 0; i < 400; ++i) {
    if (printer.Status() != PrinterReady) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class Lpt1PrinterTest : public ::testing::Test {
 protected:
  FakeMachine machine;  // for its temporary current directory
  int activity = 0;
  std::function<void()> noteActivity = [this] { ++activity; };
};

TEST(BiosStatusTest, ParallelPortAndUsbPrinterStatusesGetTheBiosMeaning) {
  struct Case {
    const char* what;
    int parallel;
    int usb;
    int bios;
  };
  const Case cases[] = {
      {"ready", 0xD8, 0x18, 144},
      {"off line", 0xC8, 0x08, 0x80},
      {"out of paper", 0xF8, 0x38, 0xB0},
      {"error", 0xD0, 0x10, 0x98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BiosStatusOfParallelPort(c.parallel), c.bios);
    EXPECT_EQ(BiosStatusOfUsbPrinter(c.usb), c.bios);
  }
  EXPECT_EQ(BiosStatusOfParallelPort(0x58), 0x10);  // busy
  EXPECT_EQ(BiosStatusOfParallelPort(0x98), 208);   // acknowledging
  EXPECT_EQ(BiosStatusOfParallelPort(0xDF), 144);   // the unused low bits
}

TEST_F(Lpt1PrinterTest, TheDefaultFileIsMadeByTheFirstByteAndAppendedTo) {
  Lpt1Printer printer("", noteActivity);
  EXPECT_EQ(printer.Initialise(), PrinterReady);
  EXPECT_EQ(printer.Status(), PrinterReady);
  EXPECT_FALSE(std::filesystem::exists("LPT1.PRN"));

  EXPECT_EQ(printer.PrintCharacter('\r'), PrinterReady);
  Write(printer, "\x1B@page");
  EXPECT_EQ(printer.PrintCharacter('\r'), PrinterReady);
  printer.EndJob();
  EXPECT_EQ(Contents("LPT1.PRN"), "\r\x1B@page\r");
  EXPECT_EQ(activity, 3);

  std::filesystem::remove("LPT1.PRN");
  printer.PrintCharacter('\r');
  Write(printer, "again");
  printer.EndJob();
  EXPECT_EQ(Contents("LPT1.PRN"), "\ragain");

  Lpt1Printer later("", {});
  Write(later, "+");
  later.EndJob();
  EXPECT_EQ(Contents("LPT1.PRN"), "\ragain+");
}

TEST_F(Lpt1PrinterTest, AFileThatCannotBeWrittenIsNotReadyAndItsPageAFault) {
  Lpt1Printer printer("no-such-directory/out.prn", {});
  EXPECT_NE(printer.PrintCharacter('\r'), PrinterReady);
  EXPECT_NE(printer.Status(), PrinterReady);
  EXPECT_EQ(RuntimeErrorOf([&] { Write(printer, "page"); }), 160);

  std::filesystem::create_directory("no-such-directory");
  printer.PrintCharacter('\r');
  EXPECT_EQ(printer.Status(), PrinterReady);
}

TEST_F(Lpt1PrinterTest, AMissingPrinterDeviceIsNotRespondingAndNeverMade) {
  const char* device = "/dev/temporia-test-lp9";
  Lpt1Printer printer(device, {});
  EXPECT_NE(printer.Initialise(), PrinterReady);
  EXPECT_NE(printer.PrintCharacter('\r'), PrinterReady);
  EXPECT_NE(printer.Status(), PrinterReady);
  EXPECT_EQ(RuntimeErrorOf([&] { Write(printer, "page"); }), 160);
  EXPECT_FALSE(std::filesystem::exists(device));
}

TEST_F(Lpt1PrinterTest, ACharacterDeviceWithoutAStatusIsReady) {
  Lpt1Printer printer("/dev/null", noteActivity);
  EXPECT_EQ(printer.Initialise(), PrinterReady);
  EXPECT_EQ(printer.PrintCharacter('\r'), PrinterReady);
  Write(printer, "page");
  printer.EndJob();
  EXPECT_EQ(activity, 2);
}

TEST_F(Lpt1PrinterTest, EachPrintoutIsPipedToTheCommand) {
  Lpt1Printer printer("|cat >> queue.prn", noteActivity);
  EXPECT_EQ(printer.Status(), PrinterReady);
  EXPECT_EQ(printer.PrintCharacter('\r'), PrinterReady);
  Write(printer, "first");
  printer.EndJob();
  EXPECT_EQ(Contents("queue.prn"), "\rfirst");

  printer.PrintCharacter('\r');
  Write(printer, "second");
  printer.EndJob();
  EXPECT_EQ(Contents("queue.prn"), "\rfirst\rsecond");
}

TEST_F(Lpt1PrinterTest, ACommandThatFailsLosesNoPageSilently) {
  {
    Lpt1Printer printer("|cat > /dev/null; exit 3", {});
    printer.PrintCharacter('\r');
    Write(printer, "page");
    EXPECT_EQ(RuntimeErrorOf([&] { printer.EndJob(); }), 160);
  }
  {
    Lpt1Printer printer("|exit 0", {});
    printer.PrintCharacter('\r');
    EXPECT_TRUE(BecomesNotReady(printer));
  }
  {
    Lpt1Printer printer("|head -c 3 >> part.prn", {});
    printer.PrintCharacter('\r');
    Write(printer, "ab");
    EXPECT_TRUE(BecomesNotReady(printer));
    EXPECT_EQ(RuntimeErrorOf([&] { Write(printer, "cd"); }), 160);
    printer.EndJob();
    EXPECT_EQ(Contents("part.prn"), "\rab");
  }
  {
    // It stops reading after one byte: the rest cannot be written, and the program lives on.
    Lpt1Printer printer("|head -c 1 > /dev/null", {});
    printer.PrintCharacter('\r');
    EXPECT_EQ(RuntimeErrorOf([&] { Write(printer, std::string(1 << 20, 'x')); }), 160);
  }
}

}  // namespace
}  // namespace temporia::testing
