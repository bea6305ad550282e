// temporia-notes: the note file of TEMPORIA listed, exported as iCalendar, and filled from
// iCalendar files, so that the notes can go to and come from other calendars.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <span>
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
#include "interchange/note_text.h"
#include "interchange/stored_notes.h"
#include "platform/dos_errors.h"
#include "platform/linux/host/home_directory.h"
#include "platform/linux/host/host_files.h"
#include "platform/result.h"
#include "platform/runtime_error.h"

namespace {

using namespace temporia;
namespace chrono = std::chrono;

// Each command function returns one of these, and main passes it on unchanged as the exit status.
// UsageError comes only from Refuse.
constexpr int Success = 0, Failure = 1, UsageError = 2;
// The upper limit for --days. The refusal in TakeOption and its number 3660 are plain text, so the
// two change together.
constexpr int MostAgendaDays = 3660;

constexpr std::string_view Synopsis =
    R"(Usage: temporia-notes list [--json] [--from DATE] [--to DATE] [NOTEFILE]
       temporia-notes agenda [--days N] [--json] [NOTEFILE]
       temporia-notes search [--from DATE] [--to DATE] [--json] TEXT [NOTEFILE]
       temporia-notes ics [NOTEFILE] > FILE.ics
       temporia-notes import [--from DATE] [--to DATE] FILE.ics [NOTEFILE]
       temporia-notes sync DIR [NOTEFILE]
       temporia-notes --help | --version
)";

constexpr std::string_view Usage =
    R"(
The notes of TEMPORIA's note file: NOTEFILE names it; without it, the one the
calendar started in the current directory uses (NOTEFILE.TPR in the data
directory of CONFIG.TPR there, or of the calendar's home when there is none),
named on standard error by import and sync, and by every command with -v.
  list     every day that has a title or a note, in date order, as plain text;
           with --json as a JSON array of {"date", "title", "notes"}; with
           --from and --to (YYYY-MM-DD, either alone) only the days between
  agenda   today and the N-1 days after it (7 days unless --days), as list
           shows them, with the weekday after each date; nothing when those
           days are empty, or when there is no note file yet. It reads only the
           months it shows.
  search   every day whose title or a note line holds TEXT, whatever the case
           of its letters, as list shows them (--json, --from and --to as
           there); exit status 1 when no day does
  ics      an iCalendar file on standard output, one all-day event per day with
           the title as its summary and the note lines as its description; each
           event's UID comes from its date and the note file's identity (kept in
           NOTEFILE.TPR.id beside it, made by the first export), so importing a
           later export updates the events instead of adding them twice
  import   the events of FILE.ics (- for standard input) into the days they fall
           on in local time: the summary into an empty title, the time and the
           rest into empty note lines. Repeating events are taken from --from to
           --to, by default over the months the note file holds and the twelve
           from this month; with --from or --to, single events outside are left
           out too. Nothing in the note file is overwritten; what is left out is
           named on standard error. The note file must not be open in TEMPORIA.
  sync     the note file and the vdir DIR (a directory of .ics files, kept in
           step with a CalDAV server by vdirsyncer) made to agree, both ways.
           An event from elsewhere comes into its days as by import and stays
           that event: its changes replace the lines it filled, unless they
           were edited here since. The text of a day's other lines is one event
           in DIR, shared with other note files on the same calendar, and what
           changed on one side since the last sync goes to the other. A day
           changed on both sides keeps the note file's text; the other version
           is kept in NOTEFILE.conflicts and named on standard error. The state
           of the last sync is kept in NOTEFILE.sync. The note file must not be
           open in TEMPORIA.

Where the note file holds a month twice, TEMPORIA shows and saves only the first
record, and so does this command; it says so on standard error.

When all is well, only import and sync print anything on standard error.

Exit status: 0 done; 1 a file could not be read or written, or an import left
something out, or the note file is open in TEMPORIA, or search found nothing;
2 a command line it does not understand.
See temporia-notes(1).
)";

struct Arguments {
  std::string command;
  bool json = false;
  bool verbose = false;
  // Empty when the option was not given, which leaves that end open. When both are set, Parse has
  // made sure that from is not after to; the same day twice is allowed.
  std::optional<chrono::sys_days> from, to;
  int days = 7;
  std::vector<std::string> files;
};

