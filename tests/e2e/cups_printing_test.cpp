// Printing through a real print server (e2e/cups_server.h): F3 and RETURN with TEMPORIA_LPT1=cups
// hand the month to a queue as one PDF job, a queue that cannot print is a printer that is not
// responding, a job the server turns away ends the program, and temporia-print --cups sends a
// stored printout the same way.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/calendar_session.h"
#include "e2e/cups_server.h"
#include "e2e/loopback_server.h"
#include "printing/expected_page.h"

namespace temporia::e2e {
namespace {

using testing::ExpectedPage;
using testing::GenericCodes;

// An upper limit, not a delay: it bounds the wait for a job to reach the server and the wait for
// the program to end after a refused one.
constexpr auto JobTimeout = 20s;

// GoogleTest builds a new fixture for each test, so each has a server of its own; that is why the
// tests can name Desk-1 and expect exact job counts.
class CupsPrinting : public ::testing::Test {
 protected:
  // The system's paper is Letter, so that a job on A4 shows the queue's paper was taken.
  SessionOptions Options(const std::string& setting, const std::string& address) const {
    return {.fakeTime = FakeNow,
            .environment = {{"TEMPORIA_SPEAKER", "off"},
                            {"TEMPORIA_LPT1", setting},
                            {"CUPS_SERVER", address},
                            {"PAPERSIZE", "letter"}}};
  }
  // The usual case, the fixture's own server; the other overload lets a test aim at an address
  // where nobody listens.
  SessionOptions Options(const std::string& setting) const {
    return Options(setting, server.Address());
  }

  // The text pdftotext reads, and what pdfinfo says, of a job's document.
  std::string Run(const std::string& tool, const std::string& job) const {
    // Each call overwrites the same job.pdf, so jobs are examined one after another, never side by
    // side.
    const std::filesystem::path file = server.Directory() / "job.pdf";
    std::ofstream(file, std::ios::binary) << job;
    // pdftotext writes to a file beside its input unless the output is given as "-"; pdfinfo
    // prints to standard output by itself.
    return RunCommand(tool + " " + file.string() + (tool == PDFTOTEXT ? " -" : ""),
                      server.Directory())
        .output;
  }

  ::testing::AssertionResult Completed(const std::string& job) const {
    // At most 200 looks 50 ms apart, ten seconds and the time the queries take. A job may have its
    // document on the server before it counts as completed, so one look would not do.
    for (int tries = 0; tries < 200; ++tries) {
      // The blank after the name keeps Desk-1 from matching Desk-10.
      if (server.CompletedJobs("Desk").find(job + " ") != std::string::npos)
        return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(50ms);
    }
    return ::testing::AssertionFailure()
           << job << " is not completed: " << server.CompletedJobs("Desk");
  }

