// TEMPORIA: start-up, the calendar until ESC, and the report of a runtime error after the
// terminal has been given back.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/host_files.h"
#include "platform/linux/installed_files.h"
#include "platform/linux/lpt1_printer.h"
#include "platform/linux/make_speaker.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/terminal.h"
#include "platform/linux/virtual_printer.h"
#include "platform/runtime_error.h"
#include "shell/command_line.h"
#include "shell/shell.h"

namespace {

constexpr int SignalExitBase = 128;

int RunProgram(temporia::Terminal& terminal, temporia::Speaker& speaker) {
  using namespace temporia;
  SystemClock clock(terminal);
  const char* lpt1 = std::getenv("TEMPORIA_LPT1");
  Lpt1Printer port(lpt1 != nullptr ? lpt1 : "", [&terminal] { terminal.NoteActivity(); });
  // Unless the user named a destination, every printout is also saved as PDF pages.
  VirtualPrinter virtualPrinter(port, {".", "LPT1", false});
  PrinterPort& printer = lpt1 != nullptr ? static_cast<PrinterPort&>(port) : virtualPrinter;
  LinuxHostFiles files;
  Platform platform{terminal, terminal, speaker, clock, printer, files};
  Program program(platform);
  program.InstalledHelpFile = InstalledDataFile("HELP.TPR");
  if (StartUp(program)) {
    RunCalendarLoop(program);
    ExitProgram(program);
  }
  terminal.Close();
  for (const std::string& message : program.ExitMessages)
    std::fprintf(stderr, "%s\n", message.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit then fails as a full disk does, and the program ends the way
  // it ends for one, with the terminal given back; by default the signal would kill it raw.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const temporia::CommandLineAnswer answer = temporia::AnswerCommandLine(arguments);
  if (!answer.runCalendar) {
    std::fputs(answer.output.c_str(), stdout);
    std::fputs(answer.error.c_str(), stderr);
    // A usage text that could not be written (a full disk behind stdout) is no success.
    return std::fflush(stdout) == 0 ? answer.exitCode : 1;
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
      if (!error.Reason.empty()) std::fprintf(stderr, "%s\n", error.Reason.c_str());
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
