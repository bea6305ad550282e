// The program's files on a real start: the dialogs of a missing CONFIG.TPR and driver file, a
// configuration that cannot be read, and a note file another TEMPORIA has open.
#include <filesystem>
#include <string>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

// CONFIG.TPR with the generic colours, the sound off and the given data directory.
std::string QuietConfigIn(const std::string& dataPath) {
  return "15\r\n12\r\n15\r\n10\r\n15\r\n9\r\n0\r\n15\r\n0\r\n15\r\nCondensed\r\n" + dataPath +
         "\r\nOFF\r\nIBMGRAPH.DRV\r\n";
}

SessionOptions Options() {
  return {.fakeTime = FakeNow, .environment = {{"TEMPORIA_SPEAKER", "off"}}};
}

bool ScreenContains(const TerminalSession& session, std::string_view text) {
  return session.Picture().find(text) != std::string::npos;
}

// The calendar is up and waiting for keys once the clock has ticked after the title box shows.
testing::AssertionResult WaitForTheCalendar(TerminalSession& session) {
  auto title = session.WaitForText(19, 3, "TEMPORIA - Daily Appointment Calendar");
  return title ? WaitForTheClockToTick(session) : title;
}

TEST(Files, InAnEmptyDirectoryReturnAtBothDialogsWritesTheGenericFilesAndOpensTheCalendar) {
  TerminalSession session(Options());
  session.Start();
  ASSERT_TRUE(session.WaitForText(1, 1, "Can't find the file: CONFIG.TPR"));
  ASSERT_TRUE(session.WaitUntil([&] { return session.CursorVisible(); }, "the cursor shown"));
  session.SendKeys(keys::Enter);
  ASSERT_TRUE(session.WaitForText(1, 1, "Can't find the file: IBMGRAPH.DRV"));
  // The driver file's path is typed with the cursor hidden.
  session.SendKeys("x");
  ASSERT_TRUE(session.WaitForText(1, 25, "x"));
  EXPECT_FALSE(session.CursorVisible());
  session.SendKeys(keys::Backspace);
  ASSERT_TRUE(session.WaitForText(1, 25, " "));
  session.SendKeys(keys::Enter);
  ASSERT_TRUE(WaitForTheCalendar(session));
  EXPECT_EQ(session.Text(40, 24, 21), "Using: .\\NOTEFILE.TPR");
  EXPECT_EQ(session.ReadFile("CONFIG.TPR"), Shipped("CONFIG.TPR"));
  EXPECT_EQ(session.ReadFile("IBMGRAPH.DRV"), Shipped("IBMGRAPH.DRV"));
  EXPECT_TRUE(std::filesystem::exists(session.Directory() / "NOTEFILE.TPR"));
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR"), "");
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(Files, AColourLineThatIsNotANumberEndsWithRuntimeError106) {
  TerminalSession session(Options());
  session.WriteFile("CONFIG.TPR", "15\r\nred\r\n");
  session.WriteFile("IBMGRAPH.DRV", Shipped("IBMGRAPH.DRV"));
  session.Start();
  EXPECT_EQ(session.WaitForExit(), 106);
  EXPECT_TRUE(session.WaitUntil([&] { return ScreenContains(session, "Runtime error 106"); },
                                "the runtime error report"));
  EXPECT_FALSE(session.OnAlternateScreen());
  EXPECT_FALSE(std::filesystem::exists(session.Directory() / "NOTEFILE.TPR"));
}

TEST(Files, ASecondTemporiaOnTheSameNoteFileIsRefused) {
  TerminalSession first(Options());
  first.WriteFile("CONFIG.TPR", QuietConfigIn("."));
  first.WriteFile("IBMGRAPH.DRV", Shipped("IBMGRAPH.DRV"));
  first.Start();
  ASSERT_TRUE(WaitForTheCalendar(first));

  // The second one reaches the first one's directory as drive N.
  TerminalSession second(Options());
  second.WriteFile("CONFIG.TPR", QuietConfigIn("n:\\"));
  second.WriteFile("IBMGRAPH.DRV", Shipped("IBMGRAPH.DRV"));
  second.SetEnvironment("TEMPORIA_DRIVE_N", first.Directory().string());
  second.Start();
  ASSERT_TRUE(second.WaitForText(12, 12, "is in use by another TEMPORIA."));
  EXPECT_EQ(second.Text(12, 11, 19), "The notefile in N:\\");
  EXPECT_TRUE(second.WaitUntil([&] { return second.Bells() == 1; }, "the bell"));
  second.SendKeys(" ");
  EXPECT_EQ(second.WaitForExit(), 0);
  // The window's text stays readable once the screen is given back.
  EXPECT_TRUE(second.WaitUntil(
      [&] {
        return !second.OnAlternateScreen() &&
               second.RowText(2).starts_with("is in use by another TEMPORIA.");
      },
      "the window's text on the terminal"));
  EXPECT_EQ(first.ReadFile("NOTEFILE.TPR"), "");

  first.SendKeys(keys::Esc);
  EXPECT_EQ(first.WaitForExit(), 0);
}

}  // namespace
}  // namespace temporia::e2e
