// TEMPORIA: start-up, the calendar until ESC, and the report of a runtime error after the
// terminal has been given back.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "platform/linux/host_files.h"
#include "platform/linux/lpt1_printer.h"
#include "platform/linux/make_speaker.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/terminal.h"
#include "platform/runtime_error.h"
#include "shell/shell.h"

namespace {

constexpr int SignalExitBase = 128;

int RunProgram(temporia::Terminal& terminal, temporia::Speaker& speaker) {
  using namespace temporia;
  SystemClock clock(terminal);
  const char* lpt1 = std::getenv("TEMPORIA_LPT1");
  Lpt1Printer printer(lpt1 != nullptr ? lpt1 : "", [&terminal] { terminal.NoteActivity(); });
  LinuxHostFiles files;
  Platform platform{terminal, terminal, speaker, clock, printer, files};
  Program program(platform);
  if (StartUp(program)) {
    RunCalendarLoop(program);
    ExitProgram(program);
  }
  terminal.Close();
  return 0;
}

}  // namespace

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs("temporia takes no arguments\n", stderr);
    return 2;
  }
  try {
    // Before the terminal is taken, so that a word about a bad setting stays readable.
    const auto speaker = temporia::MakeSpeaker(std::getenv("TEMPORIA_SPEAKER"), std::cerr);
    temporia::Terminal terminal;
    try {
      return RunProgram(terminal, *speaker);
    } catch (const temporia::RuntimeError& error) {
      terminal.Close();
      std::fprintf(stderr, "Runtime error %d\n", error.Code);
      return error.Code;
    } catch (const temporia::TerminationRequest& request) {
      terminal.Close();
      return SignalExitBase + request.Signal;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "temporia: %s\n", error.what());
    return 1;
  }
}
