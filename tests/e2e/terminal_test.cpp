// The program on real terminals: what reaches the screen, which keys arrive, and that the user's
// terminal comes back intact however the program ends.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

// Processor time the program has used so far, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  long ticks = 0;
  for (int i = 1; i <= 15 && stat >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stol(field);
  return ticks;
}

// This machine need not have a description of a 16-colour terminal; one is made from xterm's.
void UseSixteenColourTerminal(TerminalSession& session) {
  session.WriteFile("xterm-16color.src",
                    "xterm-16color|xterm with 16 colours,\n\tcolors#16, pairs#256, "
                    "use=xterm-256color,\n");
  const auto database = session.Directory() / "terminfo";
  const std::string command = "tic -x -o '" + database.string() + "' '" +
                              (session.Directory() / "xterm-16color.src").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  session.SetEnvironment("TERMINFO", database.string());
}

TEST(Terminal, MainFrameInTheMainColoursAndEscEnds) {
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  EXPECT_TRUE(session.OnAlternateScreen());
  EXPECT_TRUE(session.WaitUntil([&] { return !session.CursorVisible(); }, "the cursor hidden"));
  for (auto [column, row, glyph] : {std::tuple{1, 1, "╔"},
                                    {79, 1, "╗"},
                                    {1, 25, "╚"},
                                    {79, 25, "╝"},
                                    {1, 12, "║"},
                                    {40, 25, "═"}}) {
    const Cell cell = session.CellAt(column, row);
    EXPECT_EQ(cell.glyph, glyph) << column << "," << row;
    EXPECT_EQ(cell.foreground, Xterm256Black) << column << "," << row;
    EXPECT_EQ(cell.background, Xterm256LightGrey) << column << "," << row;
  }
  const Cell outside = session.CellAt(80, 12);
  EXPECT_EQ(outside.glyph, " ");
  EXPECT_EQ(outside.background, Xterm256LightGrey);

  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_FALSE(session.OnAlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
}

TEST(Terminal, ColoursFollowTheTerminalsDepth) {
  struct Depth {
    const char* term;
    int frameForeground, frameBackground;
    int gridForeground, gridBackground;
    bool gridBold, reverse;
  };
  // Frame: black on light grey. Month grid: white (15) on light red (12, which as a background is
  // red). Eight colours show the bright foregrounds as bold; sixteen have ANSI's bright half.
  // Without colours a background shows as reverse video.
  const Depth depths[] = {
      {"xterm-256color", Xterm256Black, Xterm256LightGrey, Xterm256White, Xterm256Red, false,
       false},
      {"xterm-16color", 0, 7, 15, 1, false, false},
      {"xterm", 0, 7, 7, 1, true, false},
      {"linux", 0, 7, 7, 1, true, false},
      {"vt100", DefaultColour, DefaultColour, DefaultColour, DefaultColour, true, true},
  };
  for (const auto& depth : depths) {
    SCOPED_TRACE(depth.term);
    TerminalSession session({.fakeTime = FakeNow, .term = depth.term});
    if (std::string_view(depth.term) == "xterm-16color") UseSixteenColourTerminal(session);
    StartOnTheCalendar(session);
    const Cell frame = session.CellAt(1, 1);
    EXPECT_EQ(frame.foreground, depth.frameForeground);
    EXPECT_EQ(frame.background, depth.frameBackground);
    EXPECT_EQ(frame.reverse, depth.reverse);
    const Cell grid = session.CellAt(4, 5);
    EXPECT_EQ(grid.foreground, depth.gridForeground);
    EXPECT_EQ(grid.background, depth.gridBackground);
    EXPECT_EQ(grid.bold, depth.gridBold);
    EXPECT_EQ(grid.reverse, depth.reverse);
  }
}

TEST(Terminal, WithoutUnicodeTheFrameUsesTheLineDrawingSet) {
  TerminalSession session({.fakeTime = FakeNow, .lang = "C"});
  StartOnTheCalendar(session);
  EXPECT_EQ(session.CellAt(1, 1).glyph, "┌");
  EXPECT_EQ(session.CellAt(79, 25).glyph, "┘");
  EXPECT_EQ(session.CellAt(2, 25).glyph, "─");
  EXPECT_EQ(session.CellAt(1, 12).glyph, "│");
  EXPECT_EQ(session.Text(19, 3, 8), "TEMPORIA");
}

TEST(Terminal, KeysArriveAndAnIdleCalendarTicksWithoutSpinning) {
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  ASSERT_TRUE(RowContains(session, 5, "December"));
  session.SendKeys(keys::Right);
  ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 5, "January"); }, "January"));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Up);
  ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 5, "2028"); }, "2028"));

  // Over two ticks of the clock line the program should hardly use the processor.
  ASSERT_TRUE(WaitForTheClockToTick(session));
  const long before = CpuTicks(session.Pid());
  ASSERT_TRUE(WaitForTheClockToTick(session));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  constexpr long BusyLimit = 20;  // a tenth of the two seconds
  EXPECT_LT(CpuTicks(session.Pid()) - before, BusyLimit);
}

TEST(Terminal, CtrlCIsAKeyNotAnInterrupt) {
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  session.SendKeys("\003\034");  // Ctrl-C, Ctrl-Backslash
  session.Kill(SIGINT);
  session.Kill(SIGQUIT);
  session.Kill(SIGTSTP);
  // The clock ticks only while the calendar waits for keys again.
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Right);
  ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 5, "January"); }, "January"));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(Terminal, TerminationSignalsRestoreTheTerminal) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TerminalSession session({.fakeTime = FakeNow});
    StartOnTheCalendar(session);
    session.Kill(signal);
    EXPECT_EQ(session.WaitForExit(), 128 + signal);
    EXPECT_FALSE(session.OnAlternateScreen());
    EXPECT_TRUE(session.CursorVisible());
  }
}

// Keys pressed meanwhile would act on a screen nobody sees: they are thrown away, the program's
// exits among them.
TEST(Terminal, TooSmallATerminalGetsAMessageIgnoresTheKeysAndTheCalendarComesBack) {
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  session.Resize(60, 20);
  for (const std::string_view text : {"80 x 24", "60 x 20", "keys you press are ignored"})
    EXPECT_TRUE(session.WaitUntil([&] { return ScreenShows(session, text); }, text));
  for (const std::string_view key : {keys::F2, std::string_view("ABC"), keys::Enter, keys::Right})
    session.SendKeys(key);
  session.SendKeys(keys::Esc);
  session.ReadFor(100ms);
  session.Resize(100, 30);
  EXPECT_TRUE(session.WaitForText(79, 25, "╝"));
  EXPECT_EQ(session.CellAt(4, 5).glyph, "┌");
  EXPECT_TRUE(ScreenShows(session, "December      2026"));
  EXPECT_EQ(session.CellAt(79, 1).glyph, "╗");
  EXPECT_EQ(session.CellAt(81, 26).glyph, " ");
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR"), "");
}

TEST(Terminal, StartingWithoutATerminalIsRefused) {
  // In a home of its own, not the user's.
  std::string home = (std::filesystem::temp_directory_path() / "temporia-home-XXXXXX").string();
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  const std::string command = "TEMPORIA_HOME='" + home + "' " + std::string(TEMPORIA_BINARY) +
                              " < /dev/null > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::filesystem::remove_all(home);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace temporia::e2e
