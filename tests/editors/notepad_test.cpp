/*
 * Runs the Notepad on scripted keys and checks where the cursor goes, what the title edits leave
 * in the month record, and what the screen shows. Cursor tests type a marker and search the record
 * for it, and edit tests compare four titles before and after. Screen tests queue looks between
 * the keys, each copying the page while the program waits for its next key; the queue runs in the
 * order it was filled, so a look shows the effect of the keys queued before it. RunNotepadWith
 * adds its keys last and then starts the run, which an ESC has to end.
 */
#include "editors/notepad.h"

#include <gtest/gtest.h>

#include "editors/editor_test.h"
#include "help/help_files.h"
#include "support/case_name.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

// 13 characters, the full width of a title; FullLessLast is what remains once its last cell is
// deleted.
const std::string Full = "abcdefghijklm";
const std::string FullLessLast = "abcdefghijkl ";

// The two editors share a foreground, so it is the background, 2 or 1, that tells in an attribute
// check which of them drew a cell.
constexpr int NotepadFg = 15, NotepadBg = 2, DayNotesFg = 15, DayNotesBg = 1;
constexpr int MainFg = 0, MainBg = 7;

// A MessagePanel row as it shows: 30 cells.
std::string Padded(const std::string& text) {
  // The text may have 30 characters at most, since the subtraction is unsigned.
  return text + std::string(30 - text.size(), ' ');
}

struct MoveCase {
  const char* name;
  // Given apart from the month, because the Notepad takes its last day from the program's
  // MonthLength: the cases of 29 and 30 days run on a January.
  std::int16_t monthLength;
  std::string keys;
  Place cursor;  // where a key typed next lands
};

class NotepadMoves : public EditorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(NotepadMoves, PutTheCursorOnTheTitleCell) {
  const MoveCase& c = GetParam();
  UseMonth(c.monthLength == 28 ? 2 : 1, 2026, c.monthLength);
  RunNotepadWith(c.keys + Marker + Esc);
  // With no marker in the record the optional is empty and equals no Place, so a key that
  // swallowed the marker fails here too.
  EXPECT_EQ(FindMarker(), c.cursor);
}

// Page 1 holds days 1 to 15, page 2 day 16 to the month's end. Up, Down and Enter run through the
// whole month and wrap at its ends, while Left and Right wrap within the page: on day 15 Down
// leads to 16, but Right from the last cell leads to day 1. The column survives Up and Down only
// inside a page. PgDn and PgUp keep the row where the other page has it: day 3 goes to 18, but day
// 14 of 28 would give 29 and stops at 28, and day 31 goes back to 15.
INSTANTIATE_TEST_SUITE_P(
    Keys, NotepadMoves,
    ::testing::Values(
        MoveCase{"UpOnDay1Of28", 28, Up, {28, 1, 1}}, MoveCase{"UpOnDay1Of29", 29, Up, {29, 1, 1}},
        MoveCase{"UpOnDay1Of30", 30, Up, {30, 1, 1}},
        MoveCase{"UpOnDay1Of31", 31, Right + Up, {31, 1, 1}},
        MoveCase{"DownOnTheLastDayOf28", 28, PgDn + Times(12, Down) + Down, {1, 1, 1}},
        MoveCase{"DownOnTheLastDayOf31", 31, PgDn + Times(15, Down) + Down, {1, 1, 1}},
        MoveCase{"DownInsideAPageKeepsTheColumn", 31, Times(4, Right) + Down, {2, 1, 5}},
        MoveCase{"DownOnDay15", 31, Times(3, Right) + Times(14, Down) + Down, {16, 1, 1}},
        MoveCase{"UpOnDay16", 31, PgDn + Up, {15, 1, 1}},
        MoveCase{"RightOnTheLastCellOfDay15", 31, Times(14, Down) + Times(13, Right), {1, 1, 1}},
        MoveCase{"RightOnTheLastCellOfTheLastDay",
                 30,
                 PgDn + Times(14, Down) + Times(13, Right),
                 {16, 1, 1}},
        MoveCase{"LeftOnTheFirstCellOfDay1", 31, Left, {15, 1, 13}},
        MoveCase{"LeftOnTheFirstCellOfDay16", 28, PgDn + Left, {28, 1, 13}},
        MoveCase{"LeftOnTheFirstCellOfDay3", 31, Down + Down + Left, {2, 1, 13}},
        MoveCase{"EnterOnDay15", 31, Right + Right + Times(14, Down) + "\r", {16, 1, 1}},
        MoveCase{"EnterOnTheLastDay", 29, PgDn + Times(13, Down) + Right + "\r", {1, 1, 1}},
        MoveCase{"PgDnFromDay14Of28", 28, Times(13, Down) + PgDn, {28, 1, 1}},
        MoveCase{"PgDnFromDay15Of28", 28, Times(14, Down) + PgDn, {28, 1, 1}},
        MoveCase{
            "PgDnKeepsTheRowAndNotTheColumn", 31, Down + Down + Times(4, Right) + PgDn, {18, 1, 1}},
        MoveCase{"PgUpFromDay31", 31, PgDn + Times(15, Down) + PgUp, {15, 1, 1}},
        MoveCase{"PgUpOnPage1", 31, Down + Right + PgUp, {2, 1, 1}},
        MoveCase{"Home", 31, Times(5, Right) + Home, {1, 1, 1}},
        MoveCase{"EndOnABlankTitle", 31, Times(5, Right) + End, {1, 1, 1}}),
    CaseName());

