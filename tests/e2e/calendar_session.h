// Helpers for sessions that start on the calendar and wait for it the way a user would.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "e2e/terminal_session.h"

namespace temporia::e2e {

// The generic settings with the sound off, so that drawing the month takes no tone time.
inline constexpr std::string_view QuietConfig =
    "15\r\n12\r\n15\r\n10\r\n15\r\n9\r\n0\r\n15\r\n0\r\n15\r\nCondensed\r\n.\r\nOFF\r\n"
    "IBMGRAPH.DRV\r\n";
inline const std::string FakeNow = "2026-12-22 04:12:09";

// xterm's 256-colour palette entries for some of the PC's colours.
inline constexpr int Xterm256Black = 16;
inline constexpr int Xterm256LightGrey = 248;
inline constexpr int Xterm256White = 231;
inline constexpr int Xterm256Red = 124;
inline constexpr int Xterm256Blue = 19;
inline constexpr int Xterm256LightCyan = 87;

inline bool RowContains(const TerminalSession& session, int row, std::string_view text) {
  return session.RowText(row).find(text) != std::string::npos;
}

// The clock line is drawn only while the calendar waits for keys. Keys typed before that, while
// the month is drawn, are thrown away by the calendar; so are keys typed during a redraw, and the
// next tick of the clock shows that the redraw is over.
inline testing::AssertionResult WaitForTheClockToTick(TerminalSession& session) {
  const std::string clock = session.RowText(1);
  return session.WaitUntil([&] { return session.RowText(1) != clock; }, "the clock to tick");
}

inline bool ScreenShows(const TerminalSession& session, std::string_view text) {
  return session.Picture().find(text) != std::string::npos;
}

// A month record as the note file stores it: Month and Year little-endian, then 31 days of six
// 19-byte lines of 18 blanks, the first day's title set.
inline std::string StoredMonth(int month, int year, std::string_view firstTitle) {
  constexpr std::size_t RecordSize = 3538;
  std::string record(RecordSize, ' ');
  record[0] = static_cast<char>(month);
  record[1] = 0;
  record[2] = static_cast<char>(year & 0xFF);
  record[3] = static_cast<char>(year >> 8);
  for (std::size_t line = 0; line < 31 * 6; ++line) record[4 + 19 * line] = 18;
  record.replace(5, firstTitle.size(), firstTitle);
  return record;
}

// Line 1 (the title) to 6 of a day in the first month record of a note file, as many characters
// as its length byte says.
inline std::string StoredLine(const std::string& noteFile, int day, int line) {
  constexpr std::size_t TitleOffset = 4, LineSize = 19, DaySize = 6 * LineSize;
  const std::size_t offset = TitleOffset + DaySize * static_cast<std::size_t>(day - 1) +
                             LineSize * static_cast<std::size_t>(line - 1);
  return noteFile.substr(offset + 1, static_cast<unsigned char>(noteFile[offset]));
}

// A file as the program ships it in data/.
inline std::string Shipped(const char* name) {
  std::ifstream file(std::string(TEMPORIA_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A locale of ISO-8859-1 made in the session's directory, for the program to find through LOCPATH:
// the machine need not have one.
inline void UseLatin1Locale(TerminalSession& session) {
  const auto path = session.Directory() / "locales";
  std::filesystem::create_directories(path);
  const std::string command = "localedef -i de_DE -f ISO-8859-1 '" +
                              (path / "de_DE.ISO-8859-1").string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // localedef exits 1 for warnings about the locale's sources, with the locale written.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << command;
  session.SetEnvironment("LOCPATH", path.string());
}

inline void StartOnTheCalendar(TerminalSession& session) {
  session.WriteFile("CONFIG.TPR", QuietConfig);
  session.WriteFile("IBMGRAPH.DRV", Shipped("IBMGRAPH.DRV"));
  session.Start();
  ASSERT_TRUE(session.WaitUntil(
      [&] { return RowContains(session, 1, " AM") || RowContains(session, 1, " PM"); },
      "the clock line"));
}

// From the calendar, once it takes keys, into the Notepad, and a title typed for day 1 there.
inline void TypeATitleInTheNotepad(TerminalSession& session, const std::string& title) {
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
  session.SendKeys(title);
  ASSERT_TRUE(session.WaitForText(39, 7, title));
}

// F3 and RETURN on the calendar, until the calendar is back.
inline void PrintTheShownMonth(TerminalSession& session) {
  session.SendKeys(keys::F3);
  ASSERT_TRUE(session.WaitForText(3, 24, "PRN Driver: IBMGRAPH.DRV"));
  session.SendKeys(keys::Enter);
  // Printing polls for keys between its writes; it is done in moments, not a second a poll.
  ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 20, "Month  :"); },
                                "the calendar's legend after the printout", 10s));
}

}  // namespace temporia::e2e
