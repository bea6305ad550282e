/*
 * Runs the printer wait and the abort question on a fake machine whose printer statuses and keys
 * are scripted before the call. The answer is then compared with what the run left behind: bytes
 * sent, bells, clock and screen text. Tests that loop over cases build a new FakeMachine and
 * Program each time, because bytes, bells and time add up on one machine. An empty keyboard at the
 * end shows that the scripted keys were all read.
 */
#include "printing/printer_readiness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help_files.h"
#include "platform/keys.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

class PrinterReadinessTest : public ProgramTest {
 protected:
  // Reads as many cells as Padded fills, so the tail of a longer text drawn earlier shows up as a
  // mismatch.
  std::string PanelLine(int row) { return Text(3, row, 30); }
  static std::string Padded(std::string text) {
    text.resize(30, ' ');
    return text;
  }
};

TEST_F(PrinterReadinessTest, AReadyPrinterGetsOneCarriageReturnThroughThePort) {
  for (const bool initialise : {false, true}) {
    FakeMachine fresh;
    Program p(fresh.platform);
    EXPECT_TRUE(WaitForPrinter(p, initialise));
    EXPECT_EQ(fresh.printer.portBytes, "\r");
    EXPECT_EQ(fresh.printer.deviceBytes, "");
    EXPECT_EQ(fresh.printer.initialisations, initialise ? 1 : 0);
    // Initialising accounts for 250 ms on top of the 250 ms of a plain wait.
    EXPECT_EQ(fresh.clock.NowMs(), initialise ? 500 : 250);
    EXPECT_EQ(fresh.screen.bells, 0);
    EXPECT_EQ(TextAt(fresh.screen.Page(), 3, 22, 30), Padded("Waiting for Printer Ready..."));
    EXPECT_EQ(TextAt(fresh.screen.Page(), 3, 20, 30), Padded(""));
  }
}

TEST_F(PrinterReadinessTest, TheNotRespondingDialogUntilReadyIgnoredOrGivenUp) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> statuses;
    std::vector<std::uint8_t> keys;  // an extended key as 0 and its scan code
    bool ready;
    // Counted by the carriage returns at the port, one for each check. With {208} and RETURN the
    // first check fails, the key starts a second, and the used-up status list then reads as ready,
    // which gives 2.
    int passes;
  };
  const Case cases[] = {
      {"208 is not ready; RETURN once it is", {208}, {KeyEnter}, true, 2},
      {"off line, then ignored", {0x18}, {'I'}, true, 1},
      {"ignored with a small i", {0x10}, {'i'}, true, 1},
      {"ESC gives up", {208}, {KeyEsc}, false, 1},
      {"any other key checks again", {208, 208}, {'x', KeyEsc}, false, 2},
      {"F1 shows help, then checks again", {208, 208}, {0, ScanF1, ' ', 'I'}, true, 2},
      {"a scan code counts as its character", {208}, {0, 73}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine fresh;
    Program p(fresh.platform);
    fresh.printer.statuses.assign(c.statuses.begin(), c.statuses.end());
    // Built from a range because some scripts hold a 0 byte, at which a C string would end.
    fresh.keyboard.Type(std::string(c.keys.begin(), c.keys.end()));
    EXPECT_EQ(WaitForPrinter(p, false), c.ready);
    EXPECT_EQ(fresh.printer.portBytes, std::string(static_cast<std::size_t>(c.passes), '\r'));
    EXPECT_TRUE(fresh.keyboard.Empty());
  }
}

TEST_F(PrinterReadinessTest, TheDialogRingsAndExplains) {
  machine.printer.statuses = {208};
  machine.keyboard.Type("\x1b");
  EXPECT_FALSE(WaitForPrinter(program, false));
  EXPECT_EQ(machine.screen.bells, 1);
  EXPECT_EQ(PanelLine(20), Padded("The Printer Is Not Responding."));
  EXPECT_EQ(PanelLine(21), Padded("Press RETURN When It Is Ready"));
  EXPECT_EQ(PanelLine(22), Padded("or Press ESC to Abort Printing"));
  EXPECT_EQ(PanelLine(23), Padded("F1 For Help,I to Ignore Error"));
  EXPECT_EQ(Attribute(3, 20), Colours(15, 4));
}

TEST_F(PrinterReadinessTest, F1InTheDialogShowsThePrinterErrorTopic) {
  // The wanted topic stands second, so simply showing the first one would fail the test.
  WriteHelpFile("Printer\r\nnot this one\r\n*\r\nPRN Error\r\nIs it switched on?\r\n*\r\n");
  machine.printer.statuses = {208};
  machine.keyboard.Press(ScanF1);
  EXPECT_THROW(WaitForPrinter(program, false), ScriptRanDry);  // help waits for its key
  EXPECT_EQ(Text(4, 2, 23), "   Help File: PRN Error");
  EXPECT_EQ(Text(4, 3, 18), "Is it switched on?");
}

TEST_F(PrinterReadinessTest, AbortAnswers) {
  struct Case {
    const char* what;
    // The first byte only stops the printing and the second answers. An extended key supplies
    // both: its 0 stops, its scan code answers.
    std::vector<std::uint8_t> keys;
    bool aborted;
  };
  const Case cases[] = {
      {"Y", {'x', 'Y'}, true},
      {"y", {'x', 'y'}, true},
      {"N", {'x', 'N'}, false},
      {"the scan code of an extended key answers at once", {0, ScanF4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine fresh;
    Program p(fresh.platform);
    fresh.keyboard.TypeAhead(std::string(c.keys.begin(), c.keys.end()));
    bool aborted = false;
    PollAbort(p, aborted);
    EXPECT_EQ(aborted, c.aborted);
    EXPECT_TRUE(fresh.keyboard.Empty());
    const auto& page = fresh.screen.Page();
    if (c.aborted) {
      EXPECT_EQ(fresh.printer.deviceBytes, "\f");
      // Shows the order across both routes: the form feed goes to the device before the next
      // printer wait sends its carriage return.
      EXPECT_EQ(fresh.printer.allBytes, "\f\r");
      EXPECT_EQ(fresh.printer.initialisations, 1);
      EXPECT_EQ(fresh.screen.bells, 1);
      EXPECT_GE(fresh.clock.NowMs(), 3500);
      EXPECT_EQ(TextAt(page, 3, 22, 28), "Waiting for Printer Ready...");
    } else {
      EXPECT_EQ(fresh.printer.allBytes, "");
      EXPECT_EQ(TextAt(page, 3, 20, 21), "Printing in Progress ");
      EXPECT_EQ(TextAt(page, 3, 21, 21), "Press Any Key to Stop");
    }
  }
}

TEST_F(PrinterReadinessTest, AfterYThePrintoutEndsEvenWhenTheNextWaitIsGivenUp) {
  machine.keyboard.TypeAhead("xY");
  machine.printer.statuses = {208};
  machine.keyboard.Type("\x1b");
  EXPECT_TRUE(AskAbortPrinting(program));
  EXPECT_EQ(machine.printer.deviceBytes, "\f");
  // One bell comes from the abort, the other from the dialog for status 208. ESC makes that wait
  // fail, yet the abort still stands.
  EXPECT_EQ(machine.screen.bells, 2);
  EXPECT_TRUE(machine.keyboard.Empty());
}

}  // namespace
}  // namespace temporia::testing