struct EndCase {
  const char* name;
  std::string title;
  // Counted from 1. "ab cd" ends in cell 5, so End goes to 6; a title of 12 characters gives 13,
  // and a full one also 13, as there is no cell 14.
  int cell;
};

class NotepadEnd : public EditorTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(NotepadEnd, GoesPastTheLastNonBlankOrOntoTheLastCell) {
  // The title is stored exactly as given, so "ab" is a line only 2 long and End has to cope with a
  // title shorter than its 13 cells.
  SetLine(1, TitleLine, GetParam().title);
  RunNotepadWith(End + Marker + Esc);
  EXPECT_EQ(FindMarker(), (Place{1, 1, GetParam().cell}));
}

INSTANTIATE_TEST_SUITE_P(Titles, NotepadEnd,
                         ::testing::Values(EndCase{"Blank", std::string(13, ' '), 1},
                                           EndCase{"Short", "ab", 3},
                                           EndCase{"TwoWords", "ab cd        ", 6},
                                           EndCase{"TwelveCharacters", "abcdefghijkl ", 13},
                                           EndCase{"Full", "abcdefghijklm", 13}),
                         CaseName());

// The titles of days 1, 2, 15 and 30; an empty text stands for 13 blanks.
struct Titles {
  // Days 1 and 15 are the ends of page 1, and 30 is the last day of the September that EditorTest
  // sets up, so edits that cross a title's edge show here. The defaults let a case name only the
  // days it fills.
  std::string day1 = "", day2 = "", day15 = "", day30 = "";
};

struct EditCase {
  const char* name;
  bool insertMode;
  std::string keys;
  Titles before, after;
};

class NotepadEdits : public EditorTest, public ::testing::WithParamInterface<EditCase> {
 protected:
  static std::string OrBlank(const std::string& title) {
    // Blank means 13 blanks on both sides of the test. A fresh record has 18, which would not
    // compare equal to a title the run stored again.
    return title.empty() ? std::string(13, ' ') : title;
  }
};

TEST_P(NotepadEdits, ChangeTheTitlesAsTyped) {
  const EditCase& c = GetParam();
  // Set for each case because the mode belongs to the program and decides whether a typed
  // character pushes the rest along or replaces one.
  program.InsertMode = c.insertMode;
  SetLine(1, TitleLine, OrBlank(c.before.day1));
  SetLine(2, TitleLine, OrBlank(c.before.day2));
  SetLine(15, TitleLine, OrBlank(c.before.day15));
  SetLine(30, TitleLine, OrBlank(c.before.day30));
  RunNotepadWith(c.keys + Esc);
  // The four titles are compared in every case, including those that should not change, so an edit
  // that spills into another day is caught.
  EXPECT_EQ(Title(1), OrBlank(c.after.day1));
  EXPECT_EQ(Title(2), OrBlank(c.after.day2));
  EXPECT_EQ(Title(15), OrBlank(c.after.day15));
  EXPECT_EQ(Title(30), OrBlank(c.after.day30));
}

