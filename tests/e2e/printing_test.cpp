// Printing from the real program: F3 and RETURN put the shown month where TEMPORIA_LPT1 says;
// a destination that fails ends the program saying why, or is named at its end when the printout
// was given up; none is one of its own files, and nothing a print command starts outlives it.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/calendar_session.h"
#include "printing/expected_page.h"

namespace temporia::e2e {
namespace {

using testing::ExpectedPage;
using testing::GenericCodes;

SessionOptions Options() {
  return {.fakeTime = FakeNow, .environment = {{"TEMPORIA_SPEAKER", "off"}}};
}

std::string NoNotes(int, int) {
  return "";
}

::testing::AssertionResult WaitForTheLegend(TerminalSession& session) {
  // Printing polls for keys between its writes; it is done in moments, not a second a poll.
  return session.WaitUntil([&] { return RowContains(session, 20, "Month  :"); },
                           "the calendar's legend after the printout", 10s);
}

::testing::AssertionResult ToThePrintPrompt(TerminalSession& session) {
  session.SendKeys(keys::F3);
  return session.WaitForText(3, 24, "PRN Driver: IBMGRAPH.DRV");
}

// The report under which the program ended, as it wrote it once the screen was given back.
::testing::AssertionResult WaitForTheReport(TerminalSession& session, const std::string& error,
                                            const std::string& reason) {
  return session.WaitUntil(
      [&] { return session.Output().find(error + "\r\n" + reason) != std::string::npos; },
      "\"" + error + "\" and under it \"" + reason + "\"");
}

TEST(Printing, F3AndReturnPutTheShownMonthIntoTheFileOfTemporiaLpt1) {
  TerminalSession session(Options());
  session.SetEnvironment("TEMPORIA_LPT1", (session.Directory() / "page.prn").string());
  StartOnTheCalendar(session);
  ASSERT_TRUE(ToThePrintPrompt(session));
  EXPECT_EQ(session.Text(3, 20, 20), "When Ready to Print,");
  session.SendKeys(keys::Enter);
  ASSERT_TRUE(WaitForTheLegend(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);

  const ExpectedPage page(GenericCodes, false, false);
  // December 2026 begins on a Tuesday and has 31 days.
  EXPECT_EQ(session.ReadFile("page.prn"), "\r\x1B@\r" +
                                              page.Page(12, 2026, 2, 31, NoNotes, "IBMGRAPH.DRV") +
                                              "\f\r" + page.Normal() + "\x1B@");
  EXPECT_FALSE(std::filesystem::exists(session.Directory() / "LPT1.PRN"));
}

TEST(Printing, WithoutASettingThePageGoesToLpt1PrnAndToAPdfBesideIt) {
  TerminalSession session(Options());
  StartOnTheCalendar(session);
  for (int printout = 1; printout <= 2; ++printout) {
    ASSERT_TRUE(ToThePrintPrompt(session));
    session.SendKeys(keys::Enter);
    ASSERT_TRUE(WaitForTheLegend(session));
    ASSERT_TRUE(WaitForTheClockToTick(session));
  }
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);

  const ExpectedPage page(GenericCodes, false, false);
  const std::string printout = "\r\x1B@\r" + page.Page(12, 2026, 2, 31, NoNotes, "IBMGRAPH.DRV") +
                               "\f\r" + page.Normal() + "\x1B@";
  EXPECT_EQ(session.ReadFile("LPT1.PRN"), printout + printout);
  for (const char* sheet : {"LPT1-0001.pdf", "LPT1-0002.pdf"})
    EXPECT_EQ(session.ReadFile(sheet).substr(0, 5), "%PDF-") << sheet;
  EXPECT_FALSE(std::filesystem::exists(session.Directory() / "LPT1-0003.pdf"));
}

TEST(Printing, APrinterDeviceThatIsNotThereIsNotResponding) {
  TerminalSession session(Options());
  session.SetEnvironment("TEMPORIA_LPT1", "/dev/temporia-e2e-no-printer");
  StartOnTheCalendar(session);
  session.SendKeys(keys::F3);
  ASSERT_TRUE(session.WaitForText(3, 20, "The Printer Is Not Responding."));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 20, "Month  :"); },
                                "the calendar's legend"));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