// For command lines that cannot be understood. It returns the status, so that a caller can report
// and leave in one return statement.
int Refuse(std::string_view message) {
  std::cerr << "temporia-notes: " << message << '\n'
            << Synopsis << "Try 'temporia-notes --help' for more information.\n";
  return UsageError;
}

int Fail(std::string_view message) {
  std::cerr << "temporia-notes: " << message << '\n';
  return Failure;
}

// The file is the one the warnings are about, the calendar or the note file. An empty list prints
// nothing, so callers pass their lists on without looking.
void Warn(std::string_view file, const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings)
    std::cerr << "temporia-notes: " << file << ": " << warning << '\n';
}

// The local time of the user, as the clock of the calendar shows it, for a moment in UTC.
chrono::sys_seconds LocalTimeOf(chrono::sys_seconds utc) {
  const time_t moment = utc.time_since_epoch().count();
  struct tm local {};
  // Without a broken-down time there is no offset to add, so the moment is then taken as local
  // time already.
  if (::localtime_r(&moment, &local) == nullptr) return utc;
  // The offset is the one in force at that moment, summer time included. The result counts local
  // wall-clock seconds, so flooring it to days gives the local date and not the UTC one.
  return utc + chrono::seconds(local.tm_gmtoff);
}

// The names given here are the host's own: no drive letters stand for directories.
LinuxHostFiles HostOwnFiles() {
  return LinuxHostFiles{DriveDirectories{}};
}

// The files beside the note file and the vdir, named exactly as the user or the note file's name
// gives them: a vdir of a hundred thousand items is never searched for names alike but for case.
LinuxHostFiles SideFiles() {
  return LinuxHostFiles{DriveDirectories{}, Naming::Host};
}

// The commands that write the note file, which name the file they write, found or not.
bool Writes(const Arguments& arguments) {
  return arguments.command == "import" || arguments.command == "sync";
}

const char* Environment(const char* name) {
  return std::getenv(name);
}

// The note file named after the files the command reads first (position of them), else the one
// the calendar started here would use, named on standard error by a writer or with -v. Empty
// when there is none, the reason said.
std::string NoteFilePath(const Arguments& arguments, std::size_t position) {
  if (arguments.files.size() > position) return arguments.files[position];
  const Result<CalendarDirectory> place =
      FindCalendarDirectory(std::filesystem::current_path(), Environment);
  if (!place) {
    Fail(place.Error().reason);
    return {};
  }
  std::filesystem::path found;
  try {
    LinuxHostFiles files;
    const Result<std::filesystem::path> noteFile =
        FindCalendarNoteFile(files, place->path, Environment);
    if (!noteFile) {
      Fail(noteFile.Error().reason);
      return {};
    }
    found = *noteFile;
  } catch (const RuntimeError& error) {
    Fail("the calendar's CONFIG.TPR: " + DosErrorText(error.code));
    return {};
  }
  if (Writes(arguments) || arguments.verbose)
    std::cerr << "temporia-notes: using " << found.string() << '\n';
  return found.string();
}

// Standard input, which is read twice, as a file of its own that goes with the tool: the name
// is gone again as soon as it is open.
Result<std::unique_ptr<HostFile>> StandardInputAsFile(HostFiles& files) {
  const char* directory = std::getenv("TMPDIR");
  std::string name =
      std::string(directory && *directory ? directory : "/tmp") + "/temporia-notes-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return temporia::Failure{AccessDenied, name + ": " + std::strerror(errno)};
  std::array<char, 65536> buffer;
  bool copied = true;
  for (ssize_t count; copied && (count = ::read(STDIN_FILENO, buffer.data(), buffer.size())) != 0;)
    copied = count > 0 && ::write(fd, buffer.data(), static_cast<std::size_t>(count)) == count;
  const std::string unread = copied ? "" : std::string("standard input: ") + std::strerror(errno);
  ::close(fd);
  Result<std::unique_ptr<HostFile>> file =
      copied ? files.Open(name, FileMode::Read) : temporia::Failure{DiskReadError, unread};
  ::unlink(name.c_str());
  return file;
}