// Inserting into a full title drops its last character and does not carry it on to the next day.
// It is the cursor that moves on after cell 13: the fourteenth character typed goes to the next
// day, or from day 15 to day 1, as with Right. Backspace in cell 1 deletes the last cell of the
// title before it on the same page, so day 1 reaches day 15 and day 16 reaches day 30, and the
// cursor stays there, as the Z typed next shows. Inside a title, Backspace from cell 4 takes out
// the c.
INSTANTIATE_TEST_SUITE_P(
    Keys, NotepadEdits,
    ::testing::Values(
        EditCase{"InsertIntoBlank", true, "abc", {}, {.day1 = "abc          "}},
        EditCase{"InsertIntoFullPushesTheLastOut",
                 true,
                 Right + Right + "Z",
                 {.day1 = Full},
                 {.day1 = "abZcdefghijkl"}},
        EditCase{"ReplaceInFull", false, "XY", {.day1 = Full}, {.day1 = "XYcdefghijklm"}},
        EditCase{"ReplaceFourteenGoesOnToTheNextDay",
                 false,
                 "ABCDEFGHIJKLMN",
                 {.day1 = Full, .day2 = Full},
                 {.day1 = "ABCDEFGHIJKLM", .day2 = "Nbcdefghijklm"}},
        EditCase{"InsertPastThePagesLastRowGoesToItsFirst",
                 true,
                 Times(14, Down) + "ABCDEFGHIJKLMN",
                 {},
                 {.day1 = "N            ", .day15 = "ABCDEFGHIJKLM"}},
        EditCase{"ShortTitleFromAFileGrowsAsTyped",
                 true,
                 Times(4, Right) + "Z",
                 {.day1 = "ab"},
                 {.day1 = "ab  Z        "}},
        EditCase{"Del", true, Right + Right + Del, {.day1 = Full}, {.day1 = "abdefghijklm "}},
        EditCase{"DelOnTheLastCell",
                 true,
                 Times(12, Right) + Del,
                 {.day1 = Full},
                 {.day1 = FullLessLast}},
        EditCase{
            "CtrlEnd", true, Times(3, Right) + CtrlEnd, {.day1 = Full}, {.day1 = "abc          "}},
        EditCase{"BackspaceInside",
                 true,
                 Times(3, Right) + "\b",
                 {.day1 = Full},
                 {.day1 = "abdefghijklm "}},
        EditCase{"BackspaceOnDay1ReachesDay15",
                 true,
                 "\b",
                 {.day1 = Full, .day15 = Full},
                 {.day1 = Full, .day15 = FullLessLast}},
        EditCase{"BackspaceOnDay2ReachesDay1",
                 true,
                 Down + "\b",
                 {.day1 = Full, .day2 = Full},
                 {.day1 = FullLessLast, .day2 = Full}},
        EditCase{"BackspaceOnDay16ReachesTheLastDay",
                 true,
                 PgDn + "\b",
                 {.day15 = Full, .day30 = Full},
                 {.day15 = Full, .day30 = FullLessLast}},
        EditCase{"BackspaceThenTypingStaysOnTheReachedCell",
                 true,
                 "\bZ",
                 {.day15 = Full},
                 {.day15 = "abcdefghijklZ"}},
        EditCase{"Code14IsATitleCharacter", true, "\x0E", {}, {.day1 = "\x0E            "}},
        EditCase{"TheUpperHalfIsTypedLikeAscii",
                 true,
                 "Gr\x81\xE1"
                 "e \xAB\x80\xFE",
                 {},
                 {.day1 = "Gr\x81\xE1"
                          "e \xAB\x80\xFE    "}},
        EditCase{"CtrlLeftAndCtrlRightDoNotMove",
                 true,
                 "ab" + Key(115) + "c" + Key(116) + "d",
                 {},
                 {.day1 = "abcd         "}},
        EditCase{
            "OtherCodesAreIgnored", true, "\x7F\xFF\x01\x09\x1A", {.day1 = Full}, {.day1 = Full}},
        EditCase{"EnterStoresAndMovesOn",
                 true,
                 "ab\rcd",
                 {},
                 {.day1 = "ab           ", .day2 = "cd           "}},
        EditCase{"InsToggles", true, Ins + "Z", {.day1 = Full}, {.day1 = "Zbcdefghijklm"}}),
    CaseName());

