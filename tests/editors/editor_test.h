// A month looked up in a new note file, the Notepad opened on it the way the calendar opens it,
// and ways to find where the cursor ended: the tests type a marker character there and look for
// it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "editors/notepad.h"
#include "files/note_file_dialog.h"
#include "platform/keys.h"
#include "support/program_test.h"

namespace temporia::testing {

inline std::string Key(std::uint8_t scanCode) {
  return {'\0', static_cast<char>(scanCode)};
}
inline std::string Times(int n, const std::string& keys) {
  std::string all;
  for (int i = 0; i < n; ++i) all += keys;
  return all;
}
inline const std::string Esc = "\x1b";
inline const std::string Up = Key(ScanUp), Down = Key(ScanDown), Left = Key(ScanLeft),
                         Right = Key(ScanRight), Home = Key(ScanHome), End = Key(ScanEnd),
                         PgUp = Key(ScanPgUp), PgDn = Key(ScanPgDn), Ins = Key(ScanIns),
                         Del = Key(ScanDel), CtrlEnd = Key(ScanCtrlEnd), F1 = Key(ScanF1),
                         F2 = Key(ScanF2), F6 = Key(ScanF6);
inline constexpr char Marker = 'X';

inline bool PageHolds(const VideoPage& page, const std::string& text) {
  for (int row = 1; row <= ScreenRows; ++row)
    if (RowText(page, row).find(text) != std::string::npos) return true;
  return false;
}
// The same screen to the eye but for the ClockLine, which goes on ticking: the same characters in
// the same colours, where a blank shows only its background.
inline void ExpectSameBelowTheClock(const VideoPage& page, const VideoPage& expected) {
  for (int row = 2; row <= ScreenRows; ++row)
    for (int column = 1; column <= ScreenColumns; ++column) {
      const std::string character = TextAt(page, column, row, 1);
      const std::uint8_t shown = character == " " ? 0x70 : 0xFF;
      ASSERT_TRUE(character == TextAt(expected, column, row, 1) &&
                  (AttributeAt(page, column, row) & shown) ==
                      (AttributeAt(expected, column, row) & shown))
          << "(" << column << "," << row << ")";
    }
}

// Where a typed marker landed: line 1 is the title, cell 1 the first character.
struct Place {
  int day, line, cell;
  friend bool operator==(const Place&, const Place&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << "day " << p.day << " line " << p.line << " cell " << p.cell;
  }
};

class EditorTest : public ProgramTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenNoteFile(console, program.NoteFile, machine.files,
                             {".\\", ".\\", "NOTEFILE.TPR"}, program.configuration.MainFg,
                             program.configuration.MainBg, program.exitMessages));
    UseMonth(9, 2026, 30);
  }

  // A month the note file does not hold yet: every line 18 blanks.
  void UseMonth(std::uint16_t month, std::uint16_t year, std::int16_t length) {
    program.ShownMonth = month;
    program.ShownYear = year;
    program.MonthLength = length;
    monthRecordNumber = LocateMonthRecord(console, program.NoteFile, program.Record, month, year,
                                          program.configuration.MainBg);
  }
  void SetLine(int day, int line, const std::string& text) {
    program.Record.Line(day, line) = text;
  }
  std::string Line(int day, int line) const { return program.Record.Line(day, line).Str(); }
  std::string Title(int day) const { return Line(day, TitleLine); }

  // Page 1 drawn, then the Notepad until the script's ESC.
  void RunNotepadWith(const std::string& keys) {
    machine.keyboard.Type(keys);
    const int pageLastRow = DrawDayTitleList(program, 1, program.configuration.NotepadFg,
                                             program.configuration.NotepadBg);
    RunNotepad(program, pageLastRow, monthRecordNumber, program.configuration.NotepadFg,
               program.configuration.NotepadBg);
  }

  // The page as the user saw it when the program next waited for a key at this point.
  void LookAtScreenHere(VideoPage& shown) {
    machine.keyboard.Then([this, &shown] { shown = machine.screen.Page(); });
  }

  std::int16_t monthRecordNumber = 0;

  std::optional<Place> FindMarker() const {
    std::optional<Place> found;
    for (int day = 1; day <= 31; ++day)
      for (int line = 1; line <= LinesPerDay; ++line) {
        const std::string text = Line(day, line);
        for (std::size_t i = 0; i < text.size(); ++i)
          if (text[i] == Marker) {
            EXPECT_FALSE(found) << "a second marker";
            found = Place{day, line, static_cast<int>(i) + 1};
          }
      }
    return found;
  }
};

}  // namespace temporia::testing
