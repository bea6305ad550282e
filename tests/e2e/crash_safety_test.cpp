// The program and temporia-notes import killed at random moments of their saves, a hundred times
// over one note file: after each, the next open finds whole records, and every month saved
// before is still there with all it held.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/calendar_session.h"

extern char** environ;

namespace temporia::e2e {
namespace {

constexpr std::size_t RecordSize = 3538, DayCellSize = 114, LineSize = 19;
constexpr int Runs = 100;

std::size_t LineOffset(int day, int line) {
  return 4 + DayCellSize * static_cast<std::size_t>(day - 1) +
         LineSize * static_cast<std::size_t>(line - 1);
}

// A month with every line 18 blanks, and the two titles the Notepad runs below write: day 1's,
// at the start of the record, and day 31's, at its end.
std::string Month(int month, int year, std::string_view tag) {
  std::string record(RecordSize, ' ');
  record[0] = static_cast<char>(month), record[1] = 0;
  record[2] = static_cast<char>(year & 0xFF), record[3] = static_cast<char>(year >> 8);
  for (int day = 1; day <= 31; ++day)
    for (int line = 1; line <= 6; ++line) record[LineOffset(day, line)] = 18;
  for (const int day : {1, 31}) record.replace(LineOffset(day, 1) + 1, tag.size(), tag);
  return record;
}

std::string TitleOf(const std::string& record, int day) {
  const std::size_t at = LineOffset(day, 1);
  return record.substr(at + 1, static_cast<unsigned char>(record[at]));
}

// Run k's events: a day of its own in each month of a year of its own, appended as new records,
// and one more into an empty note line of a month the file held from the start, in place.
std::string Calendar(int run) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:test\r\n";
  const auto event = [&](int year, int month, int day, const std::string& summary) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
    text += "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:" + std::string(date) + "\r\nSUMMARY:" + summary +
            "\r\nEND:VEVENT\r\n";
  };
  for (int month = 1; month <= 12; ++month)
    for (int day = 1; day <= 28; ++day) event(2100 + run, month, day, "run " + std::to_string(run));
  event(1991, run % 12 + 1, run % 28 + 2, "in place " + std::to_string(run));
  return text + "END:VCALENDAR\r\n";
}

pid_t Spawn(const std::vector<std::string>& words, const std::filesystem::path& directory) {
  std::vector<std::string> command = words;
  std::vector<char*> arguments;
  for (std::string& word : command) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The first write into a directory, which starts a save: a new file (the journal) or a change to
// one (an append).
class FirstWrite {
 public:
  explicit FirstWrite(const std::filesystem::path& directory)
      : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    inotify_add_watch(fd_, directory.c_str(), IN_CREATE | IN_MODIFY);
  }
  ~FirstWrite() { close(fd_); }
  FirstWrite(const FirstWrite&) = delete;
  FirstWrite& operator=(const FirstWrite&) = delete;
  bool Wait() {
    pollfd ready{fd_, POLLIN, 0};
    return poll(&ready, 1, 5000) == 1;
  }

 private:
  int fd_;
};

class CrashSafety : public ::testing::Test {
 protected:
  // The note file as the next open finds it: the tool's import of nothing opens it as the program
  // does, putting right what a save cut short left.
  std::string AsNextOpenFindsIt(const TerminalSession& session) {
    session.WriteFile("empty.ics",
                      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:test\r\nEND:VCALENDAR\r\n");
    EXPECT_EQ(Wait(Spawn({TEMPORIA_NOTES_BINARY, "import", "empty.ics", "NOTEFILE.TPR"},
                         session.Directory())),
              0);
    EXPECT_FALSE(std::filesystem::exists(session.Directory() / "NOTEFILE.TPR.journal"));
    return session.ReadFile("NOTEFILE.TPR");
  }

  // Whole records, none moved, none of the lines they held changed but the two titles a Notepad
  // run writes in the first, and those two from the same save.
  void ExpectIntact(const std::string& before, const std::string& found) {
    ASSERT_EQ(found.size() % RecordSize, 0u);
    ASSERT_GE(found.size(), before.size());
    for (std::size_t at = 0; at < before.size(); at += RecordSize) {
      const std::string was = before.substr(at, RecordSize), is = found.substr(at, RecordSize);
      ASSERT_EQ(is.substr(0, 4), was.substr(0, 4)) << "record " << at / RecordSize;
      if (at == 0) {
        EXPECT_EQ(TitleOf(is, 1), TitleOf(is, 31)) << "a torn record";
      }
      for (int day = 1; day <= 31; ++day)
        for (int line = day == 1 || day == 31 ? 2 : 1; line <= 6; ++line) {
          const std::string old = was.substr(LineOffset(day, line), LineSize);
          if (old.find_first_not_of(' ', 1) != std::string::npos) {
            EXPECT_EQ(is.substr(LineOffset(day, line), LineSize), old)
                << "record " << at / RecordSize << " day " << day << " line " << line;
          }
        }
    }
  }

  // A moment of a save: it takes some milliseconds with its flushes to the disk.
  std::chrono::microseconds IntoTheSave() { return std::chrono::microseconds(moment(random)); }

  std::mt19937 random{20261222};
  std::uniform_int_distribution<int> moment{0, 15000};
};

TEST_F(CrashSafety, SavesAndImportsKilledAtRandomLeaveWholeRecordsAndEveryMonthSavedBefore) {
  std::string notes = Month(12, 2026, "R0");
  for (int month = 1; month <= 12; ++month) notes += Month(month, 1991, "");
  for (int run = 1; run <= Runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TerminalSession session({.fakeTime = FakeNow});
    session.WriteFile("NOTEFILE.TPR", notes);
    const bool program = run % 2 == 1;
    if (program) {
      StartOnTheCalendar(session);
      session.SendKeys(keys::F2);
      ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
      const std::string tag = "R" + std::to_string(run);
      session.SendKeys(std::string(keys::CtrlEnd) + tag);
      session.SendKeys(std::string(keys::Up) + std::string(keys::CtrlEnd) + tag);
      ASSERT_TRUE(session.WaitForText(39, 22, tag));
      FirstWrite save(session.Directory());
      session.SendKeys(keys::Esc);
      ASSERT_TRUE(save.Wait());
      std::this_thread::sleep_for(IntoTheSave());
      session.Kill(SIGKILL);
      session.WaitForExit();
    } else {
      session.WriteFile("events.ics", Calendar(run));
      FirstWrite save(session.Directory());
      const pid_t import = Spawn({TEMPORIA_NOTES_BINARY, "import", "events.ics", "NOTEFILE.TPR"},
                                 session.Directory());
      ASSERT_TRUE(save.Wait());
      std::this_thread::sleep_for(IntoTheSave());
      kill(import, SIGKILL);
      Wait(import);
    }
    const std::string found = AsNextOpenFindsIt(session);
    ExpectIntact(notes, found);
    if (HasFatalFailure() || HasFailure()) return;
    notes = found;
  }
}

}  // namespace
}  // namespace temporia::e2e
