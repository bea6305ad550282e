// Printer readiness and the abort prompt: waiting until the printer on LPT1 says it is ready
// (with the not-responding dialog while it is not), and asking whether a running printout is to
// end when the user presses a key.
#pragma once

#include "console/primitives.h"
#include "program/program.h"

namespace temporia {

// The panel of a running printout.
inline constexpr PanelLines PrintingPanel = {"Printing in Progress", "Press Any Key to Stop", "",
                                             "", ""};

// True when the printer reported ready or the user chose to ignore the error (I); false when the
// user pressed ESC in the not-responding dialog. With initialise the port is initialised first.
bool WaitForPrinter(Program& program, bool initialise);
// Waits again after every ESC, until the printer is ready or the user ignores the error.
void WaitUntilPrinterReady(Program& program);
// Called with a key waiting while a page prints: true when the printout is to end (Y), in which
// case the page has been ejected and the port initialised.
bool AskAbortPrinting(Program& program);
// The abort check between output steps: a waiting key sets aborted to the user's answer.
void PollAbort(Program& program, bool& aborted);

}  // namespace temporia
