// TEMPORIA: start-up, the calendar until ESC, and the report of a runtime error after the
// terminal has been given back.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/host_files.h"
#include "platform/linux/installed_files.h"
#include "platform/linux/lpt1_printer.h"
#include "platform/linux/make_speaker.h"
#include "platform/linux/module.h"
#include "platform/linux/module_entries.h"
#include "platform/linux/shown_before_blocking.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/terminal.h"
#include "platform/linux/virtual_printer.h"
#include "platform/runtime_error.h"
#include "shell/command_line.h"
#include "shell/shell.h"

namespace {

constexpr int SignalExitBase = 128;

int RunProgram(temporia::Terminal& terminal, temporia::Speaker& speaker, temporia::Module& pdf) {
  using namespace temporia;
  SystemClock clock(terminal);
  LinuxHostFiles hostFiles;
  const std::string installedHelpFile = InstalledDataFile("HELP.TPR");
  // The files the program has opened, and the help files it opens only on F1.
  const auto ownFile = [&](const FileIdentity& destination) -> std::optional<std::string> {
    if (std::optional<std::string> opened = hostFiles.OpenedAs(destination)) return opened;
    for (const std::string& help : {std::string("HELP.TPR"), installedHelpFile})
      if (!help.empty() && hostFiles.IdentityOf(help) == destination) return help;
    return std::nullopt;
  };
  const char* setting = std::getenv("TEMPORIA_LPT1");
  const std::string_view lpt1 = setting != nullptr ? setting : "";
  Lpt1Printer port(
      lpt1, [&terminal] { terminal.NoteActivity(); }, ownFile);
  // Unless the user named a destination, every printout is also saved as PDF pages.
  VirtualPrinter virtualPrinter(port, {".", "LPT1", false}, pdf);
  PrinterPort& destination = !lpt1.empty() ? static_cast<PrinterPort&>(port) : virtualPrinter;
  const auto show = [&terminal] { terminal.Show(); };
  ShownBeforePrinting printer(destination, show);
  ShownBeforeWriting files(hostFiles, show);
  Platform platform{terminal, terminal, speaker, clock, printer, files};
  Program program(platform);
  program.installedHelpFile = installedHelpFile;
  if (StartUp(program)) {
    RunCalendarLoop(program);
    ExitProgram(program);
  }
  terminal.Close();
  for (const std::string& message : program.exitMessages)
    std::fprintf(stderr, "%s\n", message.c_str());
  return 0;
}

// Once, where the user can read it: printing went on without the PDF pages.
void ReportMissingPdf(const temporia::Module& pdf) {
  if (pdf.Failure().empty()) return;
  std::fprintf(stderr,
               "temporia: the printout is in LPT1.PRN, but no PDF of it could be made: %s\n",
               pdf.Failure().c_str());
}

int RunToTheEnd(temporia::Speaker& speaker, temporia::Module& pdf) {
  temporia::Terminal terminal;
  try {
    return RunProgram(terminal, speaker, pdf);
  } catch (const temporia::RuntimeError& error) {
    terminal.Close();
    std::fprintf(stderr, "Runtime error %d\n", error.code);
    if (!error.reason.empty()) std::fprintf(stderr, "%s\n", error.reason.c_str());
    return error.code;
  } catch (const temporia::TerminationRequest& request) {
    terminal.Close();
    return SignalExitBase + request.signal;
  }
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
    temporia::Module pdf(temporia::ModuleFile(temporia::PdfModuleFile));
    const int exitCode = RunToTheEnd(*speaker, pdf);
    ReportMissingPdf(pdf);
    return exitCode;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "temporia: %s\n", error.what());
    return 1;
  }
}
