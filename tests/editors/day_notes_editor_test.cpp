/*
 * Drives the day-notes editor from inside the Notepad with scripted keys, then checks the month
 * record or pages captured along the way. The keys are queued first and consumed when the Notepad
 * runs, so records and captured pages are examined only after that run has returned. Parameterised
 * suites take one key sequence per case for cursor moves, End and edits, and go through the
 * fixture's helper. The screen tests queue their keys piece by piece, with a capture between the
 * pieces.
 */
#include "editors/day_notes_editor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editors/editor_test.h"
#include "help/help_files.h"
#include "support/case_name.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

// Exactly as long as a note line, 18 cells, and without a repeated letter, so any shift, loss or
// overwrite shows in a comparison.
const std::string Full = "abcdefghijklmnopqr";
const std::string FullLessLast = "abcdefghijklmnopq ";
constexpr int Day = 5;  // on row 11 of the Notepad: the notes on rows 9 to 13

class DayNotesTest : public EditorTest {
 protected:
  // The Notepad's cursor taken to the day, F2, the keys in the editor, ESC there and in the
  // Notepad.
  void EditDayWith(const std::string& keys) {
    // The Notepad opens on day 1, so Day - 1 = 4 Downs reach day 5.
    RunNotepadWith(Times(Day - 1, Down) + F2 + keys + Esc + Esc);
  }
  // Lines 2-6 of the day; an empty text stands for 18 blanks.
  void SetNotes(const std::array<std::string, 5>& notes) {
    for (int line = 2; line <= 6; ++line) {
      const std::string& text = notes[static_cast<std::size_t>(line - 2)];
      // A text that is not empty goes in as given, without padding. Edit cases therefore spell out
      // their trailing blanks.
      SetLine(Day, line, text.empty() ? std::string(18, ' ') : text);
    }
  }
  // Reverses SetNotes: 18 blanks read back as an empty text, so a case can leave out its blank
  // lines. A line of length zero reads as empty too, so this cannot tell the two apart; other
  // texts keep their trailing blanks.
  std::array<std::string, 5> Notes() const {
    std::array<std::string, 5> notes;
    for (int line = 2; line <= 6; ++line) {
      const std::string text = Line(Day, line);
      notes[static_cast<std::size_t>(line - 2)] = text == std::string(18, ' ') ? "" : text;
    }
    return notes;
  }
};

struct MoveCase {
  const char* name;
  std::string keys;
  int line, cell;  // where a key typed next lands
};

