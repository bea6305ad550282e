// The program under conditions a user does not choose: the terminal closed under it, signals to
// end, a terminal too small for a while, a flood of keys, a full disk, note files it must not
// write or cannot number. In each it ends or goes on in good order, and loses nothing.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/calendar_session.h"
#include "support/case_name.h"

namespace temporia::e2e {
namespace {

using temporia::testing::CaseName;
using temporia::testing::PrintTo;

using namespace std::chrono_literals;

// The month record layout: Month and Year little-endian, then 31 days of six 19-byte lines.
constexpr std::size_t RecordSize = 3538;

bool ScreenContains(const TerminalSession& session, std::string_view text) {
  return session.Picture().find(text) != std::string::npos;
}

// The screen below the clock line, which is all that may change while the program waits.
std::string BelowTheClock(const TerminalSession& session) {
  const std::string picture = session.Picture();
  return picture.substr(picture.find('\n') + 1);
}

// Every screen that waits for the user, how to get there and what shows it is there.
struct ScreenCase {
  const char* name;
  bool emptyDirectory;  // starts in a directory without CONFIG.TPR
  std::vector<std::string_view> keys;
  int column, row;
  const char* text;
};

const ScreenCase Screens[] = {
    {"Calendar", false, {}, 19, 3, "TEMPORIA - Daily Appointment Calendar"},
    {"Help", false, {keys::F1}, 4, 2, "   Help File: Calendar"},
    {"NewMonthEntry", false, {keys::Enter}, 3, 21, " Enter Month in MM Form & RET "},
    {"ProgramInfo", false, {keys::F10}, 12, 4, "TEMPORIA 2.12"},
    {"MonthView", false, {keys::F6}, 61, 2, "December  2026"},
    {"HelpOverTheMonthView", false, {keys::F6, keys::F1}, 4, 2, "   Help File: View Cal"},
    {"Notepad", false, {keys::F2}, 35, 6, "Day ----Title----"},
    {"DayNotesEditor", false, {keys::F2, keys::F2}, 3, 22, "Save & Exit  : ESC"},
    {"PrintPrompt", false, {keys::F3}, 3, 24, "PRN Driver: IBMGRAPH.DRV"},
    {"ConfigurationDialog", true, {}, 1, 1, "Can't find the file: CONFIG.TPR"},
};

// The program started and brought to the screen, idle there. The calendar draws its clock line
// only once it waits for keys, so keys sent from then on are taken.
void OpenTheScreen(TerminalSession& session, const ScreenCase& screen) {
  if (screen.emptyDirectory) {
    session.Start();
  } else {
    session.WriteFile("HELP.TPR", Shipped("HELP.TPR"));
    StartOnTheCalendar(session);
  }
  for (std::string_view key : screen.keys) {
    session.SendKeys(key);
    ASSERT_TRUE(session.WaitForQuiet(100ms));
  }
  ASSERT_TRUE(session.WaitForText(screen.column, screen.row, screen.text));
  ASSERT_TRUE(session.WaitForQuiet(100ms));
}

using EveryScreen = ::testing::TestWithParam<ScreenCase>;

TEST_P(EveryScreen, SigtermAndSighupEndTheProgramAndGiveTheTerminalBack) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TerminalSession session({.fakeTime = FakeNow});
    OpenTheScreen(session, GetParam());
    session.Kill(signal);
    EXPECT_EQ(session.WaitForExit(), 128 + signal);
    EXPECT_FALSE(session.OnAlternateScreen());
    EXPECT_TRUE(session.CursorVisible());
  }
}

TEST_P(EveryScreen, ATerminalClosedUnderItEndsItWithoutSpinning) {
  TerminalSession session({.fakeTime = FakeNow});
  OpenTheScreen(session, GetParam());
  const auto before = session.CpuTime();
  session.CloseTerminal();
  EXPECT_EQ(session.WaitForExit(2s), 128 + SIGHUP);
  EXPECT_LT(session.CpuTime() - before, 200ms);
}

