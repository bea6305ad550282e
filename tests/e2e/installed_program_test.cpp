// The program as make install puts it into a prefix of its own: started from a directory that
// holds no HELP.TPR, F1 shows the help installed with it, and a printout finds the PDF module
// installed with it; started from directories without a CONFIG.TPR, it is one calendar in its
// home, which temporia-notes finds too.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

namespace fs = std::filesystem;

// Each test gets a prefix of its own: SetUp installs the build tree into a fresh temporary
// directory, Command names a program in it, and NewUser points HOME at its "user" directory. SetUp
// does not make that directory, so a test can tell by its existence whether the program has made
// anything there. TearDown removes the prefix with all the homes in it.
class InstalledProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "temporia-prefix-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so the pattern must be a modifiable
    // string and holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    prefix_ = pattern;
    // Open to nobody, who runs the program where permissions are to apply.
    fs::permissions(prefix_, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
    // Only standard output is dropped, so what a failing install reports on standard error still
    // shows in the test's output.
    const std::string command = std::string(CMAKE_COMMAND) + " --install '" + TEMPORIA_BUILD_DIR +
                                "' --prefix '" + prefix_.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    // A directory without its owner's permissions cannot be emptied, so they are added back first.
    // The error codes keep both calls from throwing, as where the test never made a "user"
    // directory.
    fs::permissions(prefix_ / "user", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(prefix_, ignored);
  }

  fs::path Command(const char* name) const { return prefix_ / "bin" / name; }

  // A user who has never run the program: a HOME of their own and no setting for the home.
  SessionOptions NewUser() const {
    return {.fakeTime = FakeNow,
            .environment = {{"HOME", (prefix_ / "user").string()},
                            {"TEMPORIA_HOME", ""},
                            {"XDG_DATA_HOME", ""}},
            .program = Command("temporia").string()};
  }
  // The default data directory below HOME, which applies because NewUser leaves both TEMPORIA_HOME
  // and XDG_DATA_HOME empty.
  fs::path Home() const { return prefix_ / "user/.local/share/temporia"; }

  fs::path prefix_;
};

// Binary mode keeps CR LF as stored. A file that cannot be opened reads as empty, so a comparison
// with expected bytes fails on it.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The whole screen as one line, so that a message wrapped at column 80 reads as written.
std::string ScreenText(const TerminalSession& session) {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += session.RowText(row);
  return text;
}

// For sessions begun with Start alone, and for coming back from the Notepad. The clock line shows
// that the calendar is drawn, and the tick after it that keys will be taken.
void WaitForTheCalendar(TerminalSession& session) {
  ASSERT_TRUE(session.WaitUntil(
      [&] { return RowContains(session, 1, " AM") || RowContains(session, 1, " PM"); },
      "the clock line"));
  ASSERT_TRUE(WaitForTheClockToTick(session));
}

TEST_F(InstalledProgram, ShowsItsOwnHelpWhereTheDirectoryHasNone) {
  TerminalSession session({.fakeTime = FakeNow, .program = Command("temporia").string()});
  StartOnTheCalendar(session);
  // With a HELP.TPR here the test would pass without the installed one ever being read.
  ASSERT_FALSE(fs::exists(session.Directory() / "HELP.TPR"));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::F1);
  EXPECT_TRUE(session.WaitUntil(
      [&] { return session.Picture().find("Help File: Calendar") != std::string::npos; },
      "the installed help"));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(InstalledProgram, SavesAPrintoutAsPdfWithTheModuleInstalledBesideIt) {
  TerminalSession session({.fakeTime = FakeNow,
                           .environment = {{"TEMPORIA_SPEAKER", "off"}},
                           .program = Command("temporia").string()});
  StartOnTheCalendar(session);
  PrintTheShownMonth(session);
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("LPT1-0001.pdf").substr(0, 5), "%PDF-");
}

TEST_F(InstalledProgram, IsOneCalendarInItsHomeFromEveryDirectory) {
  const std::string title = "Dentist 9:30";
  {
    TerminalSession first(NewUser());
    first.Start();
    WaitForTheCalendar(first);
    EXPECT_EQ(Contents(Home() / "CONFIG.TPR"), Shipped("CONFIG.TPR"));
    EXPECT_EQ(Contents(Home() / "IBMGRAPH.DRV"), Shipped("IBMGRAPH.DRV"));
    first.SendKeys(keys::F2);
    ASSERT_TRUE(first.WaitForText(35, 6, "Day ----Title----"));
    first.SendKeys(title);
    ASSERT_TRUE(first.WaitForText(39, 7, title));
    first.SendKeys(keys::Esc);
    WaitForTheCalendar(first);
    PrintTheShownMonth(first);
    ASSERT_TRUE(WaitForTheClockToTick(first));
    first.SendKeys(keys::Esc);
    EXPECT_EQ(first.WaitForExit(), 0);
    EXPECT_NE(ScreenText(first).find("temporia: printed " + (Home() / "LPT1-0001.pdf").string()),
              std::string::npos)
        << first.Picture();
    EXPECT_TRUE(fs::is_empty(first.Directory()));
  }
  EXPECT_TRUE(fs::exists(Home() / "LPT1.PRN"));
  EXPECT_EQ(Contents(Home() / "LPT1-0001.pdf").substr(0, 5), "%PDF-");

  TerminalSession second(NewUser());
  second.Start();
  WaitForTheCalendar(second);
  second.SendKeys(keys::F2);
  EXPECT_TRUE(second.WaitForText(35, 7, " 1: " + title));
  second.SendKeys(keys::Esc);
  WaitForTheCalendar(second);
  second.SendKeys(keys::Esc);
  EXPECT_EQ(second.WaitForExit(), 0);
  EXPECT_TRUE(fs::is_empty(second.Directory()));
  EXPECT_EQ(Contents(Home() / "CONFIG.TPR"), Shipped("CONFIG.TPR"));

  const fs::path third = prefix_ / "third";
  fs::create_directory(third);
  const std::string list =
      "cd '" + third.string() + "' && env -u TEMPORIA_HOME -u XDG_DATA_HOME HOME='" +
      (prefix_ / "user").string() + "' '" + Command("temporia-notes").string() + "' list 2>'" +
      (prefix_ / "stderr").string() + "'";
  std::FILE* listed = popen(list.c_str(), "r");
  ASSERT_NE(listed, nullptr);
  std::string out;
  for (int c; (c = std::fgetc(listed)) != EOF;) out += static_cast<char>(c);
  EXPECT_EQ(pclose(listed), 0);
  EXPECT_EQ(out, "2026-12-01  " + title + "\n");
  EXPECT_EQ(Contents(prefix_ / "stderr"), "");
}

