#include "printing/printer_readiness.h"

#include <cctype>
#include <cstdint>

#include "console/primitives.h"
#include "help/help_viewer.h"
#include "platform/keys.h"

namespace temporia {

namespace {

constexpr unsigned SettleMs = 250;
constexpr unsigned EjectMs = 3000;
constexpr std::uint8_t CarriageReturn = 13;
constexpr std::uint8_t FormFeed = 12;

constexpr PanelLines WaitingPanel = {"", "", "Waiting for Printer Ready...", "", ""};
constexpr PanelLines NotRespondingPanel = {
    "The Printer Is Not Responding.", "Press RETURN When It Is Ready",
    "or Press ESC to Abort Printing", "F1 For Help,I to Ignore Error", ""};
constexpr PanelLines AbortPanel = {"Abort Printing ? Y/N", "", "", "", ""};
// The bell of the first line rings and shows nothing.
constexpr PanelLines EjectingPanel = {"\a", "Ejecting Aborted Print ...", "", "", ""};

void ShowPanel(Program& program, const PanelLines& lines) {
  ShowMessagePanel(program.console, lines, program.configuration.PanelFg,
                   program.configuration.PanelBg);
}

// One pass of the readiness check: a carriage return to the printer, a moment for it to answer,
// then its status.
bool PrinterAnswersReady(Program& program) {
  PrinterPort& printer = program.platform.printer;
  ShowPanel(program, WaitingPanel);
  printer.PrintCharacter(CarriageReturn);
  program.console.Delay(SettleMs);
  return printer.Status() == PrinterReady;
}

// An extended key answers with its scan code, which is then taken like a typed character: PgUp,
// scan code 73, is an I.
std::uint8_t ReadDialogKey(Program& program) {
  Console& console = program.console;
  const WholeKey key = console.ReadWholeKey();
  if (key.extended && key.code == ScanF1)
    ShowHelp(program, PrnErrorTopic, program.configuration.HelpFg, program.configuration.HelpBg);
  return key.code;
}

void EjectAbortedPage(Program& program) {
  program.platform.printer.WriteDevice({&FormFeed, 1});
  ShowPanel(program, EjectingPanel);
  program.console.Delay(EjectMs);
  WaitForPrinter(program, true);
}

}  // namespace

bool WaitForPrinter(Program& program, bool initialise) {
  if (initialise) {
    program.platform.printer.Initialise();
    program.console.Delay(SettleMs);
  }
  for (;;) {
    if (PrinterAnswersReady(program)) return true;
    program.console.Write('\a');
    ShowPanel(program, NotRespondingPanel);
    const std::uint8_t key = ReadDialogKey(program);
    if (std::toupper(key) == 'I') return true;
    if (key == KeyEsc) return false;
  }
}

void WaitUntilPrinterReady(Program& program) {
  while (!WaitForPrinter(program, false)) {
  }
}

bool AskAbortPrinting(Program& program) {
  Console& console = program.console;
  console.ReadKey();
  ShowPanel(program, AbortPanel);
  const std::uint8_t answer = console.ReadKey();
  if (answer == 'Y' || answer == 'y') {
    EjectAbortedPage(program);
    return true;
  }
  ShowPanel(program, PrintingPanel);
  return false;
}

void PollAbort(Program& program, bool& aborted) {
  if (program.console.KeyPressed()) aborted = AskAbortPrinting(program);
}

}  // namespace temporia
