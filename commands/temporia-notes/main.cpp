// temporia-notes: the note file of TEMPORIA listed, exported as iCalendar, and filled from
// iCalendar files, so that the notes can go to and come from other calendars.
#include <time.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "files/note_file.h"
#include "interchange/calendar_note_file.h"
#include "interchange/icalendar_reader.h"
#include "interchange/icalendar_writer.h"
#include "interchange/note_file_identity.h"
#include "interchange/note_import.h"
#include "interchange/note_listing.h"
#include "interchange/note_sync.h"
#include "interchange/stored_notes.h"
#include "platform/dos_errors.h"
#include "platform/linux/host_files.h"
#include "platform/runtime_error.h"

namespace {

using namespace temporia;
namespace chrono = std::chrono;

constexpr int Success = 0, Failure = 1, UsageError = 2;

constexpr std::string_view Synopsis =
    R"(Usage: temporia-notes list [--json] [NOTEFILE]
       temporia-notes ics [NOTEFILE] > FILE.ics
       temporia-notes import FILE.ics [NOTEFILE]
       temporia-notes sync DIR [NOTEFILE]
       temporia-notes --help | --version
)";

constexpr std::string_view Usage =
    R"(
The notes of TEMPORIA's note file: NOTEFILE names it; without it, the one the
calendar started in the current directory uses (NOTEFILE.TPR in the data
directory of CONFIG.TPR there, or of the calendar's home when there is none),
named on standard error.
  list     every day that has a title or a note, in date order, as plain text;
           with --json as a JSON array of {"date", "title", "notes"}
  ics      an iCalendar file on standard output, one all-day event per day with
           the title as its summary and the note lines as its description; each
           event's UID comes from its date and the note file's identity (kept in
           NOTEFILE.TPR.id beside it, made by the first export), so importing a
           later export updates the events instead of adding them twice
  import   the events of FILE.ics (- for standard input) into the days they fall
           on: the summary into an empty title, the time and the rest into empty
           note lines. Nothing in the note file is overwritten; what finds no room
           is listed on standard error. The note file must not be open in TEMPORIA.
  sync     the note file and the vdir DIR (a directory of .ics files, kept in
           step with a CalDAV server by vdirsyncer) made to agree, both ways:
           each day with a title or a note is one event in DIR, and what changed
           on one side since the last sync goes to the other. A day changed on
           both sides keeps the note file's text; the other version is kept in
           NOTEFILE.conflicts and named on standard error. Events from elsewhere
           are imported once, as by import. The state of the last sync is kept
           in NOTEFILE.sync. The note file must not be open in TEMPORIA.

Where the note file holds a month twice, TEMPORIA shows and saves only the first
record, and so does this command; it says so on standard error.

Exit status: 0 done; 1 a file could not be read or written, or an import left
something out, or the note file is open in TEMPORIA; 2 a command line it does
not understand.
See temporia-notes(1).
)";

struct Arguments {
  std::string command;
  bool json = false;
  std::vector<std::string> files;
};

int Refuse(std::string_view message) {
  std::cerr << "temporia-notes: " << message << '\n'
            << Synopsis << "Try 'temporia-notes --help' for more information.\n";
  return UsageError;
}

int Fail(std::string_view message) {
  std::cerr << "temporia-notes: " << message << '\n';
  return Failure;
}

void Warn(std::string_view file, const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings)
    std::cerr << "temporia-notes: " << file << ": " << warning << '\n';
}

// The local time of the user, as the clock of the calendar shows it, for a moment in UTC.
chrono::sys_seconds LocalTimeOf(chrono::sys_seconds utc) {
  const time_t moment = utc.time_since_epoch().count();
  struct tm local {};
  if (::localtime_r(&moment, &local) == nullptr) return utc;
  return utc + chrono::seconds(local.tm_gmtoff);
}

// The names given here are the host's own: no drive letters stand for directories.
LinuxHostFiles HostOwnFiles() {
  return LinuxHostFiles{DriveDirectories{}};
}