Result<std::unique_ptr<HostFile>> CalendarFile(HostFiles& files, const std::string& path) {
  if (path == "-") return StandardInputAsFile(files);
  return files.Open(path, FileMode::Read);
}

int CannotOpen(const std::string& path, const temporia::Failure& failure) {
  return Fail(path + ": " + DosErrorText(failure.code) +
              (failure.reason.empty() ? "" : " (" + failure.reason + ")"));
}

int WriteOutput(const std::string& text) {
  // The flush comes before the test because a write error, such as a full disk, may only show once
  // the buffered text leaves the program.
  std::cout << text << std::flush;
  return std::cout ? Success : Fail("cannot write standard output");
}

// The note file a reading command names, or the calendar's own, opened to read.
struct NotesToRead {
  std::string path;
  LinuxHostFiles files = HostOwnFiles();
  NoteFileStore store;
  NoteFileOpening opening;
  bool open = false;  // false: the calendar has no note file yet
};

// Before the calendar's first start there is no note file, which for a look at the notes is an
// empty calendar, not a fault: the line in the shell's start-up file stays quiet. The first start
// makes CONFIG.TPR and the note file with it; a calendar set up without its note file (on a drive
// not mounted, say) is named, or an export would pass for a backup. So is a note file named on
// the command line.
bool NoNoteFileYet(const Arguments& arguments, std::size_t position,
                   const temporia::Failure& failure) {
  if (arguments.files.size() > position ||
      (failure.code != FileNotFound && failure.code != PathNotFound))
    return false;
  const Result<CalendarDirectory> place =
      FindCalendarDirectory(std::filesystem::current_path(), Environment);
  return place && !HoldsConfigFile(place->path);
}

// The exit status when the note file cannot be opened, said on standard error.
std::optional<int> OpenToRead(const Arguments& arguments, NotesToRead& notes,
                              std::size_t position = 0) {
  notes.path = NoteFilePath(arguments, position);
  if (notes.path.empty()) return Failure;
  Result<NoteFileOpening> opened = notes.store.OpenToRead(notes.files, notes.path);
  if (opened) {
    notes.opening = std::move(*opened);
    notes.open = true;
    return std::nullopt;
  }
  if (NoNoteFileYet(arguments, position, opened.Error())) return std::nullopt;
  return CannotOpen(notes.path, opened.Error());
}

chrono::sys_days FromDay(const Arguments& arguments) {
  return arguments.from.value_or(chrono::sys_days::min());
}

chrono::sys_days ToDay(const Arguments& arguments) {
  return arguments.to.value_or(chrono::sys_days::max());
}

// The days are read and written one month at a time, so the whole note file is never in memory
// and the output starts at once.
int Export(const Arguments& arguments) {
  NotesToRead notes;
  if (const std::optional<int> failed = OpenToRead(arguments, notes)) return *failed;
  const std::string& path = notes.path;
  Warn(path, notes.opening.repairs);
  const NoteFileIndex index = notes.open ? IndexNoteFile(notes.store) : NoteFileIndex{};
  Warn(path, index.warnings);
  const auto visit = [&](const std::function<void(const NoteDay&)>& write) {
    if (notes.open) VisitDays(notes.store, index, FromDay(arguments), ToDay(arguments), write);
  };
  std::vector<std::string> warnings;
  if (arguments.command == "ics") {
    // With no note file there is no event, so no identity is needed and no side file made.
    LinuxHostFiles sideFiles = SideFiles();
    const NoteFileIdentity identity =
        notes.open ? IdentityOfNoteFile(sideFiles, path) : NoteFileIdentity{};
    if (!identity.warning.empty()) warnings.push_back(identity.warning);
    ICalendarWriter writer(std::cout, chrono::floor<chrono::seconds>(chrono::system_clock::now()),
                           identity.id);
    visit([&](const NoteDay& day) { writer.Write(day, warnings); });
    writer.Finish();
  } else {
    DayListWriter writer(std::cout,
                         arguments.json ? DayListWriter::Form::Json : DayListWriter::Form::Text);
    visit([&](const NoteDay& day) { writer.Write(day); });
    writer.Finish();
  }
  Warn(path, warnings);
  std::cout.flush();
  return std::cout ? Success : Fail("cannot write standard output");
}

