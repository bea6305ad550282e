// The files beside the note file against what others put there: links planted under the
// journal's name while the calendar runs, the journal of another note file, a journal gone stale
// when the note file was restored, a huge journal; and a data directory of a length no short
// string holds.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// December 2026, the month the sessions' clock shows, and a month of long ago.
const std::string December = StoredMonth(12, 2026, "Dentist");
const std::string OldMonth = StoredMonth(1, 1991, "Long ago");

struct ToolRun {
  int status;
  std::string errors;  // what it wrote on standard error
  long peakKilobytes;  // the most memory it held at once
};

// temporia-notes run in directory, its standard output thrown away, with at most fileSizeLimit
// bytes to a file when that is given.
ToolRun RunNotes(const fs::path& directory, const std::vector<std::string>& words,
                 std::optional<rlim_t> fileSizeLimit = {}) {
  const std::string errors = (directory / "notes-errors.txt").string();
  std::vector<std::string> command = {TEMPORIA_NOTES_BINARY};
  command.insert(command.end(), words.begin(), words.end());
  std::vector<char*> arguments;
  for (std::string& word : command) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open("/dev/null", O_WRONLY),
              err = open(errors.c_str(), O_WRONLY | O_CREAT, 0644);
    if (chdir(directory.c_str()) != 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    if (fileSizeLimit) {
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(arguments[0], arguments.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  std::ifstream file(errors);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  fs::remove(errors);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text, usage.ru_maxrss};
}

std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:test\r\n" + events + "END:VCALENDAR\r\n";
}

std::string DayEvent(const std::string& date, const std::string& summary) {
  return "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:" + date + "\r\nSUMMARY:" + summary +
         "\r\nEND:VEVENT\r\n";
}

// A journal as a real save leaves it when it is cut short: an import into December, in place,
// and into a month after the last, appended, which a file-size limit stops.
std::string JournalOfACutShortImport(const TerminalSession& session) {
  session.WriteFile("cut.ics",
                    Calendar(DayEvent("20261224", "Party") + DayEvent("20300101", "Far")));
  const std::uintmax_t size = fs::file_size(session.Directory() / "NOTEFILE.TPR");
  const ToolRun run = RunNotes(session.Directory(), {"import", "cut.ics", "NOTEFILE.TPR"}, size);
  EXPECT_EQ(run.status, 1) << run.errors;
  return session.ReadFile("NOTEFILE.TPR.journal");
}

// The calendar started as the user would, up to the window that opening the note file shows.
void StartUpToTheNoteFile(TerminalSession& session) {
  session.WriteFile("CONFIG.TPR", QuietConfig);
  session.WriteFile("IBMGRAPH.DRV", Shipped("IBMGRAPH.DRV"));
  session.Start();
}

// The window of a journal not used, at start-up: it names where the journal is kept.
void ExpectTheJournalKeptAside(TerminalSession& session) {
  ASSERT_TRUE(
      session.WaitForText(12, 12, "had a journal that does not fit it; none of it was used."));
  EXPECT_TRUE(
      session.WaitForText(12, 13, "It is kept as NOTEFILE.TPR.journal-unused. Press a key."));
  session.SendKeys(" ");
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(
      session.WaitUntil([&] { return ScreenShows(session, "it was not used, and is kept as"); },
                        "the journal named once the screen is given back"));
}

// A link or a second name put in the journal's place while the calendar has the note file: the
// save over December neither writes through it nor creates what it points at, and the month is
// saved all the same.
TEST(SideFiles, ALinkPlantedAsTheJournalWhileTheCalendarRunsLeavesItsTargetAsItWas) {
  struct Case {
    const char* name;
    void (*plant)(const fs::path& directory);
  };
  const Case cases[] = {
      {"a link",
       [](const fs::path& d) { fs::create_symlink(d / "victim", d / "NOTEFILE.TPR.journal"); }},
      {"a dangling link",
       [](const fs::path& d) { fs::create_symlink(d / "created", d / "NOTEFILE.TPR.journal"); }},
      {"a hard link",
       [](const fs::path& d) { fs::create_hard_link(d / "victim", d / "NOTEFILE.TPR.journal"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalSession session({.fakeTime = FakeNow});
    session.WriteFile("NOTEFILE.TPR", December);
    session.WriteFile("victim", "a file only the user may write");
    StartOnTheCalendar(session);
    c.plant(session.Directory());
    session.SendKeys(keys::F2);
    ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
    session.SendKeys(std::string(keys::Down) + "Party");
    ASSERT_TRUE(session.WaitForText(39, 8, "Party"));
    session.SendKeys(keys::Esc);
    ASSERT_TRUE(WaitForTheClockToTick(session));
    session.SendKeys(keys::Esc);
    EXPECT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(session.ReadFile("victim"), "a file only the user may write");
    EXPECT_FALSE(fs::exists(session.Directory() / "created"));
    EXPECT_EQ(StoredLine(session.ReadFile("NOTEFILE.TPR"), 2, 1), "Party        ");
    EXPECT_TRUE(
        fs::exists(fs::symlink_status(session.Directory() / "NOTEFILE.TPR.journal-unused")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(session.Directory() / "NOTEFILE.TPR.journal")));
    EXPECT_TRUE(session.WaitUntil(
        [&] { return ScreenShows(session, "was put there while the note file was open"); },
        "the file moved aside named once the screen is given back"));
  }
}

// Ended by a signal (the terminal window closed) after such a save, the calendar still names
// the file it moved aside, as the screen is given back.
TEST(SideFiles, AFileMovedOutOfTheJournalsWayIsNamedWhenASignalEndsTheCalendar) {
  TerminalSession session({.fakeTime = FakeNow});
  session.WriteFile("NOTEFILE.TPR", December);
  StartOnTheCalendar(session);
  fs::create_symlink(session.Directory() / "created", session.Directory() / "NOTEFILE.TPR.journal");
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
  session.SendKeys(std::string(keys::Down) + "Party" + std::string(keys::Esc));
  ASSERT_TRUE(session.WaitUntil(
      [&] {
        return fs::exists(fs::symlink_status(session.Directory() / "NOTEFILE.TPR.journal-unused"));
      },
      "the link moved aside"));
  session.Kill(SIGHUP);
  EXPECT_EQ(session.WaitForExit(), 128 + SIGHUP);
  EXPECT_TRUE(session.WaitUntil(
      [&] { return ScreenShows(session, "was put there while the note file was open"); },
      "the file moved aside named once the screen is given back"));
}

// A whole journal of a real save, next to another note file: it is not finished there, whatever
// that file holds at its record numbers.
TEST(SideFiles, TheJournalOfAnotherNoteFileIsKeptAsideAndNoMonthChanges) {
  TerminalSession elsewhere({.fakeTime = FakeNow});
  elsewhere.WriteFile("NOTEFILE.TPR", December + OldMonth);
  const std::string journal = JournalOfACutShortImport(elsewhere);
  TerminalSession session({.fakeTime = FakeNow});
  const std::string notes = StoredMonth(12, 2026, "Our own") + OldMonth;
  session.WriteFile("NOTEFILE.TPR", notes);
  session.WriteFile("NOTEFILE.TPR.journal", journal);
  StartUpToTheNoteFile(session);
  ExpectTheJournalKeptAside(session);
  EXPECT_TRUE(ScreenShows(session, "is the journal of a save into")) << session.Picture();
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR"), notes);
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR.journal-unused"), journal);
}

// The journal of a save cut short, and the note file then restored from a backup that holds its
// months in another order: the journal is not finished over the months now at its records.
TEST(SideFiles, AJournalGoneStaleByARestoreIsKeptAsideAndNoMonthChanges) {
  TerminalSession session({.fakeTime = FakeNow});
  const std::string backup = OldMonth + December;
  session.WriteFile("NOTEFILE.TPR", December + OldMonth);
  const std::string journal = JournalOfACutShortImport(session);
  session.WriteFile("NOTEFILE.TPR", backup);
  StartUpToTheNoteFile(session);
  ExpectTheJournalKeptAside(session);
  EXPECT_TRUE(ScreenShows(session, "was written for record 0 holding 2026-12"))
      << session.Picture();
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR"), backup);
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR.journal-unused"), journal);
}

// The same journal with the note file as the save left it is finished: the cut-short import's
// December is whole.
TEST(SideFiles, TheJournalOfACutShortSaveIsFinishedIntoItsOwnNoteFile) {
  TerminalSession session({.fakeTime = FakeNow});
  session.WriteFile("NOTEFILE.TPR", December + OldMonth);
  JournalOfACutShortImport(session);
  const ToolRun run = RunNotes(session.Directory(), {"list", "NOTEFILE.TPR"});
  EXPECT_NE(run.errors.find("holds a save that is under way or was cut short"), std::string::npos)
      << run.errors;
  session.WriteFile("empty.ics", Calendar(""));
  const ToolRun finished = RunNotes(session.Directory(), {"import", "empty.ics", "NOTEFILE.TPR"});
  EXPECT_EQ(finished.status, 0) << finished.errors;
  EXPECT_NE(finished.errors.find("was finished: 1 record written again"), std::string::npos)
      << finished.errors;
  EXPECT_EQ(StoredLine(session.ReadFile("NOTEFILE.TPR"), 24, 1), "Party        ");
  EXPECT_FALSE(fs::exists(session.Directory() / "NOTEFILE.TPR.journal"));
}

// 8 GiB that the file system keeps no data for, under the journal's name: neither the calendar
// nor the tool reads it into memory, and both name it.
TEST(SideFiles, AHugeJournalIsKeptAsideUnreadAndNamed) {
  TerminalSession session({.fakeTime = FakeNow});
  session.WriteFile("NOTEFILE.TPR", December);
  session.WriteFile("empty.ics", Calendar(""));
  const long usual =
      RunNotes(session.Directory(), {"import", "empty.ics", "NOTEFILE.TPR"}).peakKilobytes;
  const auto plant = [&] {
    session.WriteFile("NOTEFILE.TPR.journal", "");
    fs::resize_file(session.Directory() / "NOTEFILE.TPR.journal", std::uintmax_t{8} << 30);
  };
  plant();
  const ToolRun run = RunNotes(session.Directory(), {"import", "empty.ics", "NOTEFILE.TPR"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_LT(run.peakKilobytes, usual + 10 * 1024);
  EXPECT_NE(run.errors.find("is larger than any save into the note file can leave"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("kept as NOTEFILE.TPR.journal-unused"), std::string::npos)
      << run.errors;
  fs::remove(session.Directory() / "NOTEFILE.TPR.journal-unused");
  plant();
  StartUpToTheNoteFile(session);
  ASSERT_TRUE(
      session.WaitForText(12, 12, "had a journal that does not fit it; none of it was used."));
  std::ifstream status("/proc/" + std::to_string(session.Pid()) + "/status");
  long peak = -1;
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) peak = std::stol(line.substr(6));
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 10 * 1024 + usual);
  ExpectTheJournalKeptAside(session);
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR"), December);
}

// A data directory of 300 characters is the one opened, by the calendar and by the tool, not
// the directory its first 255 characters name.
TEST(SideFiles, ADataDirectoryOfThreeHundredCharactersIsTheOneOpened) {
  TerminalSession session({.fakeTime = FakeNow});
  fs::path deep = session.Directory();
  while (deep.string().size() < 255) deep /= "d";
  const fs::path decoy = deep.string().substr(0, 255);
  while (deep.string().size() < 300) deep /= "deeper";
  fs::create_directories(deep);
  ASSERT_TRUE(fs::is_directory(decoy));
  std::ofstream(decoy / "NOTEFILE.TPR", std::ios::binary) << StoredMonth(12, 2026, "Decoy");
  std::ofstream(deep / "NOTEFILE.TPR", std::ios::binary) << StoredMonth(12, 2026, "Deep");
  std::string config(QuietConfig);
  config.replace(config.find("\r\n.\r\n") + 2, 1, deep.string());
  session.WriteFile("CONFIG.TPR", config);
  session.WriteFile("IBMGRAPH.DRV", Shipped("IBMGRAPH.DRV"));
  session.Start();
  ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 1, " AM"); }, "the calendar"));
  session.SendKeys(keys::F2);
  EXPECT_TRUE(session.WaitForText(35, 7, " 1: Deep"));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  const ToolRun list = RunNotes(session.Directory(), {"list", "-v"});
  EXPECT_EQ(list.status, 0) << list.errors;
  EXPECT_NE(list.errors.find("using " + (deep / "NOTEFILE.TPR").string()), std::string::npos)
      << list.errors;
}

// Whether a process holds a lock on the file, as the system lists its locks.
bool Locked(const fs::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return false;
  const std::string inode = ":" + std::to_string(status.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos)
      return true;
  return false;
}

// An import that finds the note file held by another temporia-notes says that one has it, not
// the calendar.
TEST(SideFiles, AnImportThatLosesTheNoteFileToAnotherToolNamesIt) {
  TerminalSession session({.fakeTime = FakeNow});
  session.WriteFile("NOTEFILE.TPR", December);
  // A day's event repeated for three centuries: the import holds the note file while it places
  // each day.
  session.WriteFile("many.ics", Calendar("BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:21000101\r\n"
                                         "RRULE:FREQ=DAILY\r\nSUMMARY:busy\r\nEND:VEVENT\r\n"));
  session.WriteFile("one.ics", Calendar(DayEvent("20261224", "Party")));
  const pid_t first = fork();
  if (first == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (chdir(session.Directory().c_str()) != 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
      _exit(126);
    execl(TEMPORIA_NOTES_BINARY, "temporia-notes", "import", "--from", "2100-01-01", "--to",
          "2400-12-31", "many.ics", "NOTEFILE.TPR", nullptr);
    _exit(127);
  }
  const fs::path noteFile = session.Directory() / "NOTEFILE.TPR";
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!Locked(noteFile) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(100us);
  kill(first, SIGSTOP);
  ASSERT_TRUE(Locked(noteFile)) << "the first import never held the note file";
  const ToolRun second = RunNotes(session.Directory(), {"import", "one.ics", "NOTEFILE.TPR"});
  kill(first, SIGCONT);
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.errors.find("NOTEFILE.TPR is in use by another temporia-notes; run this again "
                               "once it is done. Nothing is imported"),
            std::string::npos)
      << second.errors;
}

}  // namespace
}  // namespace temporia::e2e