// The note file named on the command line, else the one the calendar started here would use,
// named on standard error. Empty when there is none, the reason said.
std::string ChosenNoteFile(const std::vector<std::string>& files, std::size_t index) {
  if (files.size() > index) return files[index];
  const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
  CalendarNoteFile found;
  try {
    found = FindCalendarNoteFile(std::filesystem::current_path(), environment);
  } catch (const RuntimeError& error) {
    found.problem = "the calendar's CONFIG.TPR: " + DosErrorText(error.Code);
  }
  if (!found.problem.empty()) {
    Fail(found.problem);
    return {};
  }
  std::cerr << "temporia-notes: using " << found.path.string() << '\n';
  return found.path.string();
}

// The whole file, or standard input for "-"; false when it cannot be read to its end.
bool ReadWholeFile(const std::string& path, std::string& text) {
  const bool standardInput = path == "-";
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  const bool complete = std::ferror(file) == 0;
  if (!standardInput) std::fclose(file);
  return complete;
}

int CannotOpen(const std::string& path, const NoteFileOpening& opening) {
  return Fail(path + ": " + DosErrorText(opening.error) +
              (opening.reason.empty() ? "" : " (" + opening.reason + ")"));
}

int WriteOutput(const std::string& text) {
  std::cout << text << std::flush;
  return std::cout ? Success : Fail("cannot write standard output");
}

int Export(const Arguments& arguments) {
  const std::string path = ChosenNoteFile(arguments.files, 0);
  if (path.empty()) return Failure;
  LinuxHostFiles files = HostOwnFiles();
  NoteFileStore store;
  const NoteFileOpening opening = store.OpenToRead(files, path);
  if (opening.outcome == NoteFileOpened::Unusable) return CannotOpen(path, opening);
  Warn(path, opening.repairs);
  const NoteFileScan scan = ScanNoteFile(store);
  Warn(path, scan.warnings);
  const std::vector<NoteDay> days = DaysWithNotes(scan);
  std::ostringstream out;
  if (arguments.command == "ics") {
    const NoteFileIdentity identity = IdentityOfNoteFile(path);
    std::vector<std::string> warnings;
    if (!identity.warning.empty()) warnings.push_back(identity.warning);
    WriteICalendar(out, days, chrono::floor<chrono::seconds>(chrono::system_clock::now()),
                   identity.id, warnings);
    Warn(path, warnings);
  } else if (arguments.json) {
    WriteJsonList(out, days);
  } else {
    WriteTextList(out, days);
  }
  return WriteOutput(out.str());
}