TEST(HostileConditions, ATerminalClosedUnderTheNotepadKeepsWhatWasTyped) {
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
  session.SendKeys("Dentist");
  ASSERT_TRUE(session.WaitForText(39, 7, "Dentist"));
  session.CloseTerminal();
  EXPECT_EQ(session.WaitForExit(2s), 128 + SIGHUP);
  const std::string notes = session.ReadFile("NOTEFILE.TPR");
  ASSERT_EQ(notes.size(), RecordSize);
  EXPECT_EQ(notes.substr(4, 8),
            "\x0D"
            "Dentist");
}

TEST_P(EveryScreen, ATerminalTooSmallForAWhileGetsTheScreenBackAsItWas) {
  TerminalSession session({.fakeTime = FakeNow});
  OpenTheScreen(session, GetParam());
  const std::string before = BelowTheClock(session);
  session.Resize(40, 10);
  ASSERT_TRUE(session.WaitUntil([&] { return ScreenContains(session, "40 x 10"); },
                                "the message naming the size"));
  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitForText(GetParam().column, GetParam().row, GetParam().text));
  ASSERT_TRUE(session.WaitForQuiet(100ms));
  EXPECT_EQ(BelowTheClock(session), before);
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreen, ::testing::ValuesIn(Screens), CaseName());

// Keys arrive far faster than anyone types, as when something is pasted into the terminal. The
// calendar and the month view let go of keys typed while they draw, so the flood passes quickly,
// and the next keys the user types are answered as ever.
TEST(HostileConditions, AThousandKeysTypedAheadPassAndTheNextKeysAreAnswered) {
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  const auto thousand = [](std::string_view key) {
    std::string keys;
    for (int i = 0; i < 1000; ++i) keys += key;
    return keys;
  };
  session.SendKeys(thousand(keys::Right));
  ASSERT_TRUE(session.WaitForQuiet(200ms));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Enter);
  ASSERT_TRUE(session.WaitForText(3, 21, " Enter Month in MM Form & RET "));
  session.SendKeys("03");
  EXPECT_TRUE(session.WaitForText(8, 5, "   March  "));
  ASSERT_TRUE(WaitForTheClockToTick(session));

  session.SendKeys(keys::F6);
  ASSERT_TRUE(session.WaitForQuiet(100ms));
  session.SendKeys(thousand(keys::Down));
  ASSERT_TRUE(session.WaitForQuiet(200ms));
  session.SendKeys(keys::PgUp);
  EXPECT_TRUE(session.WaitUntil([&] { return RowContains(session, 2, "March   2027"); },
                                "the top of the view"));
  session.SendKeys(keys::Esc);
  EXPECT_TRUE(session.WaitForText(8, 5, "   March  "));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

// The disk is full when the generic configuration is written: the program ends with runtime
// error 101, and takes away the half it wrote, so the next start asks again.
TEST(HostileConditions, AFullDiskWhileWritingTheGenericConfigurationIsRuntimeError101) {
  TerminalSession session({.fakeTime = FakeNow, .fileSizeLimit = 20});
  session.Start();
  ASSERT_TRUE(session.WaitForText(1, 1, "Can't find the file: CONFIG.TPR"));
  session.SendKeys(keys::Enter);
  EXPECT_EQ(session.WaitForExit(), 101);
  EXPECT_TRUE(session.WaitUntil([&] { return ScreenContains(session, "Runtime error 101"); },
                                "the runtime error report"));
  EXPECT_FALSE(session.OnAlternateScreen());
  EXPECT_FALSE(std::filesystem::exists(session.Directory() / "CONFIG.TPR"));
}