  // Sessions are locals of the test bodies, so they are destroyed before this server is.
  CupsServer server;
};

// The paths of the files mapped into a process, libraries among them. A line of maps without a
// slash, such as the heap's, is skipped, and the set folds a library's several segments into one
// entry, so two snapshots can be compared directly.
std::set<std::string> MappedFiles(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> files;
  for (std::string line; std::getline(maps, line);)
    if (const auto slash = line.find('/'); slash != std::string::npos)
      files.insert(line.substr(slash));
  return files;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search resumes one character on, so overlapping matches count too: "aa" is in "aaa" twice.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The value pdfinfo gives for name.
std::string Field(const std::string& info, const std::string& name) {
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(name + ":")) {
      // The colon belongs to the match, and the value starts at the first character after it that
      // is not a blank: for "Pages:   1" the search starts at index 6 and gives "1".
      const std::size_t value = line.find_first_not_of(' ', name.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  return "";
}

void TypeATitle(TerminalSession& session, const std::string& title) {
  // A failed ASSERT in a helper returns from that helper only; this macro stops here as well, so
  // that Esc is not sent to a screen that is not the Notepad.
  ASSERT_NO_FATAL_FAILURE(TypeATitleInTheNotepad(session, title));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(WaitForTheClockToTick(session));
}

TEST_F(CupsPrinting, F3PrintsTheMonthOnTheDefaultQueueAsOneCompletedPdfJobOnItsPaper) {
  TerminalSession session(Options("cups"));
  StartOnTheCalendar(session);
  TypeATitle(session, "Dentist 9:30");
  // Taken after the Notepad and before the first printout, so that only what printing maps and
  // leaves behind can make a difference.
  const std::set<std::string> idle = MappedFiles(session.Pid());
  PrintTheShownMonth(session);
  EXPECT_EQ(MappedFiles(session.Pid()), idle) << "a printing library stayed in the calendar";
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);

  const std::vector<std::string> jobs = server.WaitForJobs(1, JobTimeout);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(Completed("Desk-1"));
  // A wait of 0 ms takes what is there now. Coming after Desk-1 has completed, it shows that the
  // one printout did not become two jobs.
  EXPECT_EQ(server.WaitForJobs(2, 0ms).size(), 1u);
  EXPECT_TRUE(server.SpoolHolds("TEMPORIA December 2026"));
  ASSERT_EQ(jobs[0].substr(0, 5), "%PDF-");
  const std::string text = Run(PDFTOTEXT, jobs[0]);
  EXPECT_NE(text.find("December"), std::string::npos) << text;
  EXPECT_NE(text.find("Dentist 9:30"), std::string::npos) << text;
  const std::string info = Run(PDFINFO, jobs[0]);
  EXPECT_EQ(Field(info, "Pages"), "1") << info;
  // Letter, the system's paper in Options, would read 612 x 792 pts here.
  EXPECT_EQ(Field(info, "Page size"), "595.276 x 841.89 pts (A4)") << info;

  // The printed stream is in LPT1.PRN as ever, and the sheet went to the queue alone.
  const ExpectedPage page(GenericCodes, false, false);
  const auto title = [](int day, int line) {
    return day == 1 && line == 1 ? std::string("Dentist 9:30") : std::string();
  };
  EXPECT_EQ(session.ReadFile("LPT1.PRN"), "\r\x1B@\r" +
                                              page.Page(12, 2026, 2, 31, title, "IBMGRAPH.DRV") +
                                              "\f\r" + page.Normal() + "\x1B@");
  EXPECT_FALSE(std::filesystem::exists(session.Directory() / "LPT1-0001.pdf"));
}

TEST_F(CupsPrinting, AQueueThatCannotPrintIsNotRespondingAndTheEndSaysWhyOnce) {
  struct Case {
    std::string setting;
    std::string address;
    std::string reason;
  };
  // The address serves twice, as CUPS_SERVER for the last case and inside the reason expected from
  // it.
  const std::string nobody = "127.0.0.1:" + std::to_string(UnusedPort());
  // The first three cases reach the server and fail on the queue; the last names a good queue but
  // finds no server.
  const std::vector<Case> cases = {
      {"cups:NOQUEUE", server.Address(), "The printer or class does not exist."},
      {"cups:Stopped", server.Address(), "the queue is stopped: Paper jam"},
      {"cups:Closed", server.Address(), "the queue does not accept jobs"},
      {"cups:Desk", nobody, "no print server answers at " + nobody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting + " at " + c.address);
    TerminalSession session(Options(c.setting, c.address));
    StartOnTheCalendar(session);
    // Two attempts in one session, so that the count of 1 after the exit proves the reason is
    // reported once and not once per attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
      session.SendKeys(keys::F3);
      ASSERT_TRUE(session.WaitForText(3, 20, "The Printer Is Not Responding."));
      session.SendKeys(keys::Esc);
      ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 20, "Month  :"); },
                                    "the calendar's legend"));
      ASSERT_TRUE(WaitForTheClockToTick(session));
    }
    EXPECT_FALSE(ScreenShows(session, "not responding:")) << "said while the calendar shows";
    session.SendKeys(keys::Esc);
    EXPECT_EQ(session.WaitForExit(), 0);
    const std::string report =
        "temporia: the printer " + c.setting + " is not responding: " + c.reason;
    EXPECT_EQ(Count(session.Output(), report), 1u) << session.Output();
  }
  // Checked after all the cases, so it covers every attempt made above.
  EXPECT_TRUE(server.WaitForJobs(1, 0ms).empty());
}

TEST_F(CupsPrinting, AJobTheServerRefusesEndsTheProgramWithRuntimeError160AndItsReason) {
  TerminalSession session(Options("cups:Refusing"));
  StartOnTheCalendar(session);
  session.SendKeys(keys::F3);
  ASSERT_TRUE(session.WaitForText(3, 24, "PRN Driver: IBMGRAPH.DRV"));
  // PrintTheShownMonth does not fit here: it waits for the calendar to come back, and this
  // printout ends the program instead.
  session.SendKeys(keys::Enter);
  EXPECT_EQ(session.WaitForExit(JobTimeout), 160);
  EXPECT_NE(session.Output().find("Runtime error 160\r\nLPT1: cups:Refusing: the job was not "
                                  "taken: Unauthorized; the printout is in LPT1.PRN"),
            std::string::npos)
      << session.Output();
  // The message sends the user to LPT1.PRN, so the file must hold a printout; the size is only a
  // lower bound, not the exact stream.
  EXPECT_GT(session.ReadFile("LPT1.PRN").size(), 2000u);
  EXPECT_TRUE(server.WaitForJobs(1, 0ms).empty());
}