int Search(const Arguments& arguments) {
  if (arguments.files.empty() || arguments.files[0].empty())
    return Refuse("search needs the text to find");
  const Cp437Text sought = Utf8ToCp437(arguments.files[0]);
  NotesToRead notes;
  if (const std::optional<int> failed = OpenToRead(arguments, notes, 1)) return *failed;
  Warn(notes.path, notes.opening.repairs);
  std::vector<std::string> warnings;
  // Text with a character that no note can hold is in no note.
  const NoteFinds finds =
      sought.replaced || !notes.open
          ? NoteFinds{}
          : FindNotes(notes.store, sought.text, FromDay(arguments), ToDay(arguments), warnings);
  Warn(notes.path, warnings);
  // JSON stays JSON when nothing is found: an empty list, as list gives for an empty calendar.
  DayListWriter writer(std::cout,
                       arguments.json ? DayListWriter::Form::Json : DayListWriter::Form::Text);
  VisitFinds(notes.store, finds, [&](const NoteDay& day) { writer.Write(day); });
  writer.Finish();
  std::cout.flush();
  if (!std::cout) return Fail("cannot write standard output");
  return finds.Empty() ? Failure : Success;
}

// The shift to local time has to come before the flooring. At 23:30 UTC on 31 December, one hour
// east of UTC, the local time is 00:30 and the result is 1 January; flooring first would give 31
// December.
chrono::sys_days Today() {
  return chrono::floor<chrono::days>(
      LocalTimeOf(chrono::floor<chrono::seconds>(chrono::system_clock::now())));
}

// Only the months of the days shown are looked up, all in one pass, so a look at the week is
// as quick on a note file of decades as on a new one; and nothing is said about the rest.
int ShowAgenda(const Arguments& arguments) {
  NotesToRead notes;
  if (const std::optional<int> failed = OpenToRead(arguments, notes)) return *failed;
  if (!notes.open) return Success;
  const std::vector<NoteDay> days = DaysAhead(notes.store, Today(), arguments.days);
  if (days.empty()) return Success;
  std::ostringstream out;
  if (arguments.json)
    WriteJsonList(out, days);
  else
    WriteAgenda(out, days);
  return WriteOutput(out.str());
}

