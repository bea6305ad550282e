#include "platform/linux/printers/lpt1_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime_error.h"
#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length travels with the view, so no terminating zero is needed or sent.
void Write(Lpt1Printer& printer, std::string_view bytes) {
  printer.WriteDevice({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Zero means that nothing was thrown. An exception of another type passes through and fails the
// test.
int RuntimeErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& error) {
    return error.code;
  }
  return 0;
}

// The line under "Runtime error N": what failed and why.
std::string ReasonOf(const std::function<void()>& action) {
  // Runs the action itself, so a test that also uses RuntimeErrorOf on the same write makes a
  // second attempt, and the fault has to repeat.
  try {
    action();
  } catch (const RuntimeError& error) {
    return error.reason;
  }
  return "no runtime error";
}

// What a printout sends before its page: the readiness check's carriage return, the
// initialisation before the prompt and the next readiness check.
void PrepareForPage(Lpt1Printer& printer) {
  printer.PrintCharacter('\r');
  Write(printer, "\x1B@");
  printer.PrintCharacter('\r');
}

// Gone, or ended and waiting to be reaped by whoever took it over.
bool Gone(pid_t pid) {
  // Waits at most 200 times 5 ms, about a second. The stat line starts with the number, the name
  // in brackets and the state; splitting at blanks works only while the name has none, as with
  // "(sleep)".
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    if (!(stat >> number >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A command writes in its own time; the test gives it a moment.
bool Written(const std::filesystem::path& file) {
  for (int i = 0; i < 400; ++i) {
    std::error_code error;
    // The shell creates the file before echo fills it, so being there is not enough. On an error
    // file_size returns the largest value, which is above zero, hence the second condition.
    if (std::filesystem::file_size(file, error) > 0 && !error) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A missing file gives an empty list, so callers check the count before they use an entry.
std::vector<pid_t> PidsIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<pid_t> pids;
  for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
  return pids;
}

bool HoldsPids(const std::filesystem::path& file, std::size_t count) {
  for (int i = 0; i < 400; ++i) {
    if (PidsIn(file).size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A print command runs on its own; the test gives it a moment to get to its end.
bool BecomesNotReady(Lpt1Printer& printer) {
  // Gives up after about two seconds, 400 times 5 ms, and then returns false.
  for (int i = 0; i < 400; ++i) {
    if (printer.Status() != PrinterReady) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class Lpt1PrinterTest : public ::testing::Test {
 protected:
  FakeMachine machine;  // for its temporary current directory
  int activity = 0;
  std::function<void()> noteActivity = [this] { ++activity; };
};

TEST(BiosStatusTest, ParallelPortAndUsbPrinterStatusesGetTheBiosMeaning) {
  struct Case {
    const char* what;
    int parallel;
    int usb;
    int bios;
  };
  // The BIOS value is the port's with the acknowledge and error bits, 0x48, inverted: 0xD8 becomes
  // 0x90, which is 144. The USB byte has no acknowledge or busy bit, so only 0x08 is inverted and
  // 0x80 added: 0x18 gives 0x90 as well.
  const Case cases[] = {
      {"ready", 0xD8, 0x18, 144},
      {"off line", 0xC8, 0x08, 0x80},
      {"out of paper", 0xF8, 0x38, 0xB0},
      {"error", 0xD0, 0x10, 0x98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BiosStatusOfParallelPort(c.parallel), c.bios);
    EXPECT_EQ(BiosStatusOfUsbPrinter(c.usb), c.bios);
  }
  EXPECT_EQ(BiosStatusOfParallelPort(0x58), 0x10);  // busy
  EXPECT_EQ(BiosStatusOfParallelPort(0x98), 208);   // acknowledging
  // 0xDF without its low three bits is 0xD8, the ready case above.
  EXPECT_EQ(BiosStatusOfParallelPort(0xDF), 144);   // the unused low bits
}

TEST_F(Lpt1PrinterTest, TheDefaultFileIsMadeByTheFirstByteAndAppendedTo) {
  Lpt1Printer printer("", noteActivity);
  EXPECT_EQ(printer.Initialise(), PrinterReady);
  EXPECT_EQ(printer.Status(), PrinterReady);
  // Asking for the status or initialising must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists("LPT1.PRN"));

  EXPECT_EQ(printer.PrintCharacter('\r'), PrinterReady);
  Write(printer, "\x1B@page");
  EXPECT_EQ(printer.PrintCharacter('\r'), PrinterReady);
  printer.EndJob();
  EXPECT_EQ(Contents("LPT1.PRN"), "\r\x1B@page\r");
  // Two characters and one block were sent; Initialise, Status and EndJob do not count as
  // activity.
  EXPECT_EQ(activity, 3);

  // EndJob has let go of the file, so the next byte makes a new one instead of going to the
  // deleted one.
  std::filesystem::remove("LPT1.PRN");
  printer.PrintCharacter('\r');
  Write(printer, "again");
  printer.EndJob();
  EXPECT_EQ(Contents("LPT1.PRN"), "\ragain");

  // A second printer stands for a later run of the program and must add to the file, not empty it.
  Lpt1Printer later("", {});
  Write(later, "+");
  later.EndJob();
  EXPECT_EQ(Contents("LPT1.PRN"), "\ragain+");
}

// Why it took nothing stays to be told once the screen is given back, until a byte goes through.
TEST_F(Lpt1PrinterTest, AFileThatCannotBeWrittenIsNotReadyAndItsPageAFault) {
  Lpt1Printer printer("no-such-directory/out.prn", {});
  EXPECT_EQ(printer.Unreachable(), "");
  EXPECT_NE(printer.PrintCharacter('\r'), PrinterReady);
  EXPECT_NE(printer.Status(), PrinterReady);
  EXPECT_EQ(printer.Unreachable(), "LPT1: no-such-directory/out.prn: No such file or directory");
  EXPECT_EQ(RuntimeErrorOf([&] { Write(printer, "page"); }), 160);
  EXPECT_EQ(ReasonOf([&] { Write(printer, "page"); }),
            "LPT1: no-such-directory/out.prn: No such file or directory");

  std::filesystem::create_directory("no-such-directory");
  printer.PrintCharacter('\r');
  EXPECT_EQ(printer.Status(), PrinterReady);
  EXPECT_EQ(printer.Unreachable(), "");

  Lpt1Printer directory("no-such-directory", {});
  directory.PrintCharacter('\r');
  EXPECT_EQ(directory.Unreachable(), "LPT1: no-such-directory: Is a directory");
}

TEST_F(Lpt1PrinterTest, AMissingPrinterDeviceIsNotRespondingAndNeverMade) {
  const char* device = "/dev/temporia-test-lp9";
  Lpt1Printer printer(device, {});
  EXPECT_NE(printer.Initialise(), PrinterReady);
  EXPECT_NE(printer.PrintCharacter('\r'), PrinterReady);
  EXPECT_NE(printer.Status(), PrinterReady);
  EXPECT_EQ(RuntimeErrorOf([&] { Write(printer, "page"); }), 160);
  // Matters when the tests run with the right to write in /dev, where creating on open would leave
  // a plain file under the device's name.
  EXPECT_FALSE(std::filesystem::exists(device));
}

// A device that refuses a write has a fault; only a file fills a disk.
TEST_F(Lpt1PrinterTest, ADeviceThatRefusesAWriteIsADeviceFault) {
  Lpt1Printer printer("/dev/full", {});
  EXPECT_NE(printer.PrintCharacter('\r'), PrinterReady);
  EXPECT_EQ(printer.Unreachable(), "LPT1: /dev/full: No space left on device");
  EXPECT_EQ(RuntimeErrorOf([&] { Write(printer, "page"); }), 160);
  EXPECT_EQ(ReasonOf([&] { Write(printer, "page"); }), "LPT1: /dev/full: No space left on device");
}

// Appended to, the note file would end every later lookup with a part record; made where the
// program looks for one of its files, a printout would be read as that file at the next start.
TEST_F(Lpt1PrinterTest, OneOfTheProgramsOwnFilesIsRefusedBeforeAByteIsWritten) {
  machine.WriteFile("NOTEFILE.TPR", "notes");
  const std::optional<FileIdentity> notes = machine.files.IdentityOf("NOTEFILE.TPR");
  ASSERT_TRUE(notes);
  const auto ownFile =
      [&](const std::string& path,
          const std::optional<FileIdentity>& identity) -> std::optional<std::string> {
    if (identity == notes) return ".\\NOTEFILE.TPR";
    if (path == "help.tpr") return "HELP.TPR";
    return {};
  };
  std::filesystem::create_symlink("NOTEFILE.TPR", "printer.prn");
  struct Case {
    const char* destination;
    const char* own;
  };
  for (const Case& c : {Case{"NOTEFILE.TPR", ".\\NOTEFILE.TPR"},
                        Case{"printer.prn", ".\\NOTEFILE.TPR"}, Case{"help.tpr", "HELP.TPR"}}) {
    SCOPED_TRACE(c.destination);
    Lpt1Printer printer(c.destination, {}, ownFile);
    EXPECT_EQ(RuntimeErrorOf([&] { printer.PrintCharacter('\r'); }), 5);
    EXPECT_EQ(ReasonOf([&] { Write(printer, "page"); }),
              std::string("LPT1: ") + c.destination + ": is " + c.own +
                  ", one of TEMPORIA's own files, not a printer");
  }
  EXPECT_EQ(machine.FileBytes("NOTEFILE.TPR"), "notes");
  EXPECT_FALSE(std::filesystem::exists("help.tpr"));

  Lpt1Printer other("other.prn", {}, ownFile);
  Write(other, "page");
  other.EndJob();
  EXPECT_EQ(machine.FileBytes("other.prn"), "page");
}

TEST_F(Lpt1PrinterTest, ACharacterDeviceWithoutAStatusIsReady) {
  Lpt1Printer printer("/dev/null", noteActivity);
  EXPECT_EQ(printer.Initialise(), PrinterReady);
  EXPECT_EQ(printer.PrintCharacter('\r'), PrinterReady);
  Write(printer, "page");
  printer.EndJob();
  EXPECT_EQ(activity, 2);
}

TEST_F(Lpt1PrinterTest, EachPageIsPipedToTheCommandWithTheBytesSentBeforeIt) {
  Lpt1Printer printer("|cat >> queue.prn", noteActivity);
  EXPECT_EQ(printer.Status(), PrinterReady);
  EXPECT_EQ(printer.PrintCharacter('\r'), PrinterReady);
  Write(printer, "\x1B@");
  printer.PrintCharacter('\r');
  printer.BeginPage();
  Write(printer, "first");
  printer.EndJob();
  // Read straight after EndJob with no polling, so EndJob may return only once the command has
  // finished writing.
  EXPECT_EQ(Contents("queue.prn"), "\r\x1B@\rfirst");

  // A new printout runs the command afresh, which is why the command appends. The carriage return
  // after the form feed still belongs to this job.
  PrepareForPage(printer);
  printer.BeginPage();
  Write(printer, "second\f");
  printer.PrintCharacter('\r');
  printer.EndJob();
  EXPECT_EQ(Contents("queue.prn"), "\r\x1B@\rfirst\r\x1B@\rsecond\f\r");
}

// ESC at the print prompt prints nothing: a print queue must not get a job to eject a sheet for,
// nor a command's failure end the program.
TEST_F(Lpt1PrinterTest, APrintoutGivenUpBeforeItsPageRunsNoCommand) {
  Lpt1Printer printer("|echo ran > ran.txt; exit 3", {});
  PrepareForPage(printer);
  EXPECT_EQ(printer.Status(), PrinterReady);
  // Without BeginPage the held bytes are dropped. Had the command run, its exit status 3 would
  // have been reported here.
  EXPECT_EQ(RuntimeErrorOf([&] { printer.EndJob(); }), 0);
  EXPECT_FALSE(std::filesystem::exists("ran.txt"));
}

TEST_F(Lpt1PrinterTest, ACommandThatFailsLosesNoPageSilently) {
  {
    Lpt1Printer printer("|cat > /dev/null; exit 3", {});
    PrepareForPage(printer);
    printer.BeginPage();
    Write(printer, "page");
    EXPECT_EQ(ReasonOf([&] { printer.EndJob(); }),
              "LPT1: |cat > /dev/null; exit 3: ended with exit status 3");
  }
  {
    Lpt1Printer printer("|exit 0", {});
    printer.BeginPage();
    printer.PrintCharacter('\r');
    EXPECT_TRUE(BecomesNotReady(printer));
  }
  {
    Lpt1Printer printer("|head -c 3 >> part.prn", {});
    printer.PrintCharacter('\r');
    printer.BeginPage();
    Write(printer, "ab");
    EXPECT_TRUE(BecomesNotReady(printer));
    EXPECT_EQ(ReasonOf([&] { Write(printer, "cd"); }), "LPT1: |head -c 3 >> part.prn: Broken pipe");
    printer.EndJob();
    EXPECT_EQ(Contents("part.prn"), "\rab");
  }
  {
    // It failed before it read its page, as a print command given a queue that is not there
    // does: its exit is the reason, not the pipe it left.
    Lpt1Printer printer("|exit 4", {});
    printer.BeginPage();
    EXPECT_EQ(ReasonOf([&] { Write(printer, std::string(1 << 20, 'x')); }),
              "LPT1: |exit 4: ended with exit status 4");
    // The same, found by a readiness byte that could not be sent first.
    Lpt1Printer found("|exit 4", {});
    found.BeginPage();
    found.PrintCharacter('\r');
    ASSERT_TRUE(BecomesNotReady(found));
    found.PrintCharacter('\r');
    EXPECT_EQ(ReasonOf([&] { Write(found, "page"); }),
              "LPT1: |exit 4: ended with exit status 4 before the end of its page");
  }
  {
    // It stops reading after one byte: the rest cannot be written, and the program lives on.
    Lpt1Printer printer("|head -c 1 > /dev/null", {});
    printer.BeginPage();
    EXPECT_EQ(RuntimeErrorOf([&] { Write(printer, std::string(1 << 20, 'x')); }), 160);
  }
}

// A command that never ends would hold the calendar up at every printout and outlive it.
TEST_F(Lpt1PrinterTest, ACommandStillRunningAfterItsPageIsEndedWithItsWholeGroup) {
  // The shell waits for two background sleeps and notes their numbers, so ending the shell alone
  // would leave both running.
  Lpt1Printer printer("|sleep 1000 & echo $! > pids; sleep 1000 & echo $! >> pids; wait", {});
  printer.BeginPage();
  Write(printer, "page");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReasonOf([&] { printer.EndJob(); }),
            "LPT1: |sleep 1000 & echo $! > pids; sleep 1000 & echo $! >> pids; wait: still "
            "running 3 s after the end of its page, and ended");
  // Leaves two seconds on top of the three that EndJob grants the command.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  const std::vector<pid_t> pids = PidsIn("pids");
  ASSERT_EQ(pids.size(), 2u);
  for (const pid_t pid : pids) EXPECT_TRUE(Gone(pid)) << pid;
}

TEST_F(Lpt1PrinterTest, NothingACommandLeftRunningOutlivesItsPrintoutOrTheProgram) {
  {
    // The shell ends as soon as cat has read the page, but its sleep lives on. That is no error,
    // and the short limit below shows that EndJob does not spend its three seconds waiting for it.
    Lpt1Printer printer("|cat > /dev/null; sleep 1000 & echo $! > pids", {});
    printer.BeginPage();
    Write(printer, "page");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RuntimeErrorOf([&] { printer.EndJob(); }), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(PidsIn("pids").size(), 1u);
    EXPECT_TRUE(Gone(PidsIn("pids")[0]));
  }
  {
    // The program ends in the middle of a page.
    Lpt1Printer printer("|echo $$ > pids; cat > /dev/null", {});
    printer.BeginPage();
    Write(printer, "half a page");
    // Without this wait the printer could be destroyed before the shell had written its number,
    // leaving nothing to check.
    ASSERT_TRUE(Written("pids"));
  }
  // No EndJob was called, so it is the destructor, at the end of the block above, that must have
  // ended the command.
  ASSERT_EQ(PidsIn("pids").size(), 1u);
  EXPECT_TRUE(Gone(PidsIn("pids")[0]));
}

// setsid takes a process out of the command's session and process group; it is ended all the
// same, at the end of the printout and when the program ends in the middle of one.
TEST_F(Lpt1PrinterTest, NothingACommandStartedOutlivesItWhateverSessionItMovedTo) {
  const std::string away = "setsid -f sh -c 'echo $$ >> pids; exec sleep 1000'";
  {
    Lpt1Printer printer("|" + away + "; cat > /dev/null", {});
    printer.BeginPage();
    Write(printer, "page");
    ASSERT_TRUE(HoldsPids("pids", 1));
    EXPECT_EQ(RuntimeErrorOf([&] { printer.EndJob(); }), 0);
    EXPECT_TRUE(Gone(PidsIn("pids")[0]));
  }
  std::filesystem::remove("pids");
  {
    Lpt1Printer printer("|" + away + " & " + away + " & cat > /dev/null", {});
    printer.BeginPage();
    Write(printer, "half a page");
    ASSERT_TRUE(HoldsPids("pids", 2));
  }
  ASSERT_EQ(PidsIn("pids").size(), 2u);
  for (const pid_t pid : PidsIn("pids")) EXPECT_TRUE(Gone(pid)) << pid;
}

}  // namespace
}  // namespace temporia::testing