class NotepadScreen : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // RunNotepadWith reads these colours when it is called, so a test may still change them before
    // its run.
    program.configuration.NotepadFg = NotepadFg, program.configuration.NotepadBg = NotepadBg;
    program.configuration.DayNotesFg = DayNotesFg, program.configuration.DayNotesBg = DayNotesBg;
    program.configuration.MainFg = MainFg, program.configuration.MainBg = MainBg;
    console.SetBackground(MainBg);
    // Clears the page in the main background, so that cells checked as blank hold nothing from
    // before the run.
    console.ClearWindow();
  }
  std::string TextOn(const VideoPage& page, int column, int row, int length) {
    return TextAt(page, column, row, length);
  }
};

TEST_F(NotepadScreen, OpensOnPage1WithThePreviewOfDay1) {
  SetLine(1, TitleLine, "Dentist 9:30 ");
  SetLine(1, 2, "bring the card");
  SetLine(1, 6, "last line");
  SetLine(15, TitleLine, "Payday       ");
  VideoPage shown{};
  // The pause is queued ahead of the look, so the clock text checked at the end is the one showing
  // after it.
  machine.keyboard.Pause(2000);
  LookAtScreenHere(shown);
  RunNotepadWith(Esc);

  EXPECT_EQ(TextOn(shown, 34, 5, 24), "\xC9September 2026" + std::string(8, '\xCD') + "\xBB");
  EXPECT_EQ(TextOn(shown, 35, 6, 17), "Day ----Title----");
  // The list has one row per day: day 1 in row 7, day 15 in row 21. The number takes columns 35 to
  // 38, so cell 1 of a title is column 39 and cell 13 column 51. The checks below use the same
  // sums.
  EXPECT_EQ(TextOn(shown, 35, 7, 17), " 1: Dentist 9:30 ");
  EXPECT_EQ(TextOn(shown, 35, 21, 17), "15: Payday       ");
  EXPECT_EQ(TextOn(shown, 34, 23, 1), "\xC8");
  EXPECT_EQ(AttributeAt(shown, 40, 7), Colours(NotepadFg, NotepadBg));

  EXPECT_EQ(TextOn(shown, 58, 4, 21),
            "\xC9"
            "Day:  1" +
                std::string(12, '\xCD') + "\xBB");
  EXPECT_EQ(TextOn(shown, 58, 7, 1), "\x1B");
  EXPECT_EQ(TextOn(shown, 59, 5, 18), "bring the card    ");
  EXPECT_EQ(TextOn(shown, 59, 9, 18), "last line         ");
  EXPECT_EQ(TextOn(shown, 58, 10, 21), "\xC8" + std::string(19, '\xCD') + "\xBC");
  EXPECT_EQ(AttributeAt(shown, 59, 5), Colours(DayNotesFg, DayNotesBg));

  EXPECT_EQ(TextOn(shown, 70, 2, 7), "Insert ");
  EXPECT_EQ(AttributeAt(shown, 70, 2), Colours(MainFg, MainBg));
  EXPECT_EQ(TextOn(shown, 39, 7, 1), "D");
  // The cursor cell is black on light grey, and the third argument asks for the blinking that goes
  // with insert mode.
  EXPECT_EQ(AttributeAt(shown, 39, 7), Colours(0, 7, true));
  EXPECT_EQ(TextOn(shown, 47, 1, 8), "04:12:11");
  EXPECT_EQ(AttributeAt(shown, 47, 1), Colours(NotepadFg, NotepadBg));
}

