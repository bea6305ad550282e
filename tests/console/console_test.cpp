/*
 * Checks the console's window, cursor, attribute and line input rules by driving it directly and
 * reading the simulated screen. Positions given to the console count from the window's top left
 * corner, while Text and Attribute take screen positions, so the tests convert between the two.
 * Line input gets its keys from the scripted keyboard, which has to be filled before ReadLine is
 * called.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

using ConsoleTest = ProgramTest;

TEST_F(ConsoleTest, WindowRequestsOffTheScreenOrInsideOutChangeNothing) {
  console.SetWindow(10, 5, 20, 8);
  console.GotoXY(3, 2);
  // In turn: left below 1, right past 80, left beyond right, top beyond bottom, and bottom past
  // 25. An accepted window would home the cursor, so a cursor still at 3, 2 shows that the request
  // was dropped.
  for (auto [l, t, r, b] :
       {std::array{0, 1, 10, 10}, {1, 1, 81, 10}, {10, 5, 9, 8}, {1, 9, 5, 8}, {1, 1, 80, 26}}) {
    console.SetWindow(l, t, r, b);
    EXPECT_EQ(console.WhereX(), 3);
    EXPECT_EQ(console.WhereY(), 2);
  }
  console.Write('x');
  // The old window still applies: column 10 + 3 - 1 and row 5 + 2 - 1.
  EXPECT_EQ(Text(12, 6, 1), "x");
}

TEST_F(ConsoleTest, CursorIsWindowRelativeAndIgnoresPositionsOutsideTheWindow) {
  console.SetWindow(10, 5, 20, 8);
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);
  // The window is 11 columns by 4 rows, so 11, 3 is its right edge, column 20 and row 7 of the
  // screen.
  console.GotoXY(11, 3);
  console.Write('a');
  EXPECT_EQ(Text(20, 7, 1), "a");
  console.GotoXY(5, 2);
  // These three requests lie past the width, past the height and left of column 1; the cursor
  // stays where the call before them put it.
  console.GotoXY(12, 1);
  console.GotoXY(1, 5);
  console.GotoXY(0, 1);
  EXPECT_EQ(console.WhereX(), 5);
  EXPECT_EQ(console.WhereY(), 2);
}

TEST_F(ConsoleTest, WritingWrapsAtTheRightEdgeAndScrollsOnlyTheWindow) {
  console.SetForeground(15);
  console.SetBackground(1);
  console.GotoXY(1, 4);
  console.Write("above");
  console.SetWindow(10, 5, 14, 7);
  console.Write("aaaaabbbbbccccc");  // the last cell scrolls the window at once
  EXPECT_EQ(Text(10, 5, 5), "bbbbb");
  EXPECT_EQ(Text(10, 6, 5), "ccccc");
  EXPECT_EQ(Text(10, 7, 5), "     ");
  // The row that scrolling brings in is blank but takes the current colours.
  EXPECT_EQ(Attribute(14, 7), Colours(15, 1));
  EXPECT_EQ(Text(1, 4, 5), "above");
  EXPECT_EQ(Text(9, 5, 1), " ");
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 3);
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursorAndTheBellRingsWhateverTheSound) {
  program.SoundOn = false;
  console.SetWindow(5, 5, 15, 6);
  // Backspace moves without erasing: two steps back from column 4 put the X on the b and leave the
  // c.
  console.Write("abc\b\bX");
  EXPECT_EQ(Text(5, 5, 3), "aXc");
  // At the left edge backspace has no effect; it does not go back to the row above.
  console.Write("\r\b\b");
  EXPECT_EQ(console.WhereX(), 1);
  console.Write("\n\n");
  EXPECT_EQ(console.WhereY(), 2);
  EXPECT_EQ(Text(5, 5, 3), "   ");  // the second line feed scrolled
  console.Write('\a');
  EXPECT_EQ(machine.screen.bells, 1);
  EXPECT_EQ(console.WhereX(), 1);
}

struct AttributeCase {
  const char* name;
  int foreground, background;
  std::uint8_t expected;
};

class AttributeRules : public ProgramTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(AttributeRules, ForegroundBlinksFrom16AndBackgroundKeepsThreeBits) {
  console.SetForeground(GetParam().foreground);
  console.SetBackground(GetParam().background);
  EXPECT_EQ(console.Attribute(), GetParam().expected);
}

// The foreground counts by its low byte: 256 + 3 is 3 and does not blink, while -1 is 255 and
// does. Background 9 keeps 1, so foreground 20 on 9 gives 0x80 + 0x10 + 4 = 0x94.
INSTANTIATE_TEST_SUITE_P(Colours, AttributeRules,
                         ::testing::Values(AttributeCase{"WhiteOnBlue", 15, 1, 0x1F},
                                           AttributeCase{"BlinkingBlack", 128, 0, 0x80},
                                           AttributeCase{"BlinkingWhite", 143, 0, 0x8F},
                                           AttributeCase{"BlinkFrom16", 16 + 4, 9, 0x94},
                                           AttributeCase{"NegativeForeground", -1, 15, 0xFF},
                                           AttributeCase{"ForegroundPast255", 256 + 3, 8, 0x03},
                                           AttributeCase{"NegativeBackground", 7, -1, 0x77}),
                         CaseName());

TEST_F(ConsoleTest, SettersKeepTheOtherBits) {
  console.SetForeground(128 + 14);
  console.SetBackground(2);
  console.SetBackground(4);
  // Blinking 14 is 0x8E; background 2 makes it 0xAE and background 4 replaces those bits, giving
  // 0xCE. The blink bit belongs to the foreground, so setting 3 below clears it.
  EXPECT_EQ(console.Attribute(), 0xCE);
  console.SetForeground(3);
  EXPECT_EQ(console.Attribute(), 0x43);
}

TEST_F(ConsoleTest, ClearingFillsTheWindowInTheAttributeAndHomesTheCursor) {
  console.SetBackground(4);
  console.SetWindow(3, 3, 6, 4);
  console.GotoXY(2, 2);
  console.ClearWindow();
  EXPECT_EQ(Attribute(6, 4), Colours(7, 4));
  // Column 7 is just outside the window and keeps the colours it had.
  EXPECT_EQ(Attribute(7, 4), Colours(7, 0));
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);
}

struct LineInputCase {
  const char* name;
  std::string typed;
  std::string expected;
};

class LineInput : public ProgramTest, public ::testing::WithParamInterface<LineInputCase> {};

TEST_P(LineInput, EditsTheLineAndRecallsTheOneBefore) {
  // This first line is what the Ctrl-D and Ctrl-F cases recall from.
  machine.keyboard.Type("C:\\OLD\\PATH\r");
  console.ReadLine(80);
  machine.keyboard.Type(GetParam().typed);
  EXPECT_EQ(console.ReadLine(80), GetParam().expected);
}

// Ctrl-D brings back one character of the line before, Ctrl-F the rest of it. An extended key is a
// zero byte and a code, dropped together, so that case states its length of 5. The Ctrl-S literal
// is split because the c would otherwise be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineInput,
    ::testing::Values(LineInputCase{"Plain", "abc\r", "abc"},
                      LineInputCase{"Backspace", "abx\bc\r", "abc"},
                      LineInputCase{"CtrlS",
                                    "abx\x13"
                                    "c\r",
                                    "abc"},
                      LineInputCase{"EscErasesAll", "wrong\x1bok\r", "ok"},
                      LineInputCase{"CtrlAErasesAll", "wrong\x01ok\r", "ok"},
                      LineInputCase{"CtrlDOneFromBefore", "\x04\x04\r", "C:"},
                      LineInputCase{"CtrlFTheRest", "\x04\x04\x06\r", "C:\\OLD\\PATH"},
                      LineInputCase{"OtherControlsIgnored", "a\tb\x02\r", "ab"},
                      LineInputCase{"ExtendedKeysIgnored", std::string("a\0Kb\r", 5), "ab"}),
    CaseName());

TEST_F(ConsoleTest, LineInputEchoesTakesAtMost126AndKeepsTheFieldWidth) {
  console.GotoXY(1, 25);
  machine.keyboard.Type(std::string(130, 'x') + "\r");
  EXPECT_EQ(console.ReadLine(30), std::string(30, 'x'));
  machine.keyboard.Type("\x06\r");
  // The line remembered is the 126 characters taken, not the 30 that the field width let through.
  EXPECT_EQ(console.ReadLine(200).size(), 126u);
  console.SetFullScreenWindow();
  // Clears the echoed x's, so that the blank after "ac" can come only from the backspace. It also
  // homes the cursor, which therefore has to be placed again.
  console.ClearWindow();
  console.GotoXY(1, 25);
  machine.keyboard.Type("ab\bc\r");
  console.ReadLine(10);
  EXPECT_EQ(Text(1, 25, 3), "ac ");
}

}  // namespace
}  // namespace temporia::testing
