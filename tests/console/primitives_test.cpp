/*
 * Checks the drawing and sound helpers built on the console, and the text padding beside them. The
 * screen tests put something on the page first, so that clearing, cutting and restoring can be
 * told from an empty screen. The sound tests read the tones the simulated speaker has recorded,
 * and the tests at the end need no machine at all.
 */
#include "console/primitives.h"

#include <gtest/gtest.h>

#include "console/padding.h"
#include "support/case_name.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

using PrimitivesTest = ProgramTest;

TEST_F(PrimitivesTest, DoubleBoxFramesAClearedRectangle) {
  // This text lies inside the coming box, so the blank rows below prove that the box clears its
  // inside.
  console.GotoXY(60, 6);
  console.Write("old");
  DrawDoubleBox(console, 58, 4, 78, 10, 14, 1);
  EXPECT_EQ(Text(58, 4, 21), "\xC9" + std::string(19, '\xCD') + "\xBB");
  for (int row = 5; row <= 9; ++row) {
    EXPECT_EQ(Text(58, row, 21), "\xBA" + std::string(19, ' ') + "\xBA") << row;
    EXPECT_EQ(Attribute(58, row), Colours(14, 1));
    EXPECT_EQ(console.BackgroundBits(), 1);
  }
  EXPECT_EQ(Text(58, 10, 21), "\xC8" + std::string(19, '\xCD') + "\xBC");
  EXPECT_EQ(console.Attribute(), Colours(14, 1));
}

TEST_F(PrimitivesTest, NarrowBoxesHaveNoInnerLines) {
  DrawDoubleBox(console, 5, 5, 6, 6, 15, 0);
  // With two columns and two rows the corners take up the whole box.
  EXPECT_EQ(Text(5, 5, 2), "\xC9\xBB");
  EXPECT_EQ(Text(5, 6, 2), "\xC8\xBC");
}

TEST_F(PrimitivesTest, PopupSavesDrawsSweepsAndRestoresExactly) {
  console.SetForeground(12);
  console.Write("under the popup");
  const VideoPage before = machine.screen.Page();
  OpenPopup(console, 3, 2, 1, 78, 24, 0, 15);
  EXPECT_EQ(Text(2, 1, 1), "\xC9");
  // Each tone adds a tenth of the one before, rounded down: 1464 + 146 is 1610. The closing sweep
  // takes a tenth off in the same way: 1458 - 145 is 1313.
  EXPECT_EQ(machine.speaker.Frequencies(),
            (std::vector<unsigned>{1100, 1210, 1331, 1464, 1610, 1771, 1948, 2142}));
  for (int i = 0; i < 23; ++i) console.WriteLine("line " + std::to_string(i));
  EXPECT_EQ(Text(4, 2, 6), "line 2");  // scrolled inside the 22-row text area
  EXPECT_EQ(Text(2, 1, 1), "\xC9");
  EXPECT_EQ(Text(2, 24, 1), "\xC8");
  // Drops the tones of the opening, so that the comparison below sees the closing sweep alone.
  machine.speaker.tones.clear();
  ClosePopup(console, 3);
  EXPECT_EQ(machine.screen.Page(), before);
  EXPECT_EQ(machine.speaker.Frequencies(),
            (std::vector<unsigned>{1800, 1620, 1458, 1313, 1182, 1064, 958}));
  for (const auto& tone : machine.speaker.tones) EXPECT_EQ(tone.durationMs, 5);
  // Closing also gives up the saved page, which leaves the slot empty.
  EXPECT_FALSE(console.Slots().Holds(3));
}

TEST_F(PrimitivesTest, MessagePanelCutsTextsAndClearsItsRows) {
  ShowMessagePanel(console, {"first", "", std::string(35, 'x'), "", ""}, 15, 4);
  EXPECT_EQ(Text(2, 20, 7), " first ");
  // The third text goes on the third of the rows 20 to 24, cut from 35 to 30 characters.
  EXPECT_EQ(Text(3, 22, 31), std::string(30, 'x') + " ");
  // The shift leaves the background bits. The panel ends at column 33, and column 34 keeps its old
  // colours.
  EXPECT_EQ(Attribute(33, 24) >> 4, 4);
  EXPECT_EQ(Attribute(34, 24), Colours(7, 0));
  EXPECT_EQ(Attribute(3, 20), Colours(15, 4));
  ShowMessagePanel(console, {"", "", "", "", ""}, 15, 2);
  EXPECT_EQ(Text(2, 20, 32), std::string(32, ' '));
}

TEST_F(PrimitivesTest, StatusLineKeepsThirtyCharactersAndIsNotBlankedFirst) {
  ShowStatus(console, std::string(40, 'a'), 0, 7);
  EXPECT_EQ(Text(40, 24, 31), std::string(30, 'a') + " ");
  ShowStatus(console, std::string(21, 'b'), 0, 7);
  // A shorter text leaves the tail of the longer one: 21 b's, then 9 of the 30 a's. Callers that
  // want a clean line call ClearStatus first.
  EXPECT_EQ(Text(40, 24, 30), std::string(21, 'b') + std::string(9, 'a'));
  console.GotoXY(79, 24);
  console.Write('|');
  ClearStatus(console, 7);
  // Clearing covers columns 40 to 78 and spares column 79.
  EXPECT_EQ(Text(40, 24, 40), std::string(39, ' ') + "|");
}

