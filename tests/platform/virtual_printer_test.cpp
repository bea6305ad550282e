/*
 * Puts a virtual printer between a fake port and a writer of PDF sheets, and checks that the bytes
 * reach the port unchanged while printed sheets become numbered files. A sheet ends at a form feed
 * or at EndJob, which also ends the printout for the limit on sheets. A sheet that cannot be
 * saved, or one too many, ends in a RuntimeError with code 160; a PDF module that cannot be loaded
 * leaves the port working and is reported by WhyNoPdf.
 */
#include "platform/linux/printers/virtual_printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/linux/modules/module_entries.h"
#include "platform/linux/printers/pdf_sheet_files.h"
#include "platform/runtime_error.h"
#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

class VirtualPrinterTest : public ::testing::Test {
 protected:
  void Send(std::string_view text) {
    printer.WriteDevice({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
  bool Saved(const char* name) { return std::filesystem::exists(machine.Directory() / name); }

  // The order of these members matters: sheets is built from module and the machine's directory,
  // and printer from the machine's port and sheets, and members are initialised in the order they
  // are declared.
  const std::filesystem::path module = std::filesystem::path(TEMPORIA_MODULE_DIR) / PdfModuleFile;
  FakeMachine machine;
  PdfSheetFiles sheets{{machine.Directory(), "LPT1", false}, module, {}};
  VirtualPrinter printer{machine.printer, sheets};
};

TEST_F(VirtualPrinterTest, PassesEveryByteOnAndSavesEachEjectedSheet) {
  printer.Initialise();
  EXPECT_EQ(printer.PrintCharacter('\r'), PrinterReady);
  Send("first sheet\r\n\f");
  EXPECT_TRUE(Saved("LPT1-0001.pdf"));
  Send("second sheet, still in the printer\r\n");
  // No form feed has followed the second text, so its sheet is still open; EndJob is what brings
  // it out.
  EXPECT_FALSE(Saved("LPT1-0002.pdf"));
  printer.EndJob();
  EXPECT_TRUE(Saved("LPT1-0002.pdf"));
  EXPECT_EQ(machine.printer.allBytes, "\rfirst sheet\r\n\fsecond sheet, still in the printer\r\n");
  EXPECT_EQ(machine.printer.initialisations, 1);
  EXPECT_EQ(machine.printer.jobsEnded, 1);
}

// The first sheet looks the font up among the system's fonts, the later ones take its file alone.
TEST_F(VirtualPrinterTest, TheSameSheetGivesTheSameBytesWhicheverFindsTheFont) {
  Send("the same sheet\r\n\f");
  Send("the same sheet\r\n\f");
  printer.EndJob();
  EXPECT_EQ(machine.FileBytes("LPT1-0001.pdf"), machine.FileBytes("LPT1-0002.pdf"));
}

TEST_F(VirtualPrinterTest, APrintoutThatPrintedNothingLeavesNoSheet) {
  printer.PrintCharacter('\r');
  // A carriage return and the code \x1b@ put no mark on the paper, so EndJob finds nothing to
  // save.
  Send("\x1b@");
  printer.EndJob();
  EXPECT_FALSE(Saved("LPT1-0001.pdf"));
}

TEST_F(VirtualPrinterTest, BlankSheetsComeOutButAreNotSaved) {
  // Five sheets are ejected: one empty, one with only a line end, one with a reset and a space,
  // one with an A, and one more empty. Only the A is saved, and as number 0001, so blank sheets
  // use up no numbers.
  Send("\f\r\n\f\x1b@ \fA\f\f");
  printer.EndJob();
  EXPECT_TRUE(Saved("LPT1-0001.pdf"));
  EXPECT_FALSE(Saved("LPT1-0002.pdf"));
}

// Paper feeds in the driver's codes could otherwise eject sheets by the thousand for one F3.
TEST_F(VirtualPrinterTest, APrintoutThatGoesOnEjectingSheetsIsStoppedWithTheReason) {
  // Two printouts of ten sheets make twenty files without an error, which shows that EndJob starts
  // the count of sheets afresh.
  for (int printout = 0; printout < 2; ++printout) {
    for (int sheet = 0; sheet < 10; ++sheet) Send("A\f");
    printer.EndJob();
  }
  EXPECT_TRUE(Saved("LPT1-0020.pdf"));
  // Ten blank sheets are still allowed, but they count although none is saved: the form feed after
  // them is the eleventh and throws.
  Send(std::string(10, '\f'));
  try {
    Send("\f");
    FAIL() << "the eleventh sheet of one printout came out";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, 160);
    EXPECT_EQ(error.reason,
              "LPT1: the printout ejected more than 10 sheets, where a month takes one: stopped "
              "(do the printer driver file's codes feed paper?)");
  }
  EXPECT_FALSE(Saved("LPT1-0021.pdf"));
}

TEST_F(VirtualPrinterTest, ASheetThatCannotBeSavedIsADeviceFault) {
  PdfSheetFiles missingDirectory{{machine.Directory() / "missing", "LPT1", false}, module, {}};
  VirtualPrinter nowhere{machine.printer, missingDirectory};
  try {
    nowhere.WriteDevice(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("x\f"), 2));
    FAIL() << "the sheet went nowhere in silence";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, 160);
    EXPECT_TRUE(error.reason.starts_with("LPT1: cannot create ")) << error.reason;
    EXPECT_TRUE(error.reason.ends_with("missing/LPT1-0001.pdf: No such file or directory"))
        << error.reason;
  }
}

TEST_F(VirtualPrinterTest, WithoutThePdfModuleThePrintoutStillReachesThePortAndSaysWhy) {
  PdfSheetFiles missing{
      {machine.Directory(), "LPT1", false}, machine.Directory() / "no-such.so", {}};
  VirtualPrinter withoutPdf{machine.printer, missing};
  // The second printout shows that the failure to load the module does not stop later ones: both
  // times the two bytes reach the port.
  for (int printout = 0; printout < 2; ++printout) {
    withoutPdf.WriteDevice(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("x\f"), 2));
    withoutPdf.EndJob();
  }
  EXPECT_EQ(machine.printer.allBytes, "x\fx\f");
  EXPECT_FALSE(Saved("LPT1-0001.pdf"));
  EXPECT_NE(missing.WhyNoPdf().find("no-such.so"), std::string::npos) << missing.WhyNoPdf();
  // The reason belongs to the object that failed; the fixture's own sheets, given the real module,
  // have none to tell.
  EXPECT_TRUE(sheets.WhyNoPdf().empty()) << sheets.WhyNoPdf();
}

}  // namespace
}  // namespace temporia::testing