TEST_F(NotepadScreen, TheHighlightFollowsTheCursorAndStopsBlinkingInReplaceMode) {
  VideoPage inserting{}, replacing{};
  machine.keyboard.Type(Down);
  LookAtScreenHere(inserting);
  machine.keyboard.Type(Ins + Right);
  LookAtScreenHere(replacing);
  RunNotepadWith(Esc);
  // The cell the cursor has left must be back in the list's own colours, or a trail of highlights
  // would remain.
  EXPECT_EQ(AttributeAt(inserting, 39, 7), Colours(NotepadFg, NotepadBg));
  EXPECT_EQ(AttributeAt(inserting, 39, 8), Colours(0, 7, true));
  EXPECT_EQ(AttributeAt(replacing, 39, 8), Colours(NotepadFg, NotepadBg));
  EXPECT_EQ(AttributeAt(replacing, 40, 8), Colours(0, 7));
  EXPECT_EQ(TextOn(replacing, 70, 2, 7), "Replace");
  EXPECT_FALSE(program.InsertMode);
}

// End puts the cursor on cell 13 of the full title, and the Z takes the place of the m. The cursor
// then goes on to day 2, so column 51 must show the Z in plain colours and the highlight must
// stand in row 8.
TEST_F(NotepadScreen, TypingOnTheLastCellLeavesTheTypedCharacterBehind) {
  SetLine(1, TitleLine, Full);
  VideoPage shown{};
  machine.keyboard.Type(End + "Z");
  LookAtScreenHere(shown);
  RunNotepadWith(Esc);
  EXPECT_EQ(TextOn(shown, 39, 7, 13), "abcdefghijklZ");
  EXPECT_EQ(AttributeAt(shown, 51, 7), Colours(NotepadFg, NotepadBg));
  EXPECT_EQ(AttributeAt(shown, 39, 8), Colours(0, 7, true));
}

TEST_F(NotepadScreen, OnALightGreyBackgroundTheHighlightSwapsTheColours) {
  // The usual highlight has background 7 itself and would not stand out on this list. Expected
  // instead is the list's foreground 1 as background, with 15 on it while inserting and 7 while
  // replacing.
  program.configuration.NotepadFg = 1, program.configuration.NotepadBg = 7;
  VideoPage shown{};
  LookAtScreenHere(shown);
  machine.keyboard.Type(Ins);
  VideoPage replacing{};
  LookAtScreenHere(replacing);
  RunNotepadWith(Esc);
  EXPECT_EQ(AttributeAt(shown, 39, 7), Colours(15, 1, true));
  EXPECT_EQ(AttributeAt(replacing, 39, 7), Colours(7, 1));
}

TEST_F(NotepadScreen, ThePreviewFollowsTheCursorAndPage2ListsTheRestOfTheMonth) {
  // Has to come before SetLine, because it looks up a new record and would discard text set
  // earlier.
  UseMonth(2, 2027, 28);
  SetLine(17, 4, "meeting");
  VideoPage shown{};
  machine.keyboard.Type(PgDn + Down);
  LookAtScreenHere(shown);
  RunNotepadWith(Esc);
  EXPECT_EQ(TextOn(shown, 35, 5, 14), "February  2027");
  // On page 2 row 7 is day 16, so 28 days end in row 19 and row 20 must be blank.
  EXPECT_EQ(TextOn(shown, 35, 7, 4), "16: ");
  EXPECT_EQ(TextOn(shown, 35, 19, 4), "28: ");
  EXPECT_EQ(TextOn(shown, 35, 20, 17), std::string(17, ' '));
  // The box for day 16 had its top edge here. Going down to day 17 moved the box to row 5, and the
  // old edge must be gone.
  EXPECT_EQ(TextOn(shown, 58, 4, 21), std::string(21, ' '));
  EXPECT_EQ(TextOn(shown, 58, 5, 8),
            "\xC9"
            "Day: 17");
  EXPECT_EQ(TextOn(shown, 58, 8, 1), "\x1B");
  EXPECT_EQ(TextOn(shown, 59, 8, 7), "meeting");
  EXPECT_EQ(TextOn(shown, 58, 11, 1), "\xC8");
  EXPECT_EQ(TextOn(shown, 58, 12, 1), " ");
}

TEST_F(NotepadScreen, TheYearReadsAsOnTheCalendar) {
  // The year is held in 16 unsigned bits but shown as signed, so 65535 reads -1.
  UseMonth(1, 65535, 31);
  RunNotepadWith(Esc);
  EXPECT_EQ(Text(34, 5, 14), "\xC9 January  -1\xCD");
}