struct CursorCellCase {
  const char* name;
  int currentBackground, fg, bg;
  bool blink;
  std::uint8_t expected;
};

class CursorCell : public ProgramTest, public ::testing::WithParamInterface<CursorCellCase> {};

TEST_P(CursorCell, HighlightsInTheEditorsColoursOrBlackOnGrey) {
  console.SetBackground(GetParam().currentBackground);
  SetCursorCellColours(console, GetParam().fg, GetParam().bg, GetParam().blink);
  EXPECT_EQ(console.Attribute(), GetParam().expected);
}

// On a background other than grey the cell turns black on grey. On grey that would not stand out,
// so the editor's colours are used swapped: 0 on 15 becomes 15 on 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CursorCell,
    ::testing::Values(CursorCellCase{"OnBlueBlackOnGrey", 1, 15, 9, false, Colours(0, 7)},
                      CursorCellCase{"OnBlueBlinking", 1, 15, 9, true, Colours(0, 7, true)},
                      CursorCellCase{"OnGreyTheEditorsColours", 7, 0, 15, false, Colours(15, 0)},
                      CursorCellCase{"OnGreyBlinking", 7, 0, 15, true, Colours(15, 0, true)}),
    CaseName());

TEST_F(PrimitivesTest, CursorShapeFollowsTheAdapter) {
  SetCursorVisible(console, true);
  EXPECT_EQ(machine.screen.cursorStart, 6);
  EXPECT_EQ(machine.screen.cursorEnd, 7);
  // The mode changes between two calls, so the shape has to be chosen from the adapter at the time
  // of the call.
  machine.screen.videoMode = MonochromeVideoMode;
  SetCursorVisible(console, true);
  EXPECT_EQ(machine.screen.cursorStart, 12);
  EXPECT_EQ(machine.screen.cursorEnd, 13);
  SetCursorVisible(console, false);
  EXPECT_EQ(machine.screen.cursorStart, 32);
  EXPECT_EQ(machine.screen.cursorEnd, 0);
}

TEST_F(PrimitivesTest, SoundOffSilencesTonesWithoutWaiting) {
  program.SoundOn = false;
  const auto before = machine.clock.NowMs();
  RisingSweep(console);
  console.Tone(4500, 20);
  EXPECT_TRUE(machine.speaker.tones.empty());
  // The clock is the machine's own, so an unchanged reading shows that a muted tone does not wait
  // out its length.
  EXPECT_EQ(machine.clock.NowMs(), before);
}

TEST_F(PrimitivesTest, SweepsThatCouldNeverPassTheirEndSoundNothing) {
  // The first sweep starts at its end. The second starts at 5, where a step in proportion rounds
  // down to 0, so the frequency would stay at 5 for good.
  ToneSweep(console, 1000, 1000, 5, 10);
  ToneSweep(console, 5, 2000, 5, 10);
  EXPECT_TRUE(machine.speaker.tones.empty());
}

TEST(NoteText, PadRightAndTrimRight) {
  // A NoteText holds 18 characters, so padding stops there. The number is how many blanks to add,
  // not a width: 10 characters and 3 give 13.
  EXPECT_EQ(PadRight(NoteText(""), 20), std::string(18, ' '));
  EXPECT_EQ(PadRight(NoteText("0123456789"), 3).Size(), 13u);
  EXPECT_EQ(PadRight(NoteText("abc"), 0), "abc");
  EXPECT_EQ(PadRight(NoteText("abc"), -1), "abc");
  EXPECT_EQ(TrimRight(NoteText("ab  ")), "ab");
  EXPECT_EQ(TrimRight(NoteText(std::string(18, ' '))), "");
  EXPECT_EQ(TrimRight(NoteText("")), "");
  EXPECT_EQ(TrimRight(NoteText(" a b ")), " a b");
}

// The text helpers every room fits its columns with: blanks never cut a longer text, and a text
// of blanks alone trims to nothing from either end.
TEST(TextPadding, PaddedAndTrimmed) {
  // Here the number is the full width, unlike in PadRight, and a text longer than it comes back
  // whole.
  EXPECT_EQ(Padded("May", 5), "May  ");
  EXPECT_EQ(Padded("7", 2, Side::Left), " 7");
  EXPECT_EQ(Padded("32767", 4, Side::Left), "32767");
  EXPECT_EQ(Padded("", 0), "");
  EXPECT_EQ(Trimmed("  a b  "), "  a b");
  EXPECT_EQ(Trimmed("  a b  ", Side::Left), "a b  ");
  EXPECT_EQ(Trimmed("  a b  ", Side::Both), "a b");
  for (Side side : {Side::Left, Side::Right, Side::Both}) {
    EXPECT_EQ(Trimmed("   ", side), "");
    EXPECT_EQ(Trimmed("", side), "");
  }
}

}  // namespace
}  // namespace temporia::testing