TEST_F(CupsPrinting, WithoutTheModulesThePrintoutStaysInLpt1PrnAndTheEndSaysWhyOnce) {
  SessionOptions options = Options("cups:Desk");
  // With this option the test expects the program not to get at its printing module: the message
  // at the end has to name temporia-cups.so.
  options.copyOfProgram = true;
  TerminalSession lonely(options);
  StartOnTheCalendar(lonely);
  // The second printout shows that the first failure neither ends the program nor is reported
  // again. Waiting for a tick after each keeps the next key from being lost in a redraw.
  for (int printout = 0; printout < 2; ++printout) {
    PrintTheShownMonth(lonely);
    ASSERT_TRUE(WaitForTheClockToTick(lonely));
  }
  lonely.SendKeys(keys::Esc);
  EXPECT_EQ(lonely.WaitForExit(), 0);
  // Twice the bound used for the single refused printout, since both printouts must be in the
  // file.
  EXPECT_GT(lonely.ReadFile("LPT1.PRN").size(), 4000u);
  EXPECT_EQ(
      Count(lonely.Output(), "the printout is in LPT1.PRN, but it could not go to cups:Desk: "), 1u)
      << lonely.Output();
  EXPECT_NE(lonely.Output().find("temporia-cups.so"), std::string::npos) << lonely.Output();
  EXPECT_TRUE(server.WaitForJobs(1, 0ms).empty());
}

TEST_F(CupsPrinting, TemporiaPrintSendsAStoredPrintoutAsOneJobOfAllItsPages) {
  const std::string data = std::string(TEMPORIA_SOURCE_DIR) + "/tests/dotmatrix/data/";
  const std::string months = (server.Directory() / "months.prn").string();
  {
    // The inner block closes the stream, so that months.prn is complete on disk before
    // temporia-print reads it. The two captures follow each other as one stream and come out as
    // two pages.
    std::ofstream both(months, std::ios::binary);
    for (const char* month : {"march-2024-bold.prn", "march-2024-microprint.prn"})
      both << std::ifstream(data + month, std::ios::binary).rdbuf();
  }
  // The assignment in front of the command is shell syntax and sets CUPS_SERVER for that one
  // process.
  const std::string print =
      "CUPS_SERVER=" + server.Address() + " " + TEMPORIA_PRINT_BINARY + " --cups ";
  const CommandResult named = RunCommand(print + "Desk " + months, server.Directory());
  EXPECT_EQ(named.status, 0) << named.errors;
  EXPECT_EQ(named.output, months + ": 2 pages to Desk\n");
  const CommandResult refused = RunCommand(print + "Stopped " + months, server.Directory());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "temporia-print: Stopped: the queue is stopped: Paper jam (paused)\n");
  // Past the page limit, the pages up to it go, and the rest is named.
  const CommandResult limited =
      RunCommand(print + "--max-pages 1 Desk " + months, server.Directory());
  // The status is 1 although a page was printed: output names what went to the queue, errors what
  // was left out.
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.output, months + ": 1 page to Desk\n");
  EXPECT_EQ(limited.errors, "temporia-print: " + months +
                                ": stopped after 1 page, the most it prints; the rest of the "
                                "stream is not printed (--max-pages N prints more)\n");

  // Three runs, two jobs: the refused one adds none. jobs[0] is the full printout and jobs[1] the
  // one cut at a page.
  const std::vector<std::string> jobs = server.WaitForJobs(2, JobTimeout);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(Field(Run(PDFINFO, jobs[0]), "Pages"), "2");
  // Once per page, which shows that both captures are in the one document.
  EXPECT_EQ(Count(Run(PDFTOTEXT, jobs[0]), "March"), 2u);
  EXPECT_EQ(Field(Run(PDFINFO, jobs[1]), "Pages"), "1");
  EXPECT_TRUE(Completed("Desk-1"));
  // A stored printout's job is titled by its file name, where the calendar's own carries the month
  // and year.
  EXPECT_TRUE(server.SpoolHolds("TEMPORIA months.prn"));
}

}  // namespace
}  // namespace temporia::e2e
