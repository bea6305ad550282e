// The audio device's libraries stay out of the program until it needs them, the printing ones
// out of it for good: the sheets are drawn in a helper process that ends with them. A program
// without its PDF module still prints.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

SessionOptions Options() {
  return {.fakeTime = FakeNow, .environment = {{"TEMPORIA_SPEAKER", "off"}}};
}

// The maps are read whole at the moment of the call. For a process that has gone the result is
// empty, in which no library is ever found.
std::string Mapped(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str();
}

// Takes the number from the VmRSS line: the label is six characters long, and stol skips the
// blanks after it and stops at the unit, so "VmRSS:  5120 kB" gives 5120. Without such a line the
// result is -1.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

// The libraries of a process, one file each, as its maps list them.
std::set<std::string> Libraries(const std::string& maps) {
  std::set<std::string> libraries;
  std::istringstream lines(maps);
  // The path stands last in a line of maps, so everything from the first slash on is the file's
  // name. A library mapped in several segments has several lines, which the set folds into one.
  for (std::string line; std::getline(lines, line);)
    if (const auto slash = line.find('/');
        slash != std::string::npos && line.find(".so") != std::string::npos)
      libraries.insert(line.substr(slash));
  return libraries;
}

TEST(LoadedModules, TheCalendarMapsNoPrintingLibraryIdleNorAfterAPrintout) {
  TerminalSession session(Options());
  StartOnTheCalendar(session);
  const std::string idle = Mapped(session.Pid());
  // Shows that the maps were really read; with an empty text the searches below would pass for
  // nothing.
  ASSERT_NE(idle.find("libncursesw"), std::string::npos) << idle;
  for (const char* library : {"libSDL2", "libcairo", "libfontconfig", "libcups", "temporia-"})
    EXPECT_EQ(idle.find(library), std::string::npos) << library << " in\n" << idle;

  // Taken before the first printout, as the measure for the memory held after two.
  const long idleKiB = ResidentKiB(session.Pid());

  PrintTheShownMonth(session);
  PrintTheShownMonth(session);
  EXPECT_EQ(session.ReadFile("LPT1-0002.pdf").substr(0, 5), "%PDF-");
  // File names are compared and not the maps themselves, whose addresses and heap sizes may change
  // while the program runs.
  EXPECT_EQ(Libraries(Mapped(session.Pid())), Libraries(idle));
  // Allows a tenth more than idle: 5000 KiB may grow to 5500.
  EXPECT_LE(ResidentKiB(session.Pid()), idleKiB * 11 / 10) << "idle: " << idleKiB << " KiB";
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("LPT1-0001.pdf").substr(0, 5), "%PDF-");
}

TEST(LoadedModules, WithoutThePdfModuleThePrintoutStaysInLpt1PrnAndTheEndSaysWhyOnce) {
  TerminalSession lonely(
      {.fakeTime = FakeNow, .environment = {{"TEMPORIA_SPEAKER", "off"}}, .copyOfProgram = true});
  StartOnTheCalendar(lonely);
  PrintTheShownMonth(lonely);
  ASSERT_TRUE(WaitForTheClockToTick(lonely));
  PrintTheShownMonth(lonely);
  lonely.SendKeys(keys::Esc);
  EXPECT_EQ(lonely.WaitForExit(), 0);

  EXPECT_GT(lonely.ReadFile("LPT1.PRN").size(), 2000u);
  for (const auto& entry : std::filesystem::directory_iterator(lonely.Directory()))
    EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
  // Looked at only after the exit, so that what the program says at its end is included.
  const std::string& output = lonely.Output();
  const std::string report = "no PDF of it could be made";
  const auto first = output.find(report);
  ASSERT_NE(first, std::string::npos) << output;
  // The search goes on one character behind the first report, so only a second one can be found.
  EXPECT_EQ(output.find(report, first + 1), std::string::npos) << "reported more than once";
  EXPECT_NE(output.find("temporia-pdf.so"), std::string::npos) << output;
}

}  // namespace
}  // namespace temporia::e2e
