// The program as make install puts it into a prefix of its own, started from a directory that
// holds no HELP.TPR: F1 shows the help installed with it, and a printout finds the PDF module
// installed with it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

class InstalledProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "temporia-prefix-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    prefix_ = pattern;
    const std::string command = std::string(CMAKE_COMMAND) + " --install '" + TEMPORIA_BUILD_DIR +
                                "' --prefix '" + prefix_.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(prefix_, ignored);
  }

  std::filesystem::path prefix_;
};

TEST_F(InstalledProgram, ShowsItsOwnHelpWhereTheDirectoryHasNone) {
  TerminalSession session(
      {.fakeTime = FakeNow, .program = (prefix_ / "bin" / "temporia").string()});
  StartOnTheCalendar(session);
  ASSERT_FALSE(std::filesystem::exists(session.Directory() / "HELP.TPR"));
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
                           .program = (prefix_ / "bin" / "temporia").string()});
  StartOnTheCalendar(session);
  PrintTheShownMonth(session);
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("LPT1-0001.pdf").substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace temporia::e2e