// Puts an s after every number but 1: "0 events", "1 event", "2 events". It suits only words with
// that plain plural.
std::string Count(int n, std::string_view thing) {
  return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

int ReportImport(const std::string& calendarPath, const std::string& path,
                 const ImportReport& report, const Result<>& written,
                 const std::vector<std::string>& leftOut) {
  Warn(path, report.fileWarnings);
  if (!written) return Fail(path + ": " + written.Error().reason);
  Warn(calendarPath, leftOut);
  Warn(calendarPath, report.eventWarnings);
  for (const std::string& line : report.leftOut) std::cerr << "temporia-notes: " << line << '\n';
  std::cout << "temporia-notes: " << path << ": " << Count(report.eventsPlaced, "event")
            << " imported, " << report.eventsPresent << " already there; "
            << Count(report.recordsWritten, "month record") << " written\n";
  return report.leftOut.empty() && leftOut.empty() ? Success : Failure;
}

// The user's range, its open end taken from the default one.
DateRange ImportRange(const Arguments& arguments, const NoteImport& import) {
  DateRange range = DefaultRange(Today(), import.HeldMonths());
  // The later of the two dates keeps the range from ending before it starts. If the default range
  // ends on 31 December 2025 and --from is 2026-03-01, the range is that one day.
  if (arguments.from) range = {*arguments.from, std::max(range.last, *arguments.from)};
  // With both options the range is exactly what the user gave, replacing the one set above. With
  // --to alone the default start stays, unless it is later than --to; then the range is the single
  // day of --to.
  if (arguments.to)
    range = {arguments.from ? *arguments.from : std::min(range.first, *arguments.to),
             *arguments.to};
  return range;
}

// Who has the note file, and what the user can do about it.
std::string InUseBy(std::string_view holder) {
  if (holder == "temporia-notes")
    return " is in use by another temporia-notes; run this again once it is done. ";
  if (holder == "temporia") return " is open in TEMPORIA; leave the calendar first. ";
  if (holder.empty())
    return " is in use by TEMPORIA or another temporia-notes; try again once it is free. ";
  return " is locked by another program, " + std::string(holder) + "; try again once it is free. ";
}

// The note file opened for writing, and so locked; the exit status when it cannot be, said on
// standard error with what is left undone.
std::optional<int> OpenToWrite(NoteFileStore& store, LinuxHostFiles& files, const std::string& path,
                               std::string_view undone) {
  const Result<NoteFileOpening> opened = store.Open(files, path);
  if (!opened) return CannotOpen(path, opened.Error());
  const NoteFileOpening& opening = *opened;
  if (opening.outcome == NoteFileOpened::InUse)
    return Fail(path + InUseBy(opening.holder) + "Nothing is " + std::string(undone));
  Warn(path, opening.repairs);
  return std::nullopt;
}

int ImportFrom(const Arguments& arguments, const std::string& calendarPath, CalendarText& text,
               LinuxHostFiles& files) {
  const Result<ParsedCalendar> calendar = ParseICalendar(text);
  if (!calendar)
    return Fail(calendarPath + " is not an iCalendar file that can be read: " +
                calendar.Error().reason + "; nothing is imported");
  const std::string path = NoteFilePath(arguments, 1);
  if (path.empty()) return Failure;
  NoteFileStore store;
  if (const std::optional<int> failure = OpenToWrite(store, files, path, "imported"))
    return *failure;
  NoteImport import(store);
  import.Prepare();
  const ReadOptions options{ImportRange(arguments, import), arguments.from || arguments.to,
                            LocalTimeOf};
  const ReadReport read =
      calendar->TakeEvents(options, [&](const CalendarEvent& event) { import.Take(event); });
  Warn(calendarPath, read.notices);
  Warn(calendarPath, read.fileNotices);
  const Result<> written = import.Write();
  Warn(path, store.TakeNotices());
  return ReportImport(calendarPath, path, import.Report(), written, read.leftOut);
}

int ImportCalendar(const Arguments& arguments) {
  if (arguments.files.empty()) return Refuse("import needs the iCalendar file to read");
  const std::string& calendarPath = arguments.files[0];
  LinuxHostFiles files = HostOwnFiles();
  Result<std::unique_ptr<HostFile>> calendarFile = CalendarFile(files, calendarPath);
  if (!calendarFile)
    return Fail("cannot read " + calendarPath + ": " + calendarFile.Error().reason);
  CalendarFileText text(std::move(*calendarFile));
  try {
    return ImportFrom(arguments, calendarPath, text, files);
  } catch (const CalendarFileUnreadable& unreadable) {
    return Fail("cannot read " + calendarPath + ": " + unreadable.reason + "; nothing is imported");
  }
}

// The items are those of the vdir, the days and imported events those of the note file.
std::string SyncSummary(const std::string& directory, const SyncReport& report) {
  return "temporia-notes: " + directory + ": " + Count(report.itemsWritten, "item") + " written, " +
         std::to_string(report.itemsRemoved) + " removed; " + Count(report.daysChanged, "day") +
         " changed and " + Count(report.eventsImported, "event") + " imported in the note file; " +
         Count(report.conflicts, "conflict") + "\n";
}

int SyncWithVdir(const Arguments& arguments) {
  if (arguments.files.empty()) return Refuse("sync needs the vdir to keep in step with");
  const std::string& directory = arguments.files[0];
  const std::string path = NoteFilePath(arguments, 1);
  if (path.empty()) return Failure;
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error))
    return Fail(directory +
                " is no directory; make the vdir first (see temporia-notes(1)). "
                "Nothing is synced");
  LinuxHostFiles files = HostOwnFiles();
  NoteFileStore store;
  if (const std::optional<int> failure = OpenToWrite(store, files, path, "synced")) return *failure;
  LinuxHostFiles sideFiles = SideFiles();
  const NoteFileIdentity identity = IdentityOfNoteFile(sideFiles, path);
  if (!identity.warning.empty()) Warn(path, {identity.warning});
  const SyncPlaces places{directory, path + ".sync", path + ".conflicts"};
  const Result<SyncReport, SyncFailure> synced =
      SyncNotes(sideFiles, store, places, identity.id,
                chrono::floor<chrono::seconds>(chrono::system_clock::now()), LocalTimeOf,
                [](const std::string& line) { std::cerr << "temporia-notes: " << line << '\n'; });
  Warn(path, store.TakeNotices());
  if (!synced) return Fail(synced.Error().reason);
  const SyncReport& report = *synced;
  std::cout << SyncSummary(directory, report);
  return std::cout.flush() ? Success : Failure;
}