// A set but empty TEMPORIA_LPT1 is no setting: the virtual printer prints.
TEST(Printing, AnEmptySettingIsNoSetting) {
  TerminalSession session(Options());
  session.SetEnvironment("TEMPORIA_LPT1", "");
  StartOnTheCalendar(session);
  ASSERT_TRUE(ToThePrintPrompt(session));
  session.SendKeys(keys::Enter);
  ASSERT_TRUE(WaitForTheLegend(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.ReadFile("LPT1.PRN").starts_with("\r\x1B@\r"));
  EXPECT_EQ(session.ReadFile("LPT1-0001.pdf").substr(0, 5), "%PDF-");
}

// A print queue gets a job for a page only: ESC at the prompt runs nothing, and RETURN sends the
// readiness bytes ahead of the page.
TEST(Printing, APrintCommandRunsForAPageOnly) {
  TerminalSession session(Options());
  session.SetEnvironment("TEMPORIA_LPT1", "|cat >> job.prn; echo run >> runs; exit 3");
  StartOnTheCalendar(session);
  ASSERT_TRUE(ToThePrintPrompt(session));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(WaitForTheLegend(session));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  EXPECT_FALSE(std::filesystem::exists(session.Directory() / "runs"));

  ASSERT_TRUE(ToThePrintPrompt(session));
  session.SendKeys(keys::Enter);
  EXPECT_EQ(session.WaitForExit(10s), 160);
  EXPECT_TRUE(WaitForTheReport(
      session, "Runtime error 160",
      "LPT1: |cat >> job.prn; echo run >> runs; exit 3: ended with exit status 3"));
  const ExpectedPage page(GenericCodes, false, false);
  EXPECT_EQ(session.ReadFile("job.prn"), "\r\x1B@\r" +
                                             page.Page(12, 2026, 2, 31, NoNotes, "IBMGRAPH.DRV") +
                                             "\f\r" + page.Normal() + "\x1B@");
  EXPECT_EQ(session.ReadFile("runs"), "run\n");
}

// A loaded machine may take seconds to end or start a process.
bool Gone(pid_t pid) {
  for (int i = 0; i < 2000; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    if (!(stat >> number >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

std::vector<pid_t> PidsIn(const TerminalSession& session) {
  std::ifstream in(session.Directory() / "pids");
  std::vector<pid_t> pids;
  for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
  return pids;
}

// One in the command's process group, one moved to a session of its own; the shell waits.
const std::string NeverEnding =
    "|sleep 1000 & echo $! >> pids; setsid -f sh -c 'echo $$ >> pids; exec sleep 1000'; "
    "sleep 1000";

// The calendar at the print prompt with NeverEnding as its printer.
void ToThePromptOfANeverEndingCommand(TerminalSession& session) {
  session.SetEnvironment("TEMPORIA_LPT1", NeverEnding);
  StartOnTheCalendar(session);
  ASSERT_TRUE(ToThePrintPrompt(session));
}

// A machine so loaded that the shell has not started both processes within the 3 s the calendar
// gives a command after its page sees the calendar end the command first; such a run shows
// nothing, and the case is run again.
constexpr int RunsUnderLoad = 3;

// The calendar waits a few seconds for a command that never ends, not for ever, and leaves none
// of it behind, wherever it went.
TEST(Printing, APrintCommandThatNeverEndsIsEndedWithAllItStarted) {
  for (int run = 1; run <= RunsUnderLoad; ++run) {
    TerminalSession session(Options());
    ASSERT_NO_FATAL_FAILURE(ToThePromptOfANeverEndingCommand(session));
    const auto start = std::chrono::steady_clock::now();
    session.SendKeys(keys::Enter);
    EXPECT_EQ(session.WaitForExit(10s), 160);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
    EXPECT_TRUE(WaitForTheReport(
        session, "Runtime error 160",
        "LPT1: " + NeverEnding + ": still running 3 s after the end of its page, and ended"));
    for (const pid_t pid : PidsIn(session)) EXPECT_TRUE(Gone(pid)) << pid;
    if (PidsIn(session).size() == 2) return;
  }
  FAIL() << "the command never started both processes";
}

// Killed while the command runs, the program can do nothing more; what it started is ended all
// the same.
TEST(Printing, NothingAPrintCommandStartedOutlivesTheProgramKilled) {
  for (int run = 1; run <= RunsUnderLoad; ++run) {
    TerminalSession session(Options());
    ASSERT_NO_FATAL_FAILURE(ToThePromptOfANeverEndingCommand(session));
    session.SendKeys(keys::Enter);
    // The screen stands still meanwhile, so the file is watched on its own.
    for (int i = 0; i < 1000 && PidsIn(session).size() < 2; ++i) std::this_thread::sleep_for(5ms);
    session.Kill(SIGKILL);
    const std::optional<int> ended = session.WaitForExit();
    for (const pid_t pid : PidsIn(session)) EXPECT_TRUE(Gone(pid)) << pid;
    if (ended == 160) continue;  // the calendar ended the command first
    EXPECT_EQ(ended, 128 + SIGKILL);
    EXPECT_EQ(PidsIn(session).size(), 2u);
    return;
  }
  FAIL() << "the command never started both processes before the calendar ended it";
}

struct FaultCase {
  const char* name;
  bool unprivileged;
  std::string destination;  // in the session's directory unless it starts with /
  std::string reason;       // after "LPT1: " and the destination's path
};

const FaultCase FaultCases[] = {
    {"a device that refuses every write", false, "/dev/full", ": No space left on device"},
    {"a file the user may not create", true, "out.prn", ": Permission denied"},
    {"a directory", false, "/", ": Is a directory"},
    {"a file in a directory that is not there", false, "no-such-directory/out.prn",
     ": No such file or directory"},
};

std::string PathOf(TerminalSession& session, const FaultCase& c) {
  return c.destination.starts_with("/") ? c.destination
                                        : (session.Directory() / c.destination).string();
}

// F3 on the calendar printing to path, until the dialog says the printer is not responding. The
// note file is made beforehand and anybody may write it: an unprivileged user cannot make one in
// the session's directory.
void ToTheNotRespondingDialog(TerminalSession& session, const std::string& path) {
  session.SetEnvironment("TEMPORIA_LPT1", path);
  session.WriteFile("NOTEFILE.TPR", "");
  std::filesystem::permissions(session.Directory() / "NOTEFILE.TPR", std::filesystem::perms::all);
  StartOnTheCalendar(session);
  session.SendKeys(keys::F3);
  ASSERT_TRUE(session.WaitForText(3, 20, "The Printer Is Not Responding."));
}

// The not-responding dialog comes first; I goes on regardless, and the first page byte fails.
TEST(Printing, ADestinationThatFailsEndsTheProgramWithItsPathAndTheSystemsReason) {
  for (const FaultCase& c : FaultCases) {
    SCOPED_TRACE(c.name);
    TerminalSession session({.fakeTime = FakeNow, .unprivileged = c.unprivileged});
    const std::string path = PathOf(session, c);
    ASSERT_NO_FATAL_FAILURE(ToTheNotRespondingDialog(session, path));
    session.SendKeys("I");
    EXPECT_EQ(session.WaitForExit(), 160);
    EXPECT_TRUE(WaitForTheReport(session, "Runtime error 160", "LPT1: " + path + c.reason));
  }
}

// ESC gives the printout up; the reason the dialog has no room for is told once the screen is
// given back, and the end is still an orderly one.
TEST(Printing, ADestinationGivenUpAtTheDialogIsNamedWithTheSystemsReasonAtTheEnd) {
  for (const FaultCase& c : FaultCases) {
    SCOPED_TRACE(c.name);
    TerminalSession session({.fakeTime = FakeNow, .unprivileged = c.unprivileged});
    const std::string path = PathOf(session, c);
    ASSERT_NO_FATAL_FAILURE(ToTheNotRespondingDialog(session, path));
    session.SendKeys(keys::Esc);
    ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 20, "Month  :"); },
                                  "the calendar's legend"));
    session.SendKeys(keys::Esc);
    EXPECT_EQ(session.WaitForExit(), 0);
    EXPECT_TRUE(session.WaitUntil(
        [&] {
          return session.Output().find("temporia: the printer was not responding: LPT1: " + path +
                                       c.reason + "\r\n") != std::string::npos;
        },
        "the reason on standard error"));
  }
}

// A printout appended to the note file would end every later lookup of it; the files the program
// reads are no printer either.
TEST(Printing, NoneOfTheProgramsOwnFilesIsAPrinter) {
  for (const char* own : {"NOTEFILE.TPR", "CONFIG.TPR", "IBMGRAPH.DRV", "HELP.TPR"}) {
    SCOPED_TRACE(own);
    TerminalSession session(Options());
    session.WriteFile("HELP.TPR", Shipped("HELP.TPR"));
    session.SetEnvironment("TEMPORIA_LPT1", own);
    StartOnTheCalendar(session);
    const std::string before = session.ReadFile(own);
    session.SendKeys(keys::F3);
    EXPECT_EQ(session.WaitForExit(), 5);
    EXPECT_TRUE(
        WaitForTheReport(session, "Runtime error 5", "LPT1: " + std::string(own) + ": is "));
    EXPECT_NE(session.Output().find(", one of TEMPORIA's own files, not a printer\r\n"),
              std::string::npos);
    EXPECT_EQ(session.ReadFile(own), before);
  }
}

// Every file in the directory and below, with its bytes.
std::map<std::string, std::string> FilesIn(const TerminalSession& session) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(session.Directory()))
    if (entry.is_regular_file()) {
      const std::string name = entry.path().lexically_relative(session.Directory()).string();
      files[name] = session.ReadFile(name);
    }
  return files;
}