std::string Count(int n, std::string_view thing) {
  return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

int ReportImport(const std::string& calendarPath, const std::string& path,
                 const ImportReport& report) {
  Warn(path, report.fileWarnings);
  if (!report.refusal.empty()) return Fail(path + ": " + report.refusal);
  Warn(calendarPath, report.eventWarnings);
  for (const std::string& line : report.leftOut) std::cerr << "temporia-notes: " << line << '\n';
  std::cout << "temporia-notes: " << path << ": " << Count(report.eventsPlaced, "event")
            << " imported, " << report.eventsPresent << " already there; "
            << Count(report.recordsWritten, "month record") << " written\n";
  return report.leftOut.empty() ? Success : Failure;
}

// The note file opened for writing, and so locked; the exit status when it cannot be, said on
// standard error with what is left undone.
std::optional<int> OpenToWrite(NoteFileStore& store, LinuxHostFiles& files, const std::string& path,
                               std::string_view undone) {
  const NoteFileOpening opening = store.Open(files, path);
  if (opening.outcome == NoteFileOpened::Unusable) return CannotOpen(path, opening);
  if (opening.outcome == NoteFileOpened::InUse)
    return Fail(path + " is open in TEMPORIA; leave the calendar first. Nothing is " +
                std::string(undone));
  Warn(path, opening.repairs);
  return std::nullopt;
}

int ImportCalendar(const Arguments& arguments) {
  if (arguments.files.empty()) return Refuse("import needs the iCalendar file to read");
  const std::string& calendarPath = arguments.files[0];
  std::string text;
  if (!ReadWholeFile(calendarPath, text)) return Fail("cannot read " + calendarPath);
  const std::optional<CalendarFile> calendar = ReadICalendar(text, LocalTimeOf);
  if (!calendar) return Fail(calendarPath + " is not an iCalendar file; nothing is imported");
  Warn(calendarPath, calendar->problems);
  const std::string path = ChosenNoteFile(arguments.files, 1);
  if (path.empty()) return Failure;
  LinuxHostFiles files = HostOwnFiles();
  NoteFileStore store;
  if (const std::optional<int> failure = OpenToWrite(store, files, path, "imported"))
    return *failure;
  return ReportImport(calendarPath, path, ImportEvents(store, calendar->events));
}

std::string SyncSummary(const std::string& directory, const SyncReport& report) {
  return "temporia-notes: " + directory + ": " + Count(report.itemsWritten, "item") + " written, " +
         std::to_string(report.itemsRemoved) + " removed; " + Count(report.daysChanged, "day") +
         " changed and " + Count(report.eventsImported, "event") + " imported in the note file; " +
         Count(report.conflicts, "conflict") + "\n";
}

int SyncWithVdir(const Arguments& arguments) {
  if (arguments.files.empty()) return Refuse("sync needs the vdir to keep in step with");
  const std::string& directory = arguments.files[0];
  const std::string path = ChosenNoteFile(arguments.files, 1);
  if (path.empty()) return Failure;
  LinuxHostFiles files = HostOwnFiles();
  NoteFileStore store;
  if (const std::optional<int> failure = OpenToWrite(store, files, path, "synced")) return *failure;
  const NoteFileIdentity identity = IdentityOfNoteFile(path);
  if (!identity.warning.empty()) Warn(path, {identity.warning});
  const SyncPlaces places{directory, path + ".sync", path + ".conflicts"};
  const SyncReport report =
      SyncNotes(store, places, identity.id,
                chrono::floor<chrono::seconds>(chrono::system_clock::now()), LocalTimeOf);
  for (const std::string& line : report.messages) std::cerr << "temporia-notes: " << line << '\n';
  if (!report.refusal.empty()) return Fail(report.refusal);
  std::cout << SyncSummary(directory, report);
  return std::cout.flush() ? Success : Failure;
}

struct Command {
  std::string_view name;
  std::size_t mostFiles;
  int (*run)(const Arguments&);
};

constexpr Command Commands[] = {
    {"list", 1, Export},
    {"ics", 1, Export},
    {"import", 2, ImportCalendar},
    {"sync", 2, SyncWithVdir},
};

const Command* CommandNamed(std::string_view name) {
  for (const Command& command : Commands)
    if (command.name == name) return &command;
  return nullptr;
}

std::optional<Arguments> Parse(const std::vector<std::string_view>& words, std::string& problem) {
  Arguments arguments;
  for (const std::string_view word : words) {
    if (arguments.command.empty()) {
      arguments.command = word;
    } else if (word == "--json" && arguments.command == "list") {
      arguments.json = true;
    } else if (word.starts_with("-") && word != "-") {
      problem = "unknown option \"" + std::string(word) + "\"";
      return std::nullopt;
    } else {
      arguments.files.emplace_back(word);
    }
  }
  const Command* command = CommandNamed(arguments.command);
  if (command != nullptr && arguments.files.size() > command->mostFiles) {
    problem = "too many file names";
    return std::nullopt;
  }
  return arguments;
}

int Run(const std::vector<std::string_view>& words) {
  if (words.empty()) return Refuse("a command is needed: list, ics, import or sync");
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
    std::cout << Synopsis << Usage;
    return std::cout.flush() ? Success : Failure;
  }
  if (words.size() == 1 && words[0] == "--version") {
    std::cout << "temporia-notes " TEMPORIA_VERSION "\n";
    return std::cout.flush() ? Success : Failure;
  }
  std::string problem;
  const std::optional<Arguments> arguments = Parse(words, problem);
  if (!arguments) return Refuse(problem);
  const Command* command = CommandNamed(arguments->command);
  if (command == nullptr) return Refuse("unknown command \"" + arguments->command + "\"");
  return command->run(*arguments);
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit then fails as a full disk does, and the import takes its part
  // record back; by default the signal would kill the tool in the middle of a record.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return Run(std::vector<std::string_view>(argv + 1, argv + argc));
  } catch (const RuntimeError& error) {
    return Fail("the note file: " + DosErrorText(error.Code) +
                (error.Reason.empty() ? "" : " (" + error.Reason + ")"));
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}
