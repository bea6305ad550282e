/*
 * Types scripted keys into the month prompt and checks the month it returns and what it leaves on
 * the screen. An entry ends at its second character or at a key such as Enter; whatever does not
 * read as a month from 1 to 12 gives back the old month, 3 here.
 */
#include "calendar/new_month_entry.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "support/case_name.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

struct EntryCase {
  const char* name;
  std::string typed;
  std::uint16_t expected;  // the shown month is 3
};

class NewMonthEntry : public ProgramTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(NewMonthEntry, GivesTheMonthTypedOrKeepsTheOldOne) {
  machine.keyboard.Type(GetParam().typed);
  EXPECT_EQ(EnterNewMonth(program, 3, program.configuration.MainFg, program.configuration.MainBg),
            GetParam().expected);
  // No key may be left over: "12" has to end the entry without Enter, and "5\r" has to use up its
  // Enter.
  EXPECT_TRUE(machine.keyboard.Empty());
}

// A blank or plus sign may lead but a blank may not follow, and $ starts a hexadecimal number, so
// "$C" is 12. The arrow case gives its length, 6, because the string holds zero bytes; without its
// two arrow keys it is "11".
INSTANTIATE_TEST_SUITE_P(
    Entries, NewMonthEntry,
    ::testing::Values(EntryCase{"ZeroFive", "05", 5}, EntryCase{"FiveEnter", "5\r", 5},
                      EntryCase{"Twelve", "12", 12}, EntryCase{"Thirteen", "13", 3},
                      EntryCase{"ZeroZero", "00", 3}, EntryCase{"NinetyNine", "99", 3},
                      EntryCase{"EnterAlone", "\r", 3}, EntryCase{"EscAlone", "\x1b", 3},
                      EntryCase{"FiveEsc", "5\x1b", 3}, EntryCase{"FiveBackspace", "5\b", 3},
                      EntryCase{"BlankSeven", " 7", 7}, EntryCase{"PlusSeven", "+7", 7},
                      EntryCase{"SevenBlank", "7 ", 3}, EntryCase{"MinusOne", "-1", 3},
                      EntryCase{"HexC", "$C", 12}, EntryCase{"HexSmallA", "$a", 10},
                      EntryCase{"Letters", "ab", 3},
                      EntryCase{"ArrowsIgnored", std::string("\0H1\0P1", 6), 11}),
    CaseName());

TEST_F(NewMonthEntry, ShowsThePromptKeepsTheClockAndClearsTheLabelAfter) {
  machine.keyboard.Pause(1500);
  machine.keyboard.Type("0");
  machine.keyboard.Pause(1000);
  machine.keyboard.Type("7");
  EnterNewMonth(program, 3, 0, 7);
  EXPECT_EQ(Text(3, 21, 30), " Enter Month in MM Form & RET ");
  EXPECT_EQ(Text(3, 22, 30), "   Ex: Jan=01 Dec=12 ,etc.    ");
  EXPECT_EQ(Text(4, 20, 16), std::string(16, ' '));
  // The pauses add up to 2.5 seconds, which takes the clock from 04:12:09 to 04:12:11 while the
  // prompt waits for keys.
  EXPECT_EQ(Text(47, 1, 8), "04:12:11");
  EXPECT_EQ(Attribute(47, 1), Colours(0, 7));
  EXPECT_EQ(machine.screen.cursorStart, 32);
}

TEST_F(NewMonthEntry, EchoesTheEntryAfterTheLabelWithTheCursorShown) {
  machine.keyboard.Type("1");
  // One digit does not end the entry, so the prompt asks for a key the script lacks. The exception
  // stops it there and leaves the screen as it looks in the middle of an entry.
  EXPECT_THROW(EnterNewMonth(program, 3, 0, 7), ScriptRanDry);
  EXPECT_EQ(Text(4, 20, 13), "New Month: 1 ");
  EXPECT_EQ(machine.screen.cursorStart, 6);
  // The label with its blank takes columns 4 to 14 and the digit column 15.
  EXPECT_EQ(machine.screen.cursorColumn, 16);
  EXPECT_EQ(machine.screen.cursorRow, 20);
}

}  // namespace
}  // namespace temporia::testing
