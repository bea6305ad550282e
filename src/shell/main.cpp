// TEMPORIA: start-up in the calendar's directory, the calendar until ESC, and the report of a
// runtime error and of the sheets printed after the terminal has been given back.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/config_file.h"
#include "files/printer_driver_file.h"
#include "platform/dos_errors.h"
#include "platform/linux/host/home_directory.h"
#include "platform/linux/host/host_files.h"
#include "platform/linux/host/installed_files.h"
#include "platform/linux/host/own_file_names.h"
#include "platform/linux/printers/lpt1_printer.h"
#include "platform/linux/printers/printouts.h"
#include "platform/linux/printers/shown_before_blocking.h"
#include "platform/linux/printers/virtual_printer.h"
#include "platform/linux/speakers/make_speaker.h"
#include "platform/linux/terminal/system_clock.h"
#include "platform/linux/terminal/terminal.h"
#include "platform/result.h"
#include "platform/runtime_error.h"
#include "shell/command_line.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

constexpr int SignalExitBase = 128;
// A calendar directory or a terminal that cannot be used.
constexpr int StartFailure = 1;

const char* Environment(const char* name) {
  return std::getenv(name);
}

// The calendar's directory becomes the current one, so that the note file, LPT1.PRN and the
// sheets land there. A failure's reason is the line that says why it cannot be used.
temporia::Result<> EnterCalendarDirectory() {
  using namespace temporia;
  const Result<CalendarDirectory> place = FindCalendarDirectory(fs::current_path(), Environment);
  if (!place) return place.Error();
  if (place->isHome) {
    const std::array<SeedFile, 2> seeds = {
        {{"CONFIG.TPR", GenericConfigFile()}, {GenericDriverFileName, GenericDriverFile()}}};
    if (Result<> prepared = PrepareHomeDirectory(*place, seeds); !prepared) return prepared;
  }
  if (::chdir(place->path.c_str()) < 0)
    return Failure{DosErrorOf(errno), place->path.string() + ": " + std::strerror(errno)};
  return Done{};
}

// For --help: where the calendar started in this directory would keep its files.
std::string WhereLine() {
  std::error_code unknown;  // a directory removed under us has no CONFIG.TPR
  const temporia::Result<temporia::CalendarDirectory> place =
      temporia::FindCalendarDirectory(fs::current_path(unknown), Environment);
  if (!place) return "Started here it could not run: " + place.Error().reason + ".";
  if (!place->isHome) return "Started here it works in this directory: " + place->path.string();
  return "Started here it works in its home: " + place->path.string();
}

// Once, where the user can read it: the sheets saved, and why printing went less far than asked.
void ReportPrinting(const temporia::Printouts& printing) {
  for (const fs::path& sheet : printing.sheets)
    std::fprintf(stderr, "temporia: printed %s\n", sheet.c_str());
  if (!printing.pdfFiles.WhyNoPdf().empty())
    std::fprintf(stderr,
                 "temporia: the printout is in LPT1.PRN, but no PDF of it could be made: %s\n",
                 printing.pdfFiles.WhyNoPdf().c_str());
  for (const std::string& note : printing.queue.Notes())
    std::fprintf(stderr, "temporia: %s\n", note.c_str());
}

struct OwnFile {
  std::string dosPath;
  bool withSideFiles = false;  // the note file's journal, kept months, sync state, ...
};

// The files the program takes as its own by their names, once start-up has read them.
std::vector<OwnFile> OwnFiles(const temporia::Program& program) {
  std::vector<OwnFile> own = {
      {"CONFIG.TPR"}, {"HELP.TPR"}, {program.configuration.DriverFileName.Str()}};
  if (!program.NoteFile.Path().empty()) own.push_back({program.NoteFile.Path(), true});
  return own;
}

// The own file, or the note file's side file, that path is or would be made as.
std::optional<std::string> OwnFileNamed(const temporia::Program& program,
                                        const temporia::LinuxHostFiles& files,
                                        const std::string& path) {
  using temporia::OwnName;
  for (const OwnFile& own : OwnFiles(program)) {
    const std::optional<std::string> host = files.HostPathOf(own.dosPath);
    if (!host) continue;
    switch (temporia::NamesOwnFile(path, *host, own.withSideFiles)) {
      case OwnName::File:
        return own.dosPath;
      case OwnName::SideFile:
        return "a side file of " + own.dosPath;
      case OwnName::None:
        break;
    }
  }
  return std::nullopt;
}