class DayNotesMoves : public DayNotesTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(DayNotesMoves, PutTheCursorOnTheNoteCell) {
  // The marker is typed last, so the place where it was stored is the place where the cursor
  // stood.
  EditDayWith(GetParam().keys + Marker);
  EXPECT_EQ(FindMarker(), (Place{Day, GetParam().line, GetParam().cell}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DayNotesMoves,
    ::testing::Values(MoveCase{"Start", "", 2, 1},
                      MoveCase{"UpOnLine2KeepsTheColumn", Times(3, Right) + Up, 6, 4},
                      MoveCase{"DownOnLine6KeepsTheColumn", Up + Times(2, Right) + Down, 2, 3},
                      MoveCase{"DownInside", Times(5, Right) + Down + Down, 4, 6},
                      MoveCase{"EnterOnLine6", Up + Times(4, Right) + "\r", 2, 1},
                      MoveCase{"RightOnThe18thCellOfLine6", Up + Times(18, Right), 2, 1},
                      MoveCase{"RightOnThe18thCellOfLine3", Down + Times(18, Right), 4, 1},
                      MoveCase{"LeftOnTheFirstCellOfLine2", Left, 6, 18},
                      MoveCase{"LeftOnTheFirstCellOfLine4", Down + Down + Left, 3, 18},
                      MoveCase{"Home", Times(7, Right) + Home, 2, 1},
                      MoveCase{"EndOnABlankLine", Times(7, Right) + End, 2, 1},
                      MoveCase{"PageKeysAndF2DoNothing", Right + PgUp + PgDn + F2, 2, 2},
                      MoveCase{"TypingEighteenGoesToTheNextLine", Times(18, "a"), 3, 1}),
    CaseName());

struct EndCase {
  const char* name;
  std::string note;
  int cell;
};

class DayNotesEnd : public DayNotesTest, public ::testing::WithParamInterface<EndCase> {};

// End aims one cell past the text: "ab" gives cell 3 and 17 characters give cell 18. A full line
// has no cell 19, so the cursor stays on 18.
TEST_P(DayNotesEnd, GoesPastTheLastNonBlankOrOntoTheLastCell) {
  SetNotes({GetParam().note});
  EditDayWith(End + Marker);
  EXPECT_EQ(FindMarker(), (Place{Day, 2, GetParam().cell}));
}

INSTANTIATE_TEST_SUITE_P(Notes, DayNotesEnd,
                         ::testing::Values(EndCase{"Short", "ab", 3},
                                           EndCase{"TwoWords", "ab cd", 6},
                                           EndCase{"SeventeenCharacters", FullLessLast, 18},
                                           EndCase{"Full", Full, 18}),
                         CaseName());

// insertMode is the mode on entry; an Ins among the keys can still change it. Array elements a
// case leaves out are empty and so mean blank lines.
struct EditCase {
  const char* name;
  bool insertMode;
  std::string keys;
  std::array<std::string, 5> before, after;  // lines 2-6; empty for 18 blanks
};

class DayNotesEdits : public DayNotesTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(DayNotesEdits, ChangeTheNoteLinesAsTyped) {
  const EditCase& c = GetParam();
  // Must be set before the run, because the editor takes its starting mode from the program.
  program.InsertMode = c.insertMode;
  SetNotes(c.before);
  EditDayWith(c.keys);
  EXPECT_EQ(Notes(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DayNotesEdits,
    ::testing::Values(
        EditCase{"InsertIntoBlank", true, "note", {}, {"note              "}},
        EditCase{
            "InsertIntoFullPushesTheLastOut", true, Right + "Z", {Full}, {"aZbcdefghijklmnopq"}},
        EditCase{"ReplaceInFull", false, "XY", {Full}, {"XYcdefghijklmnopqr"}},
        EditCase{"ReplaceNineteenGoesOnToTheNextLine",
                 false,
                 Full + "s",
                 {},
                 {Full, "s" + std::string(17, ' ')}},
        EditCase{"TypingPastLine6GoesToLine2",
                 true,
                 Up + Full + "s",
                 {},
                 {"s" + std::string(17, ' '), "", "", "", Full}},
        EditCase{"Del", true, Right + Del, {Full}, {"acdefghijklmnopqr "}},
        EditCase{
            "CtrlEnd", true, Times(3, Right) + CtrlEnd, {Full}, {"abc" + std::string(15, ' ')}},
        EditCase{"BackspaceInside", true, Times(3, Right) + "\b", {Full}, {"abdefghijklmnopqr "}},
        EditCase{"BackspaceOnLine2ReachesLine6",
                 true,
                 "\b",
                 {Full, "", "", "", Full},
                 {Full, "", "", "", FullLessLast}},
        EditCase{"BackspaceOnLine4ReachesLine3",
                 true,
                 Down + Down + "\b",
                 {"", Full, Full},
                 {"", FullLessLast, Full}},
        EditCase{"EnterStoresAndMovesOn",
                 true,
                 "ab\rcd",
                 {},
                 {"ab" + std::string(16, ' '), "cd" + std::string(16, ' ')}},
        EditCase{"EnterOnLine6StoresAndGoesToLine2",
                 true,
                 Up + "ab\rcd",
                 {},
                 {"cd" + std::string(16, ' '), "", "", "", "ab" + std::string(16, ' ')}},
        EditCase{"Code14AndControlCodesAreIgnored", true, "\x0E\x7F\xFF\x01\x09", {Full}, {Full}},
        EditCase{"TheUpperHalfIsTypedLikeAscii",
                 false,
                 "M\x81ller \xAB\x80\xE1\xFE",
                 {Full},
                 {"M\x81ller \xAB\x80\xE1\xFElmnopqr"}},
        EditCase{"InsToggles", true, Ins + "Z", {Full}, {"Zbcdefghijklmnopqr"}}),
    CaseName());

TEST_F(DayNotesTest, TheTitleAndTheOtherDaysAreLeftAsTheyStand) {
  // The days on both sides get distinct texts, so a write that strays across a day's boundary
  // changes something.
  for (int day : {Day - 1, Day, Day + 1})
    for (int line = 1; line <= LinesPerDay; ++line)
      SetLine(day, line, "day " + std::to_string(day) + " line " + std::to_string(line));
  SetLine(Day, TitleLine, "thirteen char");
  const MonthRecord before = program.Record;
  EditDayWith(Up + "up" + Down + "down\r\r\r\r\renter" + Left + "\b" + Times(40, Right) + "z" +
              Del + CtrlEnd);
  // Days counts from 0, so Day - 2 is the day before and Day the day after. Comparing bytes also
  // catches changes that reading the lines as text could miss.
  EXPECT_EQ(std::memcmp(&program.Record.Days[Day - 2], &before.Days[Day - 2], sizeof(DayCell)), 0);
  EXPECT_EQ(std::memcmp(&program.Record.Days[Day], &before.Days[Day], sizeof(DayCell)), 0);
  EXPECT_EQ(std::memcmp(&program.Record.Line(Day, TitleLine), &before.Line(Day, TitleLine),
                        sizeof(NoteLine)),
            0);
  // Shows that the keys did reach the notes; without it the test would also pass if nothing had
  // been typed.
  EXPECT_NE(Line(Day, 2), before.Line(Day, 2).Str());
}

TEST_F(DayNotesTest, AChangeInTheNotepadPadsEveryLineStoredFromTheFirstKey) {
  struct Case {
    std::string notepadKeys;
    std::string line2;
  };
  // Opening the editor and moving the cursor leaves "ab" two characters long. Once a title
  // character has been typed in the Notepad, the same keys store it padded to 18.
  for (const Case& c : {Case{"", "ab"}, Case{"a" + Left, "ab" + std::string(16, ' ')}}) {
    // Each case starts from its own month, so the first run's edits cannot affect the second.
    UseMonth(9, 2026, 30);
    SetLine(1, 2, "ab");
    RunNotepadWith(c.notepadKeys + F2 + Right + Esc + Esc);
    EXPECT_EQ(Line(1, 2), c.line2) << c.notepadKeys;
  }
}

TEST_F(DayNotesTest, ShowsItsLegendAndTheHighlightAndHandsInsertModeBack) {
  program.configuration.DayNotesFg = 14, program.configuration.DayNotesBg = 4;
  VideoPage editing{}, replacing{};
  machine.keyboard.Type(Times(Day - 1, Down) + F2 + Down);
  LookAtScreenHere(editing);
  machine.keyboard.Type(Ins);
  LookAtScreenHere(replacing);
  machine.keyboard.Type(Esc);
  RunNotepadWith(Esc);
  // These bytes are code page 437's arrow glyphs; \x1B here is the left arrow, not an ESC key.
  EXPECT_EQ(TextAt(editing, 3, 20, 19), "Move Cursor  : \x1B\x18\x19\x1A");
  EXPECT_EQ(TextAt(editing, 3, 21, 23), "\x1B \x1A on Line  : Home/End");
  EXPECT_EQ(TextAt(editing, 3, 22, 18), "Save & Exit  : ESC");
  EXPECT_EQ(TextAt(editing, 3, 23, 19), "Delete EOL   : ^End");
  EXPECT_EQ(TextAt(editing, 3, 24, 18), "Preview      : F6 ");
  EXPECT_EQ(AttributeAt(editing, 3, 20), Colours(14, 4));
  // The literal is split because "D" is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(TextAt(editing, 58, 8, 8),
            "\xC9"
            "Day:  5");
  EXPECT_EQ(AttributeAt(editing, 59, 9), Colours(14, 4));
  EXPECT_EQ(AttributeAt(editing, 59, 10), Colours(0, 7, true));
  EXPECT_EQ(TextAt(editing, 70, 2, 7), "Insert ");
  EXPECT_EQ(AttributeAt(replacing, 59, 10), Colours(0, 7));
  EXPECT_EQ(TextAt(replacing, 70, 2, 7), "Replace");
  // The run began in insert mode, so false here means the editor's Ins outlasted the editor.
  EXPECT_FALSE(program.InsertMode);
}

TEST_F(DayNotesTest, TypingOnTheLastCellLeavesTheTypedCharacterBehind) {
  program.configuration.DayNotesFg = 15, program.configuration.DayNotesBg = 1;
  SetNotes({Full});
  VideoPage shown{};
  machine.keyboard.Type(Times(Day - 1, Down) + F2 + End + "Z");
  LookAtScreenHere(shown);
  machine.keyboard.Type(Esc);
  RunNotepadWith(Esc);
  EXPECT_EQ(TextAt(shown, 59, 9, 18), "abcdefghijklmnopqZ");
  // Column 76 is cell 18 (59 + 17). It must have lost the highlight, which is now on row 10.
  EXPECT_EQ(AttributeAt(shown, 76, 9), Colours(15, 1));
  EXPECT_EQ(AttributeAt(shown, 59, 10), Colours(0, 7, true));
}

TEST_F(DayNotesTest, F6ShowsTheNotesTypedSoFarAndComesBackToThem) {
  VideoPage before{}, view{}, after{};
  machine.keyboard.Type(F2 + "call back");  // day 1, a Tuesday: its column is in view
  LookAtScreenHere(before);
  machine.keyboard.Type(F6);
  LookAtScreenHere(view);
  // This ESC may close only the preview. If it closed the editor as well, the next capture would
  // differ from the first.
  machine.keyboard.Type(Esc);
  LookAtScreenHere(after);
  // The "s" landing right behind "call back" shows that the cursor, not just the text, survived
  // the preview.
  RunNotepadWith("s" + Esc + Esc);
  EXPECT_TRUE(PageHolds(view, "call back"));
  EXPECT_FALSE(PageHolds(view, "Save & Exit  : ESC"));
  ExpectSameBelowTheClock(after, before);
  EXPECT_EQ(Line(1, 2), "call backs" + std::string(8, ' '));
}

TEST_F(DayNotesTest, F1ShowsTheDaynotesTopicAndComesBack) {
  // The help file has to be in place before the run reaches F1.
  WriteHelpFile(ShippedHelpFile());
  VideoPage before{}, help{}, after{};
  machine.keyboard.Type(F2 + "call");
  LookAtScreenHere(before);
  machine.keyboard.Type(F1);
  LookAtScreenHere(help);
  machine.keyboard.Type(Esc);
  LookAtScreenHere(after);
  // The ESC queued earlier closes the help; these two leave the editor and then the Notepad.
  RunNotepadWith(Esc + Esc);
  EXPECT_TRUE(PageHolds(help, "The box beside the day's title holds its five note lines"));
  ExpectSameBelowTheClock(after, before);
}

}  // namespace
}  // namespace temporia::testing