TEST_F(NotepadScreen, TheBoxOfDay31CoversTheFrameUntilTheCursorLeaves) {
  UseMonth(12, 2026, 31);
  console.SetForeground(MainFg);
  // The run itself does not draw this frame, and without it there would be nothing in row 25 to
  // cover and restore.
  DrawDoubleBox(console, 1, 1, 79, 25, MainFg, MainBg);
  VideoPage onDay31{}, backOnDay30{};
  machine.keyboard.Type(PgDn + Times(15, Down));
  LookAtScreenHere(onDay31);
  machine.keyboard.Type(Up);
  LookAtScreenHere(backOnDay30);
  RunNotepadWith(Esc);
  // Day 31 is in row 22, so its box reaches from row 19 to row 25, over the frame's bottom edge.
  // The second \xBC is the frame's own corner in column 79, just right of the box.
  EXPECT_EQ(TextOn(onDay31, 58, 25, 22), "\xC8" + std::string(19, '\xCD') + "\xBC\xBC");
  EXPECT_EQ(AttributeAt(onDay31, 58, 25), Colours(DayNotesFg, DayNotesBg));
  // One day up the box ends in row 24, and row 25 must show the frame again, in the main colours.
  EXPECT_EQ(TextOn(backOnDay30, 58, 25, 22), std::string(21, '\xCD') + "\xBC");
  EXPECT_EQ(AttributeAt(backOnDay30, 58, 25), Colours(MainFg, MainBg));
  EXPECT_EQ(TextOn(backOnDay30, 58, 24, 21), "\xC8" + std::string(19, '\xCD') + "\xBC");
  // Leaving clears the preview area and leaves the frame whole.
  EXPECT_EQ(Text(58, 25, 22), std::string(21, '\xCD') + "\xBC");
  EXPECT_EQ(Text(58, 14, 21), std::string(21, ' '));
}

TEST_F(NotepadScreen, TextFromTheFileIsShownAsItsGlyphs) {
  // Codes that a terminal would act on: bell, carriage return, line feed and backspace. They must
  // take up one cell each, like other characters.
  SetLine(1, TitleLine, "a\x07\x0D\x0A\x08z");
  SetLine(1, 2, "\x0A\x0A\x0A");
  VideoPage shown{};
  // Going to day 2 and back has the preview drawn again for day 1, so the later drawing is checked
  // and not just the opening one.
  machine.keyboard.Type(Down + Up);
  LookAtScreenHere(shown);
  RunNotepadWith(Esc);
  EXPECT_EQ(machine.screen.bells, 0);
  EXPECT_EQ(TextOn(shown, 40, 7, 5), "\x07\x0D\x0A\x08z");
  EXPECT_EQ(TextOn(shown, 59, 5, 4), "\x0A\x0A\x0A ");
  // Line feeds that were carried out would have moved the text or the box; its bottom edge is
  // still in row 10.
  EXPECT_EQ(TextOn(shown, 58, 10, 21), "\xC8" + std::string(19, '\xCD') + "\xBC");
}

TEST_F(NotepadScreen, EveryKeyClicksWhileTheSoundIsOn) {
  RunNotepadWith("a" + Right + Esc);
  // Three keys give three tones and no more: the helper calls RunNotepad directly, so the rising
  // tones heard when the calendar opens the Notepad are absent.
  const std::vector<RecordedTone> clicks(machine.speaker.tones);
  ASSERT_EQ(clicks.size(), 3u);
  for (const RecordedTone& click : clicks) {
    EXPECT_EQ(click.hz, 1000u);
    EXPECT_EQ(click.durationMs, 10);
  }
  program.SoundOn = false;
  // The recorder keeps adding to its list, so the clicks of the first run have to go before the
  // silent one is checked.
  machine.speaker.tones.clear();
  RunNotepadWith("a" + Esc);
  EXPECT_TRUE(machine.speaker.tones.empty());
}

