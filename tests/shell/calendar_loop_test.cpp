/*
 * Plays scripted keys through start-up and the calendar loop, then reads the result from the fake
 * screen, the speaker and the program's state. Each script for the loop has to finish with ESC,
 * which ends the loop but leaves the calendar on the screen for checking. Only ExitProgram puts
 * the earlier screen back, so tests of the display stop before it. The program information window
 * is tested by direct calls as well as from the loop.
 */
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "shell/shell.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

class CalendarLoopTest : public ProgramTest {
 protected:
  // Runs the program until the script's ESC; the page is the one left by the last key before it.
  void Run() {
    // A failed ASSERT leaves only this helper. The loop is then skipped, but the calling test
    // still goes on to its own checks.
    ASSERT_TRUE(StartUp(program));
    RunCalendarLoop(program);
  }
  void RunToEnd() {
    Run();
    ExitProgram(program);
  }
  std::string MonthTitle() { return Text(8, 5, 20); }
};

TEST_F(CalendarLoopTest, MainScreenLayout) {
  machine.keyboard.Type("\x1b");
  Run();
  EXPECT_EQ(Text(1, 1, 1), "\xC9");
  // The frame ends at column 79, so reading two cells also checks that column 80 is blank.
  EXPECT_EQ(Text(79, 1, 2), "\xBB ");
  EXPECT_EQ(Text(1, 25, 1), "\xC8");
  EXPECT_EQ(Text(79, 25, 2), "\xBC ");
  EXPECT_EQ(Attribute(1, 13), Colours(0, 7));
  EXPECT_EQ(Attribute(80, 13), Colours(0, 7));
  EXPECT_EQ(Text(17, 2, 41), "\xC9" + std::string(39, '\xCD') + "\xBB");
  EXPECT_EQ(Text(19, 3, 37), "TEMPORIA - Daily Appointment Calendar");
  EXPECT_EQ(Attribute(19, 3), Colours(15, 0));
  EXPECT_EQ(Text(17, 4, 41),
            "\xC8" + std::string(21, '\xCD') + " Version 2.12 " + std::string(4, '\xCD') + "\xBC");
  EXPECT_EQ(Text(17, 1, 41), "  Tuesday  December 22, 2026  04:12:09 AM");
  EXPECT_EQ(Attribute(17, 1), Colours(15, 4));
  EXPECT_EQ(MonthTitle(), " December      2026 ");
  // The text takes 21 cells and the blanks 18, which fills columns 40 to 78 and puts the frame in
  // column 79.
  EXPECT_EQ(Text(40, 24, 40), "Using: .\\NOTEFILE.TPR" + std::string(18, ' ') + "\xBA");
  EXPECT_EQ(Attribute(40, 24), Colours(0, 7));
  EXPECT_EQ(Text(15, 24, 3), " On");
  EXPECT_EQ(Attribute(15, 24), Colours(15, 4));
  EXPECT_EQ(machine.screen.cursorStart, 32);
}

// Each row starts from December 2026. Left and Right carry into the neighbouring year, while Up
// and Down change the year and keep the month: Down then Left gives December 2025, then November
// 2025.
TEST_F(CalendarLoopTest, ArrowsMoveMonthsAndYearsWithTheSixteenBitWrap) {
  struct Case {
    std::vector<std::uint8_t> scans;
    const char* title;
  };
  for (const Case& c : {Case{{ScanRight}, "  January      2027 "},
                        Case{{ScanLeft, ScanLeft, ScanLeft}, " September     2026 "},
                        Case{{ScanUp}, " December      2027 "},
                        Case{{ScanDown, ScanLeft}, " November      2025 "}}) {
    FakeMachine fresh;
    Program p(fresh.platform);
    for (auto scan : c.scans) fresh.keyboard.Press(scan);
    fresh.keyboard.Type("\x1b");
    StartUp(p);
    RunCalendarLoop(p);
    EXPECT_EQ(TextAt(fresh.screen.Page(), 8, 5, 20), c.title);
  }
}

TEST_F(CalendarLoopTest, YearZeroAndYear65535AreNeighbours) {
  machine.clock.Set(1, 1, 15, 9, 0, 0);
  machine.keyboard.Press(ScanDown);
  machine.keyboard.Press(ScanDown);
  machine.keyboard.Type("\x1b");
  Run();
  EXPECT_EQ(program.ShownYear, 65535);
  // The year is kept as 65535 but shown as a signed 16-bit number, -1. That makes the title two
  // cells shorter than with a four-digit year, so the 20 cells read here include two of the line
  // beside it.
  EXPECT_EQ(MonthTitle(), "  January      -1 \xC4\xC4");
}

