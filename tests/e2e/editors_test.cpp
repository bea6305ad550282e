// The Notepad and the day-notes editor on a real terminal: what is typed reaches the note file
// byte for byte, comes back on the next start, and survives the terminal going away.
#include <csignal>
#include <string>

#include "e2e/calendar_session.h"

namespace temporia::e2e {
namespace {

constexpr std::size_t RecordSize = 3538;

// A line as the note file holds it: the length byte, the text, and the blanks of a fresh record.
std::string Stored(const std::string& text) {
  return static_cast<char>(text.size()) + text + std::string(18 - text.size(), ' ');
}

std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// From the calendar into the Notepad, a title, into the day-notes editor, a note line; each step
// waits until the screen shows it, as a user would.
void TypeTitleAndNote(TerminalSession& session, const std::string& title, const std::string& note) {
  ASSERT_NO_FATAL_FAILURE(TypeATitleInTheNotepad(session, title));
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(3, 22, "Save & Exit  : ESC"));
  session.SendKeys(note);
  ASSERT_TRUE(session.WaitForText(59, 5, note));
}

TEST(Editors, ATitleAndANoteLineAreSavedByteForByteAndShownOnTheNextStart) {
  const std::string title = "Dentist 9:30", note = "bring the card";
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  TypeTitleAndNote(session, title, note);
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitForText(3, 20, "Switch Page : PgUp/PgDn"));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR").size(), RecordSize);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  ASSERT_EQ(session.WaitForExit(), 0);

  const std::string bytes = session.ReadFile("NOTEFILE.TPR");
  ASSERT_EQ(bytes.size(), RecordSize);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x0C\x00\xEA\x07", 4));  // December 2026
  EXPECT_EQ(bytes.substr(4, 19), Stored(Padded(title, 13)));
  EXPECT_EQ(bytes.substr(23, 19), Stored(Padded(note, 18)));
  for (std::size_t offset = 42; offset < RecordSize; offset += 19)
    ASSERT_EQ(bytes.substr(offset, 19), Stored(std::string(18, ' '))) << "at " << offset;

  TerminalSession again({.fakeTime = FakeNow});
  again.WriteFile("NOTEFILE.TPR", bytes);
  StartOnTheCalendar(again);
  ASSERT_TRUE(WaitForTheClockToTick(again));
  again.SendKeys(keys::F2);
  EXPECT_TRUE(again.WaitForText(35, 7, " 1: " + title));
  EXPECT_TRUE(again.WaitForText(59, 5, note));
  again.SendKeys(keys::Esc);
  ASSERT_TRUE(again.WaitForText(3, 20, "Month  : "));
  ASSERT_TRUE(WaitForTheClockToTick(again));
  again.SendKeys(keys::Esc);
  EXPECT_EQ(again.WaitForExit(), 0);
  EXPECT_EQ(again.ReadFile("NOTEFILE.TPR"), bytes);
}

TEST(Editors, TheTerminalsEditingKeysReachTheNotepad) {
  TerminalSession session({.fakeTime = FakeNow});
  StartOnTheCalendar(session);
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
  struct Step {
    std::string keys;
    const char* title;  // day 1's, as the row shows it
  };
  for (const Step& step :
       {Step{"abcd", "abcd "}, Step{std::string(keys::Backspace), "abc  "},
        Step{std::string(keys::Home) + std::string(keys::Del), "bc   "},
        Step{std::string(keys::End) + "X", "bcX  "},
        Step{std::string(keys::Home) + std::string(keys::Right) + std::string(keys::CtrlEnd),
             "b    "},
        Step{std::string(keys::Ins) + std::string(keys::Home) + "Z", "Z    "}}) {
    session.SendKeys(step.keys);
    ASSERT_TRUE(session.WaitForText(39, 7, step.title)) << step.keys;
  }
  EXPECT_TRUE(session.WaitForText(70, 2, "Replace"));
  session.SendKeys(keys::PgDn);
  ASSERT_TRUE(session.WaitForText(35, 7, "16: "));
  session.SendKeys(keys::PgUp);
  ASSERT_TRUE(session.WaitForText(35, 7, " 1: Z"));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
  session.SendKeys(keys::Esc);
  ASSERT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("NOTEFILE.TPR").substr(4, 19), Stored(Padded("Z", 13)));
}

TEST(Editors, WhatIsTypedSurvivesTheTerminalGoingAway) {
  for (int signal : {SIGHUP, SIGTERM}) {
    TerminalSession session({.fakeTime = FakeNow});
    StartOnTheCalendar(session);
    TypeTitleAndNote(session, "Payday", "rent");
    session.Kill(signal);
    EXPECT_EQ(session.WaitForExit(), 128 + signal);
    const std::string bytes = session.ReadFile("NOTEFILE.TPR");
    ASSERT_EQ(bytes.size(), RecordSize) << "signal " << signal;
    EXPECT_EQ(bytes.substr(4, 19), Stored(Padded("Payday", 13)));
    EXPECT_EQ(bytes.substr(23, 19), Stored(Padded("rent", 18)));
  }
}

}  // namespace
}  // namespace temporia::e2e
