// The audio device's and the PDF pages' libraries stay out of the program until it needs them,
// and a program without its PDF module still prints.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

SessionOptions Options() {
  return {.fakeTime = FakeNow, .environment = {{"TEMPORIA_SPEAKER", "off"}}};
}

// The kernel lists in maps the path of each file mapped into the process, shared libraries
// included. The process must still be running: for one that is gone this returns an empty string,
// in which no library is found.
std::string Mapped(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str();
}

TEST(LoadedModules, TheIdleCalendarMapsNeitherSdlNorCairoAndAPrintoutLoadsCairo) {
  TerminalSession session(Options());
  StartOnTheCalendar(session);
  const std::string idle = Mapped(session.Pid());
  // Shows that the map was really read; with an empty one the two absence checks below would pass
  // without proving anything.
  ASSERT_NE(idle.find("libncursesw"), std::string::npos) << idle;
  EXPECT_EQ(idle.find("libSDL2"), std::string::npos) << idle;
  EXPECT_EQ(idle.find("libcairo"), std::string::npos) << idle;

  PrintTheShownMonth(session);
  // Read again before ESC ends the program, since libraries loaded for the printout show up in a
  // live process only.
  const std::string printed = Mapped(session.Pid());
  EXPECT_NE(printed.find("temporia-pdf.so"), std::string::npos) << printed;
  EXPECT_NE(printed.find("libcairo"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("libSDL2"), std::string::npos) << printed;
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
  // Two printouts, so that a report made for each of them would appear twice in the output.
  PrintTheShownMonth(lonely);
  lonely.SendKeys(keys::Esc);
  EXPECT_EQ(lonely.WaitForExit(), 0);

  EXPECT_GT(lonely.ReadFile("LPT1.PRN").size(), 2000u);
  for (const auto& entry : std::filesystem::directory_iterator(lonely.Directory()))
    EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
  const std::string& output = lonely.Output();
  const std::string report = "no PDF of it could be made";
  const auto first = output.find(report);
  ASSERT_NE(first, std::string::npos) << output;
  // The search resumes one character past the first match, which would otherwise be found again.
  EXPECT_EQ(output.find(report, first + 1), std::string::npos) << "reported more than once";
  EXPECT_NE(output.find("temporia-pdf.so"), std::string::npos) << output;
}

}  // namespace
}  // namespace temporia::e2e