TEST_F(CalendarLoopTest, LeftOnJanuaryShowsDecemberOfTheYearBefore) {
  machine.clock.Set(1991, 1, 5, 9, 0, 0);
  machine.keyboard.Press(ScanLeft);
  machine.keyboard.Type("\x1b");
  Run();
  EXPECT_EQ(MonthTitle(), " December      1990 ");
}

TEST_F(CalendarLoopTest, EnterJumpsToATypedMonthOfTheShownYear) {
  // The two digits complete the entry without another RETURN, so the ESC is left to end the loop.
  machine.keyboard.Type("\r05\x1b");
  Run();
  EXPECT_EQ(MonthTitle(), "    May        2026 ");
  // In this text \x1B is a character on the screen, not the ESC key.
  EXPECT_EQ(Text(3, 20, 15), "Month  : \x1B\x1A    ");
}

TEST_F(CalendarLoopTest, CharactersWithRedrawCodesRedrawAndChangeNothingElse) {
  machine.keyboard.Type(" <=HKMP");
  machine.keyboard.Type("\x1b");
  Run();
  EXPECT_EQ(MonthTitle(), " December      2026 ");
  // One tone sounds for each day drawn. The first display and seven redraws of December make 8
  // times 31, or 248. H, K, M and P have the same codes as the arrow keys' scan codes, but without
  // a leading 0 they must not move the month.
  EXPECT_EQ(machine.speaker.tones.size(), 31u * 8);
}

TEST_F(CalendarLoopTest, F5TogglesTheIndicatorAndSilencesTheRedraw) {
  machine.keyboard.Press(ScanF5);
  machine.keyboard.Press(ScanRight);
  machine.keyboard.Type("\x1b");
  Run();
  EXPECT_EQ(Text(15, 24, 3), "Off");
  // January has 31 days too, so a redraw that still sounded would bring this to 62.
  EXPECT_EQ(machine.speaker.tones.size(), 31u);  // the first month only
  EXPECT_FALSE(program.SoundOn);
}

TEST_F(CalendarLoopTest, ProgramInfoOpensOverTheCalendarAndPutsItBack) {
  machine.keyboard.Type("\x1b");
  Run();
  const VideoPage calendar = machine.screen.Page();
  machine.keyboard.Type("x");
  ShowProgramInfo(program);
  EXPECT_EQ(machine.screen.Page(), calendar);
  EXPECT_EQ(console.Attribute(), Colours(15, 4));
}

TEST_F(CalendarLoopTest, ProgramInfoWindowShowsNameAndVersion) {
  // The window is gone by the time ShowProgramInfo returns. This keyboard therefore copies the
  // screen just before handing over each key, while the window still waits for it, and passes
  // everything else to the fake keyboard.
  struct Snap : Keyboard {
    explicit Snap(FakeMachine& m) : machine(m) {}
    bool KeyPressed() override { return machine.keyboard.KeyPressed(); }
    std::uint8_t ReadKey() override {
      shown = machine.screen.Page();
      return machine.keyboard.ReadKey();
    }
    FakeMachine& machine;
    VideoPage shown{};
  } snap(machine);
  Platform spying{machine.screen,  snap,         machine.speaker, machine.clock,
                  machine.printer, machine.files};
  Program p(spying);
  snap.machine.keyboard.Type("x");
  ShowProgramInfo(p);
  EXPECT_EQ(TextAt(snap.shown, 10, 3, 1), "\xC9");
  EXPECT_EQ(TextAt(snap.shown, 12, 4, 13), "TEMPORIA 2.12");
  EXPECT_EQ(AttributeAt(snap.shown, 12, 4), Colours(11, 1));
  EXPECT_EQ(TextAt(snap.shown, 60, 24, 1), "\xBC");
  EXPECT_EQ(TextAt(snap.shown, 12, 23, 47).find("Press any key") != std::string::npos, true);
}

TEST_F(CalendarLoopTest, AnExtendedKeyClosingProgramInfoIsDiscardedWhole) {
  machine.keyboard.Press(ScanF10);
  machine.keyboard.Press(ScanRight);  // closes the window; its scan code must not move the month
  machine.keyboard.Type("\x1b");
  Run();
  EXPECT_EQ(MonthTitle(), " December      2026 ");
}

TEST_F(CalendarLoopTest, ExitGivesBackTheScreenFoundAtStart) {
  console.Write("the user's shell prompt");
  // Has to be copied before StartUp, which draws over the screen.
  const VideoPage found = machine.screen.Page();
  machine.keyboard.Type("\x1b");
  RunToEnd();
  EXPECT_EQ(machine.screen.Page(), found);
  EXPECT_EQ(machine.screen.cursorStart, 6);
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 24);
  EXPECT_EQ(console.Attribute(), Colours(14, 1));
  // A slot still held would mean that a saved screen was never released.
  for (int slot = 0; slot < ScreenSlotCount; ++slot) EXPECT_FALSE(console.Slots().Holds(slot));
}

}  // namespace
}  // namespace temporia::testing