// The disk fills up as the Notepad appends the month's record: runtime error 101, and the
// records already in the file stay as they were, with nothing of the new one after them.
TEST(HostileConditions, AFullDiskWhileWritingARecordIsRuntimeError101AndKeepsTheOtherRecords) {
  const std::string notes = StoredMonth(1, 1991, "Old note") + StoredMonth(2, 1991, "Another");
  TerminalSession session({.fakeTime = FakeNow, .fileSizeLimit = notes.size() + RecordSize / 2});
  session.WriteFile("NOTEFILE.TPR", notes);
  StartOnTheCalendar(session);
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
  session.SendKeys("Dentist");
  ASSERT_TRUE(session.WaitForText(39, 7, "Dentist"));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 101);
  EXPECT_TRUE(session.WaitUntil([&] { return ScreenContains(session, "Runtime error 101"); },
                                "the runtime error report"));
  EXPECT_TRUE(ScreenContains(session, "NOTEFILE.TPR: File too large")) << session.Picture();
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR"), notes);
}

// A thousand characters typed into the Notepad at once: typing past a title goes on in the next
// one and from the page's last day back to its first, so the fifteen titles of the page fill to
// their 13 characters, and nothing reaches the days of the other page.
TEST(HostileConditions, AThousandCharactersTypedIntoTheNotepadFillThePageAndNoMore) {
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
  session.SendKeys(std::string(1000, 'x'));
  ASSERT_TRUE(session.WaitForQuiet(200ms));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
  const std::string notes = session.ReadFile("NOTEFILE.TPR");
  ASSERT_EQ(notes.size(), RecordSize);
  for (std::size_t day = 1; day <= 31; ++day) {
    const std::string title = notes.substr(4 + 114 * (day - 1), 14);
    EXPECT_EQ(title, day <= 15 ? "\x0D" + std::string(13, 'x') : "\x12" + std::string(13, ' '))
        << "day " << day;
  }
}

// A note file the user may read but not write: the program says it cannot use it and ends,
// leaving it as it was.
TEST(HostileConditions, AReadOnlyNoteFileIsRefusedAndLeftAsItWas) {
  TerminalSession session({.fakeTime = FakeNow, .unprivileged = true});
  const std::string notes = StoredMonth(12, 2026, "Dentist");
  session.WriteFile("NOTEFILE.TPR", notes);
  std::filesystem::permissions(session.Directory() / "NOTEFILE.TPR",
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  session.WriteFile("CONFIG.TPR", QuietConfig);
  session.WriteFile("IBMGRAPH.DRV", Shipped("IBMGRAPH.DRV"));
  session.Start();
  ASSERT_TRUE(session.WaitForText(12, 11, "Couldn't find the notefile in .\\"));
  session.SendKeys(" ");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.WaitUntil(
      [&] { return ScreenContains(session, "./NOTEFILE.TPR: Permission denied"); },
      "the reason, once the screen is given back"));
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR"), notes);
}

// Record numbers are signed 16-bit. In a note file of more than 32767 records the month past the
// last numbered record cannot be looked up by any of the keys that need it: runtime error 156
// before anything is shown or written.
TEST(HostileConditions, AMonthPastRecord32767IsRuntimeError156AndTheFileStaysAsItWas) {
  for (const std::string_view key : {keys::F2, keys::F3, keys::F6}) {
    TerminalSession session({.fakeTime = FakeNow});
    const auto path = session.Directory() / "NOTEFILE.TPR";
    session.WriteFile("NOTEFILE.TPR", "");
    std::filesystem::resize_file(path, 32768 * RecordSize);  // blank records of month 0
    {
      std::ofstream file(path, std::ios::binary | std::ios::app);
      file << StoredMonth(12, 2026, "Too far");
    }
    StartOnTheCalendar(session);
    session.SendKeys(key);
    EXPECT_EQ(session.WaitForExit(), 156);
    EXPECT_TRUE(session.WaitUntil([&] { return ScreenContains(session, "Runtime error 156"); },
                                  "the runtime error report"));
    EXPECT_EQ(std::filesystem::file_size(path), 32769 * RecordSize);
  }
}

}  // namespace
}  // namespace temporia::e2e