struct Command {
  std::string_view name;
  // Counts the optional note file too. Parse checks this upper limit; import and sync check for
  // themselves that their first file is there.
  std::size_t mostFiles;
  int (*run)(const Arguments&);
};

constexpr Command Commands[] = {
    {"list", 1, Export}, {"agenda", 1, ShowAgenda},     {"search", 2, Search},
    {"ics", 1, Export},  {"import", 2, ImportCalendar}, {"sync", 2, SyncWithVdir},
};

// The pointer leads into the constant table and stays valid; it is null for an unknown name.
const Command* CommandNamed(std::string_view name) {
  for (const Command& command : Commands)
    if (command.name == name) return &command;
  return nullptr;
}

// YYYY-MM-DD, of the years 1 to 9999.
std::optional<chrono::sys_days> DateOf(std::string_view text) {
  int year = 0;
  unsigned month = 0, day = 0;
  // Catches anything left after the day: "2024-02-3x" has the right length and hyphens, but x
  // lands here, sscanf returns 4 and the date is refused.
  char end = 0;
  // sscanf needs a terminating zero, which a string_view does not promise.
  const std::string given(text);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      std::sscanf(given.c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &end) != 3 || year < 1)
    return std::nullopt;
  const chrono::year_month_day date{chrono::year(year), chrono::month(month), chrono::day(day)};
  // The pattern lets days through that do not exist, such as 2023-02-29; the calendar check
  // refuses them.
  if (!date.ok()) return std::nullopt;
  return chrono::sys_days(date);
}

// Each option, the commands that take it (none named: every command), and how its value (if it
// has one) is taken.
struct Option {
  std::string_view name;
  std::array<std::string_view, 3> commands;
  // Stores the value and returns false when it is not acceptable. Parse then gives up its
  // Arguments, so a bad value already stored is never used.
  bool (*take)(Arguments&, std::string_view value);
  bool hasValue;
};

constexpr Option Options[] = {
    {"--json",
     {"list", "agenda", "search"},
     [](Arguments& a, std::string_view) { return a.json = true; },
     false},
    {"-v", {}, [](Arguments& a, std::string_view) { return a.verbose = true; }, false},
    {"--verbose", {}, [](Arguments& a, std::string_view) { return a.verbose = true; }, false},
    {"--from",
     {"list", "import", "search"},
     [](Arguments& a, std::string_view value) { return (a.from = DateOf(value)).has_value(); },
     true},
    {"--to",
     {"list", "import", "search"},
     [](Arguments& a, std::string_view value) { return (a.to = DateOf(value)).has_value(); },
     true},
    {"--days",
     {"agenda"},
     [](Arguments& a, std::string_view value) {
       const std::string text(value);
       char* end = nullptr;
       const long days = std::strtol(text.c_str(), &end, 10);
       a.days = static_cast<int>(days);
       return !text.empty() && *end == '\0' && days >= 1 && days <= MostAgendaDays;
     },
     true},
};

// Only the full name matches; shortened options are not recognised.
const Option* OptionNamed(std::string_view name) {
  for (const Option& option : Options)
    if (option.name == name) return &option;
  return nullptr;
}

bool TakesOption(const Option& option, std::string_view command) {
  return option.commands[0].empty() || std::find(option.commands.begin(), option.commands.end(),
                                                 command) != option.commands.end();
}

