/*
 * Checks when the Notepad writes its month record to the note file, and which bytes end up there.
 * The first group of tests calls RunNotepad through EditorTest, with keys queued in the machine's
 * scripted keyboard, and afterwards compares the file with the record in memory. Some scripts
 * finish with a step that throws in place of a key, to see that changes are saved before the
 * exception leaves the Notepad. The NotepadFromTheCalendar tests start the whole program instead
 * and read the file, the screen and the speaker.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "editors/editor_test.h"
#include "platform/runtime_error.h"
#include "shell/shell.h"
#include "support/case_name.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

class NotepadSave : public EditorTest {
 protected:
  // Stays empty until a first save, because EditorTest looks the month up in a new file; the tests
  // read "" as nothing written.
  std::string NoteFile() { return machine.FileBytes("NOTEFILE.TPR"); }
  std::string Buffer() {
    // Encodes the record as it stands after the run, so equality with the file means that the last
    // edit was saved too.
    const MonthRecordBytes bytes = EncodeMonthRecord(program.Record);
    return {bytes.begin(), bytes.end()};
  }
};

struct SaveCase {
  const char* name;
  // The ESC that leaves the Notepad is added by the test; an Esc in here closes a screen opened
  // from it.
  std::string keys;
  bool writes;
};

class NotepadRuns : public NotepadSave, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(NotepadRuns, WriteTheRecordOnlyAfterAChange) {
  RunNotepadWith(GetParam().keys + Esc);
  if (GetParam().writes) {
    EXPECT_EQ(NoteFile(), Buffer());
    EXPECT_EQ(Text(40, 24, 16), "Writing NoteFile");
  } else {
    EXPECT_EQ(NoteFile(), "");
    EXPECT_EQ(Text(40, 24, 16), std::string(16, ' '));
  }
}

// What counts is whether a changing key was pressed, not whether the text came out different: Del,
// Backspace and Enter on a blank title are expected to write. The same code can differ by place,
// as \x0E is a character in a title but no change in the day notes. In
// HelpAndMonthViewFromTheDayNotes the three Esc close the help, the month view and the day notes,
// in that order.
INSTANTIATE_TEST_SUITE_P(
    Keys, NotepadRuns,
    ::testing::Values(
        SaveCase{"MovesPagesAndIns", Down + Up + Right + Left + Home + End + PgDn + PgUp + Ins,
                 false},
        // Ctrl-Left, Ctrl-Right, Ctrl-Home, Ctrl-PgUp, Ctrl-PgDn and Shift-F1: keys of their own
        // without an action here.
        SaveCase{"KeysWithoutAnAction",
                 Key(115) + Key(116) + Key(119) + Key(132) + Key(118) + Key(84), false},
        SaveCase{"Help", F1 + Esc, false}, SaveCase{"MonthView", F6 + Esc, false},
        SaveCase{"HelpAndMonthViewFromTheDayNotes", F2 + F1 + Esc + F6 + Esc + Esc, false},
        SaveCase{"DayNotesWithoutAChangeKey", F2 + Right + Down + PgUp + "\x0E" + Esc, false},
        SaveCase{"CodesWithoutAMeaning", "\x7F\xFF\x01\x1A", false}, SaveCase{"Typing", "a", true},
        SaveCase{"AnAccentedLetter", "\xE9", true}, SaveCase{"Enter", "\r", true},
        SaveCase{"Backspace", "\b", true}, SaveCase{"Del", Del, true},
        SaveCase{"CtrlEnd", CtrlEnd, true}, SaveCase{"Code14", "\x0E", true},
        SaveCase{"ANoteLine", F2 + "n" + Esc, true},
        SaveCase{"DelInTheDayNotes", F2 + Del + Esc, true},
        SaveCase{"EnterInTheDayNotes", F2 + "\r" + Esc, true}),
    CaseName());

// A line as the note file stores it: the length byte, the text, and the blanks of a fresh record
// after it.
std::string Stored(const std::string& text) {
  // Gives 19 bytes for a text of up to 18 characters. A 13-character title becomes the byte 13,
  // the title and 5 blanks. A longer text would make the unsigned 18 - size wrap round to a huge
  // count.
  return static_cast<char>(text.size()) + text + std::string(18 - text.size(), ' ');
}
const std::string BlankLine = Stored(std::string(18, ' '));

struct EndCase {
  const char* name;
  std::string keys;  // before the program is made to end
  // Runs inside the program's wait for a key once the keys before it are used up, so what it
  // throws comes out of the middle of the Notepad.
  std::function<void()> fault;
  std::string title, note;  // lines 1 and 2 of day 1 in the note file; nothing written when empty
};

void HangUp() {
  throw TerminationRequest(SIGHUP);
}
void Terminate() {
  throw TerminationRequest(SIGTERM);
}
void DiskFault() {
  throw RuntimeError(162);
}

class EndingInTheNotepad : public NotepadSave, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndingInTheNotepad, SavesTheChangesFirst) {
  const EndCase& c = GetParam();
  machine.keyboard.Type(c.keys);
  machine.keyboard.Then(c.fault);
  // The script is already queued, so the run adds no keys of its own. Any exception will do here;
  // TheEndingGoesOnAsItCame checks the type.
  EXPECT_ANY_THROW(RunNotepadWith(""));
  if (c.title.empty()) {
    EXPECT_EQ(NoteFile(), "");
    return;
  }
  ASSERT_EQ(NoteFile().size(), MonthRecordSize);
  // The lines start after 4 bytes of month and year: the title of day 1 at 4, its first note line
  // at 4 + 19 = 23.
  EXPECT_EQ(NoteFile().substr(4, 19), c.title);
  EXPECT_EQ(NoteFile().substr(23, 19), c.note);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EndingInTheNotepad,
    ::testing::Values(
        EndCase{"HangUpAfterATitle", "abc", HangUp, Stored("abc          "), BlankLine},
        EndCase{"TerminateInTheDayNotes", F2 + "note", Terminate, BlankLine,
                Stored("note" + std::string(14, ' '))},
        EndCase{"HangUpInHelp", "abc" + F1, HangUp, Stored("abc          "), BlankLine},
        EndCase{"FaultInHelp", "abc" + F1, DiskFault, Stored("abc          "), BlankLine},
        EndCase{"HangUpWithoutAChange", Down + F2 + Right, HangUp, "", ""}),
    CaseName());

TEST_F(NotepadSave, TheEndingGoesOnAsItCame) {
  machine.keyboard.Type("a");
  machine.keyboard.Then(HangUp);
  try {
    RunNotepadWith("");
    ADD_FAILURE() << "the run did not end";
  } catch (const TerminationRequest& request) {
    EXPECT_EQ(request.signal, SIGHUP);
  }
  // A second run in the same test, for the other exception type. It also shows that the Notepad
  // can be entered again after an exception has left it.
  machine.keyboard.Type("b");
  machine.keyboard.Then(DiskFault);
  try {
    RunNotepadWith("");
    ADD_FAILURE() << "the run did not end";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, 162);
  }
}

// The whole way from the calendar: F2, a title, F2, a note line, ESC, ESC, ESC.
class NotepadFromTheCalendar : public ProgramTest {
 protected:
  void RunProgram(Program& p, const std::string& keys) {
    // These keys go behind whatever the test has queued already, so a test can place a look at the
    // screen before them. They must include the ESC that ends the calendar loop.
    machine.keyboard.Type(keys);
    ASSERT_TRUE(StartUp(p));
    RunCalendarLoop(p);
    ExitProgram(p);
  }
};

TEST_F(NotepadFromTheCalendar, TheNoteFileHoldsExactlyWhatWasTyped) {
  RunProgram(program, F2 + "Dentist" + F2 + "bring the card" + Esc + Esc + Esc);
  const std::string bytes = machine.FileBytes("NOTEFILE.TPR");
  ASSERT_EQ(bytes.size(), MonthRecordSize);
  // Month and year are 16-bit with the low byte first: 0x000C is 12 and 0x07EA is 2026. The
  // explicit length 4 is needed because the text contains a zero byte.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x0C\x00\xEA\x07", 4));  // December 2026
  EXPECT_EQ(bytes.substr(4, 19), Stored("Dentist      "));
  EXPECT_EQ(bytes.substr(23, 19), Stored("bring the card    "));
  // From 42 = 4 + 2 * 19, the third line of day 1, the rest of the month must still be fresh
  // 18-blank lines.
  for (std::size_t offset = 42; offset < MonthRecordSize; offset += 19)
    EXPECT_EQ(bytes.substr(offset, 19), BlankLine) << "at " << offset;

  VideoPage second{};
  // A second program on the same machine has to read the month back from the file. It changes
  // nothing, so the bytes must stay as they were.
  Program again(machine.platform);
  machine.keyboard.Type(F2);
  machine.keyboard.Then([&] { second = machine.screen.Page(); });
  RunProgram(again, Esc + Esc);
  EXPECT_EQ(TextAt(second, 35, 7, 17), " 1: Dentist      ");
  EXPECT_EQ(TextAt(second, 59, 5, 14), "bring the card");
  EXPECT_EQ(machine.FileBytes("NOTEFILE.TPR"), bytes);
}

TEST_F(NotepadFromTheCalendar, AStoredMonthIsWrittenBackInItsPlace) {
  MonthRecord other;
  ClearMonthRecord(other);
  other.Month = 11, other.Year = 2026;
  MonthRecord december = other;
  december.Month = 12;
  december.Line(3, TitleLine) = "old title";
  std::string file;
  // December lies between two records of another month, so a save at the wrong record number would
  // damage a neighbour or lengthen the file.
  for (const MonthRecord* r : {&other, &december, &other}) {
    const MonthRecordBytes b = EncodeMonthRecord(*r);
    file.append(b.begin(), b.end());
  }
  machine.WriteFile("NOTEFILE.TPR", file);
  RunProgram(program, F2 + Down + Down + CtrlEnd + "new" + Esc + Esc);
  const std::string bytes = machine.FileBytes("NOTEFILE.TPR");
  ASSERT_EQ(bytes.size(), 3 * MonthRecordSize);
  EXPECT_EQ(bytes.substr(0, MonthRecordSize), file.substr(0, MonthRecordSize));
  EXPECT_EQ(bytes.substr(2 * MonthRecordSize), file.substr(2 * MonthRecordSize));
  // Day 3 starts two days of 6 * 19 = 114 bytes after the month and year of the second record.
  EXPECT_EQ(bytes.substr(MonthRecordSize + 4 + 2 * 114, 19), Stored("new          "));
}

TEST_F(NotepadFromTheCalendar, OpensWithItsLegendAndGivesTheCalendarBack) {
  VideoPage notepad{};
  machine.keyboard.Pause(1);
  // Drops the sounds of starting up, so that the first recorded tone belongs to opening the
  // Notepad.
  machine.keyboard.Then([&] { machine.speaker.tones.clear(); });
  machine.keyboard.Type(F2);
  machine.keyboard.Then([&] { notepad = machine.screen.Page(); });
  RunProgram(program, Esc + Esc);
  EXPECT_EQ(TextAt(notepad, 3, 20, 30), "Switch Page :PgUp/PgDn        ");
  EXPECT_EQ(TextAt(notepad, 3, 21, 30), "\x1B \x1A on line :Home/End         ");
  // Literals are split after \xB3 where "Del" or "DayNotes" follows, because a hex escape takes in
  // every hex digit after it and D is one.
  EXPECT_EQ(TextAt(notepad, 3, 22, 30),
            "Move Cursor :\x1B\x18\x19\x1A\xB3"
            "Del EOL:^End");
  EXPECT_EQ(TextAt(notepad, 3, 23, 30),
            "Save & Exit :ESC \xB3"
            "DayNotes: F2");
  EXPECT_EQ(TextAt(notepad, 3, 24, 30),
            "Preview     :F6  \xB3"
            "Help: F1    ");
  EXPECT_EQ(AttributeAt(notepad, 3, 20), Colours(15, 2));  // the generic CONFIG.TPR's
  EXPECT_EQ(TextAt(notepad, 35, 5, 14), "December  2026");
  EXPECT_EQ(TextAt(notepad, 40, 24, 30), std::string(30, ' '));
  const std::vector<unsigned> hz = machine.speaker.Frequencies();
  ASSERT_GE(hz.size(), 16u);
  // Eight tones rise by about a tenth each, as from 1100 to 1210, and seven fall by about a tenth,
  // as from 1800 to 1620. The 1000 between them is the pitch of a key click. Later tones are not
  // compared.
  EXPECT_EQ(std::vector<unsigned>(hz.begin(), hz.begin() + 16),
            (std::vector<unsigned>{1100, 1210, 1331, 1464, 1610, 1771, 1948, 2142, 1000, 1800, 1620,
                                   1458, 1313, 1182, 1064, 958}));
}

TEST_F(NotepadFromTheCalendar, TheCalendarComesBackAsItWas) {
  VideoPage calendar{}, after{};
  machine.keyboard.Pause(1);
  machine.keyboard.Then([&] { calendar = machine.screen.Page(); });
  machine.keyboard.Type(F2 + "abc" + F2 + "x" + Esc + Esc);
  // Taken after a save, so a "Writing NoteFile" left standing in row 24 would fail the comparison
  // as well.
  machine.keyboard.Then([&] { after = machine.screen.Page(); });
  RunProgram(program, Esc);
  ExpectSameBelowTheClock(after, calendar);
}

// A record of another writer, with length bytes over 18 on a title and past February's end: the
// Notepad shows and edits them as 18 long, and a save that changed another title leaves their
// bytes as they were. (A title the cursor passes over is stored again, 13 long, as any is.)
TEST_F(NotepadSave, ASaveKeepsTheBytesOfEveryLineNoEditChanged) {
  MonthRecord february;
  ClearMonthRecord(february);
  february.Month = 2;
  february.Year = 2027;
  MonthRecordBytes stored = EncodeMonthRecord(february);
  const std::size_t day5Title = 4 + 114 * 4, day31Line6 = 4 + 114 * 30 + 19 * 5;
  stored[day5Title] = 200;
  std::copy_n("Dentist at ten and", 18, stored.begin() + day5Title + 1);
  stored[day31Line6] = 19;
  machine.WriteFile("NOTEFILE.TPR", std::string(stored.begin(), stored.end()));
  // Comes after the file is written, so that the lookup finds this February and not a month the
  // file lacks.
  UseMonth(2, 2027, 28);
  RunNotepadWith("x" + Esc);
  const std::string written = NoteFile();
  ASSERT_EQ(written.size(), MonthRecordSize);
  // The edited title now has length 13 in place of the 18 of a cleared record.
  EXPECT_EQ(written.substr(4, 3), "\x0Dx ");
  EXPECT_EQ(Title(5), "Dentist at ten and");
  for (std::size_t offset = 23; offset < MonthRecordSize; offset += 19)
    EXPECT_EQ(written.substr(offset, 19),
              std::string(stored.begin() + static_cast<std::ptrdiff_t>(offset),
                          stored.begin() + static_cast<std::ptrdiff_t>(offset + 19)))
        << "the line at " << offset;
}

}  // namespace
}  // namespace temporia::testing