TEST_F(NotepadScreen, TheDayNotesEditorOpensInThePreviewsPlaceAndLeavesItsOwnLegend) {
  SetLine(2, 3, "call back");
  VideoPage editing{};
  machine.keyboard.Type(Down + F2);
  LookAtScreenHere(editing);
  machine.keyboard.Type(Esc);
  VideoPage back{};
  LookAtScreenHere(back);
  RunNotepadWith(Esc);
  EXPECT_EQ(TextOn(editing, 58, 5, 8),
            "\xC9"
            "Day:  2");
  EXPECT_EQ(TextOn(editing, 59, 7, 9), "call back");
  EXPECT_EQ(AttributeAt(editing, 39, 8), Colours(NotepadFg, NotepadBg));
  EXPECT_EQ(AttributeAt(editing, 59, 6), Colours(0, 7, true));
  // This legend is worded and spaced a little differently from the one shown when the calendar
  // opens the Notepad, which has "Switch Page :PgUp/PgDn" and a Help entry. The two expectations
  // must not be merged.
  EXPECT_EQ(TextOn(back, 3, 20, 30), Padded("Switch Page : PgUp/PgDn"));
  EXPECT_EQ(TextOn(back, 3, 21, 30), Padded("\x1B \x1A on line : Home/End"));
  EXPECT_EQ(TextOn(back, 3, 22, 30),
            "Move Cursor : \x1B\x18\x19\x1A\xB3"
            "Del Eol:^En");
  EXPECT_EQ(TextOn(back, 3, 23, 30),
            "Save & Exit : ESC \xB3"
            "DayNotes:F2");
  EXPECT_EQ(TextOn(back, 3, 24, 30), Padded("Preview     : F6  \xB3"));
  EXPECT_EQ(AttributeAt(back, 3, 20), Colours(NotepadFg, NotepadBg));
  EXPECT_EQ(TextOn(back, 58, 5, 8),
            "\xC9"
            "Day:  2");
  EXPECT_EQ(AttributeAt(back, 39, 8), Colours(0, 7, true));
  EXPECT_EQ(AttributeAt(back, 59, 6), Colours(DayNotesFg, DayNotesBg));
}

TEST_F(NotepadScreen, InsertModeOutlivesTheRun) {
  // The mode is kept in the program and not in the run, so the second run opens with "Replace" and
  // a highlight that does not blink.
  RunNotepadWith(Ins + Esc);
  VideoPage second{};
  LookAtScreenHere(second);
  RunNotepadWith(Esc);
  EXPECT_EQ(TextOn(second, 70, 2, 7), "Replace");
  EXPECT_EQ(AttributeAt(second, 39, 7), Colours(0, 7));
}

TEST_F(NotepadScreen, F6ShowsTheTitlesTypedSoFarAndComesBackToThem) {
  VideoPage before{}, view{}, after{};
  machine.keyboard.Type("Dentist");
  LookAtScreenHere(before);
  machine.keyboard.Type(F6);
  LookAtScreenHere(view);
  machine.keyboard.Type(Esc);
  LookAtScreenHere(after);
  // The s goes in after the month view has closed. It must follow "Dentist" directly, which shows
  // that the cursor cell survived the detour.
  RunNotepadWith("s" + Esc);
  EXPECT_TRUE(PageHolds(view, "Dentist"));
  // The list's heading must be missing, otherwise the title could have been found on the Notepad
  // itself.
  EXPECT_FALSE(PageHolds(view, "Day ----Title----"));
  ExpectSameBelowTheClock(after, before);
  EXPECT_EQ(Title(1), "Dentists     ");
}

TEST_F(NotepadScreen, F1ShowsTheNotepadTopicAndComesBack) {
  // Put in place before the run, because the sentence looked for below comes from the help file.
  WriteHelpFile(ShippedHelpFile());
  VideoPage before{}, help{}, after{};
  machine.keyboard.Type("Dentist");
  LookAtScreenHere(before);
  machine.keyboard.Type(F1);
  LookAtScreenHere(help);
  machine.keyboard.Type(Esc);
  LookAtScreenHere(after);
  RunNotepadWith(Esc);
  EXPECT_TRUE(PageHolds(help, "The middle box lists the days of the month"));
  for (int r = 1; r <= 25; ++r) std::cerr << RowText(help, r) << "\n";
  ExpectSameBelowTheClock(after, before);
}

}  // namespace
}  // namespace temporia::testing