// --name VALUE or --name=VALUE; words is moved past what the option took.
bool TakeOption(Arguments& arguments, std::span<const std::string_view>& words,
                std::string& problem) {
  // Needs at least one word left, which the loop in Parse ensures.
  const std::string_view word = words.front();
  const std::size_t equals = word.find('=');
  // Without an equals sign the position is npos and substr gives the whole word. "--to=2024-01-31"
  // gives the name "--to" here and the date further down.
  const Option* option = OptionNamed(word.substr(0, equals));
  words = words.subspan(1);
  // An option that belongs to another command gets the same answer as one that does not exist:
  // agenda refuses --from as unknown.
  if (option == nullptr || !TakesOption(*option, arguments.command)) {
    problem = "unknown option \"" + std::string(word) + "\"";
    return false;
  }
  std::string_view value;
  if (equals != std::string_view::npos) {
    // "--from=" gives an empty value, which DateOf refuses; the next word is not taken in its
    // place.
    value = word.substr(equals + 1);
  } else if (option->hasValue && !words.empty()) {
    // The next word is the value whatever it looks like: in "--from --json" the date is "--json",
    // and it is refused as one.
    value = words.front();
    words = words.subspan(1);
  } else if (option->hasValue) {
    problem = std::string(option->name) + " needs a value";
    return false;
  }
  if (option->take(arguments, value)) return true;
  // Only --days and the two date options can get here, since --json accepts whatever it is given.
  // A new option with another kind of value needs its own wording.
  problem = std::string(option->name) + ": \"" + std::string(value) + "\" is no " +
            (option->name == "--days" ? "number of days from 1 to 3660"
                                      : "date of the years 1 to 9999 (YYYY-MM-DD)");
  return false;
}

std::optional<Arguments> Parse(const std::vector<std::string_view>& all, std::string& problem) {
  Arguments arguments;
  std::span<const std::string_view> words(all);
  // -v is taken before the command as well as after it, as a user is apt to write it.
  while (words.size() > 1 && (words.front() == "-v" || words.front() == "--verbose")) {
    arguments.verbose = true;
    words = words.subspan(1);
  }
  arguments.command = words.front();
  words = words.subspan(1);
  bool options = true;  // until "--", after which a word such as "-x" is text to find
  while (!words.empty()) {
    if (options && words.front() == "--") {
      options = false;
      words = words.subspan(1);
    } else if (options && words.front().starts_with("-") && words.front() != "-") {
      if (!TakeOption(arguments, words, problem)) return std::nullopt;
    } else {
      arguments.files.emplace_back(words.front());
      words = words.subspan(1);
    }
  }
  const Command* command = CommandNamed(arguments.command);
  if (command != nullptr && arguments.files.size() > command->mostFiles) {
    problem = "too many file names";
    return std::nullopt;
  }
  if (arguments.from && arguments.to && *arguments.from > *arguments.to) {
    problem = "--from is after --to";
    return std::nullopt;
  }
  return arguments;
}

int Run(const std::vector<std::string_view>& words) {
  if (words.empty())
    return Refuse("a command is needed: list, agenda, search, ics, import or sync");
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
  try {
    return command->run(*arguments);
  } catch (const std::bad_alloc&) {
    std::string files;
    for (const std::string& file : arguments->files) files += " " + file;
    return Fail("not enough memory for " + arguments->command +
                (files.empty() ? " on the calendar's note file" : files) +
                "; what was written is whole, the rest is not done");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit then fails as a full disk does, and the import takes its part
  // record back; by default the signal would kill the tool in the middle of a record.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    // The words only view the strings of argv, which last as long as the program.
    return Run(std::vector<std::string_view>(argv + 1, argv + argc));
  } catch (const RuntimeError& error) {
    // NoteFilePath handles only the errors of its own search; a RuntimeError from the later work
    // on the note file ends here with status 1.
    return Fail("the note file: " + DosErrorText(error.code) +
                (error.reason.empty() ? "" : " (" + error.reason + ")"));
  } catch (const std::exception& error) {
    // Takes the library's exceptions, such as the one current_path throws when the current
    // directory cannot be determined.
    return Fail(error.what());
  }
}