// A name the program would take for one of its files, whatever its case and whether a file is
// there yet or not, is no printer either: a printout made under it would be read as that file at
// the next start. Nor is a name the note file keeps its journal, kept months or sync state under.
TEST(Printing, NoNameThatTheProgramTakesForOneOfItsFilesIsAPrinter) {
  struct Case {
    const char* stored;   // the note file or HELP.TPR under this name, when given
    const char* setting;  // in the session's directory
    const char* own;
  };
  const Case cases[] = {
      {"notefile.tpr", "NOTEFILE.TPR", ".\\NOTEFILE.TPR"},
      {"help.tpr", "HELP.TPR", "HELP.TPR"},
      {nullptr, "help.tpr", "HELP.TPR"},
      {nullptr, "Config.Tpr", "CONFIG.TPR"},
      {nullptr, "ibmgraph.drv", "IBMGRAPH.DRV"},
      {nullptr, "NOTEFILE.TPR.id", "a side file of .\\NOTEFILE.TPR"},
      {nullptr, "notefile.tpr.sync", "a side file of .\\NOTEFILE.TPR"},
      {nullptr, "NOTEFILE.TPR.journal", "a side file of .\\NOTEFILE.TPR"},
      {nullptr, "NOTEFILE.TPR.journal-unused-2", "a side file of .\\NOTEFILE.TPR"},
      {nullptr, "NOTEFILE.TPR.kept", "a side file of .\\NOTEFILE.TPR"},
      {nullptr, "NOTEFILE.TPR.conflicts/x.prn", "a side file of .\\NOTEFILE.TPR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    TerminalSession session(Options());
    if (c.stored != nullptr) session.WriteFile(c.stored, "");
    const std::string setting = (session.Directory() / c.setting).string();
    session.SetEnvironment("TEMPORIA_LPT1", setting);
    StartOnTheCalendar(session);
    const std::map<std::string, std::string> before = FilesIn(session);
    session.SendKeys(keys::F3);
    EXPECT_EQ(session.WaitForExit(), 5);
    EXPECT_TRUE(WaitForTheReport(
        session, "Runtime error 5",
        "LPT1: " + setting + ": is " + c.own + ", one of TEMPORIA's own files, not a printer"));
    EXPECT_EQ(FilesIn(session), before);
  }
}

// A printer driver file whose codes feed paper would eject sheets by the thousand: the virtual
// printer stops the printout, saves none of its blank sheets, and says why.
TEST(Printing, APrintoutThatGoesOnEjectingSheetsIsStopped) {
  TerminalSession session(Options());
  std::string feeds;
  for (int code = 0; code < 13; ++code) feeds += std::string(30, '\f') + "\r\n";
  session.WriteFile("FEEDS.DRV", feeds);
  session.WriteFile("CONFIG.TPR",
                    std::string(QuietConfig.substr(0, QuietConfig.rfind("IBM"))) + "FEEDS.DRV\r\n");
  session.Start();
  ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 1, " AM"); }, "the clock line"));
  session.SendKeys(keys::F3);
  EXPECT_EQ(session.WaitForExit(), 160);
  EXPECT_TRUE(WaitForTheReport(session, "Runtime error 160",
                               "LPT1: the printout ejected more than 10 sheets, where a month "
                               "takes one: stopped (do the printer driver file's codes feed "
                               "paper?)"));
  EXPECT_FALSE(std::filesystem::exists(session.Directory() / "LPT1-0001.pdf"));
}

}  // namespace
}  // namespace temporia::e2e