// The line the manual gives for ~/.bashrc, in a new user's interactive shell: quiet before the
// calendar's first start, when it has no home yet, and after it, on an empty week.
TEST_F(InstalledProgram, TheAgendaInTheShellsStartUpFileIsQuiet) {
  const fs::path user = prefix_ / "user";
  fs::create_directory(user);
  std::ofstream(user / ".bashrc")
      << "command -v temporia-notes >/dev/null && temporia-notes agenda\n";
  // The shell on a terminal of its own (script's), as a user's is, its standard error kept apart.
  const std::string shell =
      "cd '" + user.string() + "' && env -i HOME='" + user.string() + "' PATH='" +
      (prefix_ / "bin").string() + ":/usr/bin:/bin' script -qec \"bash -i -c true 2>'" +
      (prefix_ / "err").string() + "'\" /dev/null >'" + (prefix_ / "out").string() + "'";
  for (const char* when : {"before the first start", "after it"}) {
    if (std::string(when) == "after it") {
      TerminalSession first(NewUser());
      first.Start();
      WaitForTheCalendar(first);
      first.SendKeys(keys::Esc);
      ASSERT_EQ(first.WaitForExit(), 0);
      ASSERT_TRUE(fs::exists(Home() / "NOTEFILE.TPR"));
    }
    EXPECT_EQ(std::system(shell.c_str()), 0) << when;
    EXPECT_EQ(Contents(prefix_ / "err"), "") << when;
    EXPECT_EQ(Contents(prefix_ / "out"), "") << when;
  }
}

TEST_F(InstalledProgram, ADirectoryWithItsOwnConfigurationKeepsItsOwnCalendar) {
  TerminalSession session(NewUser());
  StartOnTheCalendar(session);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(fs::exists(session.Directory() / "NOTEFILE.TPR"));
  // Nothing in this test makes the "user" directory, so its absence shows that the program made no
  // home.
  EXPECT_FALSE(fs::exists(prefix_ / "user"));
}

// One line that names the path, exit code 1, and the terminal as it was: no screen of the
// program's drawn.
TEST_F(InstalledProgram, AHomeThatCannotBeUsedIsOneLineAndExitCode1) {
  fs::create_directories(prefix_ / "user");
  // A plain file where a directory is needed serves two cases: as the home itself, and as the
  // parent of one.
  std::ofstream(prefix_ / "user/file") << "in the way\n";
  struct Case {
    std::string home;
    std::string user;  // HOME
    std::string message;
    bool unprivileged = false;
  };
  const std::string user = (prefix_ / "user").string();
  // In the last two cases the home is valid but the unprivileged run may not write in "user": one
  // must make a directory there, the other finds the directory already made.
  const Case cases[] = {
      {"notes", user, "TEMPORIA_HOME is not an absolute path: notes"},
      {user + "/file", user, "the calendar's home " + user + "/file is not a directory"},
      {user + "/file/cal", user,
       "cannot make the calendar's home " + user + "/file/cal: Not a directory"},
      {"", "", "no home directory for the calendar: set HOME or TEMPORIA_HOME"},
      {user + "/cal", user, "cannot make the calendar's home " + user + "/cal: Permission denied",
       true},
      {user, user, "cannot write in the calendar's home " + user + ": Permission denied", true},
  };
  for (const Case& c : cases) {
    SessionOptions options = NewUser();
    options.environment["TEMPORIA_HOME"] = c.home;
    options.environment["HOME"] = c.user;
    options.unprivileged = c.unprivileged;
    TerminalSession session(options);
    session.Start();
    const std::string line = "temporia: " + c.message;
    // Finding the line at offset 0 means that it starts in the top left corner, with nothing
    // before it.
    EXPECT_TRUE(session.WaitUntil([&] { return ScreenText(session).find(line) == 0; }, line));
    EXPECT_EQ(session.WaitForExit(), 1) << c.home;
    const std::string screen = ScreenText(session);
    // All after the message must be blank. The first case's line is 54 characters long, so any
    // other character from offset 54 to the end of row 25 fails the test.
    EXPECT_EQ(screen.find_first_not_of(' ', line.size()), std::string::npos) << session.Picture();
    // A home that is refused must not make the program fall back on the directory it was started
    // from.
    for (const char* file : {"CONFIG.TPR", "NOTEFILE.TPR"})
      EXPECT_FALSE(fs::exists(session.Directory() / file)) << c.home;
  }
  EXPECT_FALSE(fs::exists(prefix_ / "user/cal"));
}

}  // namespace
}  // namespace temporia::e2e