int RunProgram(temporia::Terminal& terminal, temporia::Speaker& speaker,
               temporia::Printouts& printing) {
  using namespace temporia;
  SystemClock clock(terminal);
  LinuxHostFiles hostFiles;
  const std::string installedHelpFile = InstalledDataFile("HELP.TPR");
  const Program* running = nullptr;  // the program once it is made, for the names it read
  // The files the program has opened, the help files it opens only on F1, and every name it
  // would take for one of its files.
  const auto ownFile =
      [&](const std::string& path,
          const std::optional<FileIdentity>& identity) -> std::optional<std::string> {
    if (identity) {
      if (std::optional<std::string> opened = hostFiles.OpenedAs(*identity)) return opened;
      for (const std::string& help : {std::string("HELP.TPR"), installedHelpFile})
        if (!help.empty() && hostFiles.IdentityOf(help) == identity) return help;
    }
    return running != nullptr ? OwnFileNamed(*running, hostFiles, path) : std::nullopt;
  };
  Lpt1Printer port(
      printing.Lpt1Destination(), [&terminal] { terminal.NoteActivity(); }, ownFile);
  VirtualPrinter virtualPrinter(port, printing.Sheets());
  PrinterPort& destination = printing.Virtual() ? static_cast<PrinterPort&>(virtualPrinter) : port;
  const auto show = [&terminal] { terminal.Show(); };
  ShownBeforePrinting printer(destination, show);
  ShownBeforeWriting files(hostFiles, show);
  Platform platform{terminal, terminal, speaker, clock, printer, files};
  Program program(platform);
  running = &program;
  program.installedHelpFile = installedHelpFile;
  // What the program put right on the way (a journal finished, a file moved out of its way) is
  // said however the program ends, before the runtime error or signal that ends it.
  const auto sayExitMessages = [&] {
    terminal.Close();
    for (const std::string& message : program.exitMessages)
      std::fprintf(stderr, "%s\n", message.c_str());
  };
  try {
    if (StartUp(program)) {
      RunCalendarLoop(program);
      ExitProgram(program);
    }
  } catch (...) {
    sayExitMessages();
    throw;
  }
  sayExitMessages();
  // A printout given up at the dialog; a printer that ends the program says why itself.
  if (const std::string why = port.Unreachable(); !why.empty())
    std::fprintf(stderr, "temporia: the printer was not responding: %s\n", why.c_str());
  return 0;
}

// The exit code; a terminal that cannot be taken over fails before anything is shown.
temporia::Result<int> RunToTheEnd(temporia::Speaker& speaker, temporia::Printouts& printing) {
  temporia::Result<std::unique_ptr<temporia::Terminal>> opened = temporia::Terminal::TakeOver();
  if (!opened) return opened.Error();
  temporia::Terminal& terminal = **opened;
  try {
    return RunProgram(terminal, speaker, printing);
  } catch (const temporia::RuntimeError& error) {
    terminal.Close();
    std::fprintf(stderr, "Runtime error %d\n", error.code);
    if (!error.reason.empty()) std::fprintf(stderr, "%s\n", error.reason.c_str());
    return error.code;
  } catch (const temporia::TerminationRequest& request) {
    terminal.Close();
    return SignalExitBase + request.signal;
  } catch (const std::bad_alloc&) {
    // Every file is read a block or a record at a time, so no file the program was given gets
    // here; the report is the program's own for dynamic memory exhausted.
    terminal.Close();
    std::fprintf(stderr, "Runtime error %d\nnot enough memory\n", temporia::OutOfMemory);
    return temporia::OutOfMemory;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit then fails as a full disk does, and the program ends the way
  // it ends for one, with the terminal given back; by default the signal would kill it raw.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  // The calendar itself, started without arguments, needs no usage text: the directories are
  // looked at once, by the start-up.
  const temporia::CommandLineAnswer answer =
      temporia::AnswerCommandLine(arguments, arguments.empty() ? std::string() : WhereLine());
  if (!answer.runCalendar) {
    std::fputs(answer.output.c_str(), stdout);
    std::fputs(answer.error.c_str(), stderr);
    // A usage text that could not be written (a full disk behind stdout) is no success.
    return std::fflush(stdout) == 0 ? answer.exitCode : 1;
  }
  try {
    // Before the terminal is taken, so that a word about a bad setting stays readable.
    if (const temporia::Result<> entered = EnterCalendarDirectory(); !entered) {
      std::fprintf(stderr, "temporia: %s\n", entered.Error().reason.c_str());
      return StartFailure;
    }
    const auto speaker = temporia::MakeSpeaker(std::getenv("TEMPORIA_SPEAKER"), std::cerr);
    temporia::Printouts printing(std::getenv("TEMPORIA_LPT1"));
    const temporia::Result<int> exitCode = RunToTheEnd(*speaker, printing);
    if (!exitCode) {
      std::fprintf(stderr, "temporia: %s\n", exitCode.Error().reason.c_str());
      return StartFailure;
    }
    ReportPrinting(printing);
    return *exitCode;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "temporia: %s\n", error.what());
    return 1;
  }
}
