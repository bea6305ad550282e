#include "editors/day_notes_editor.h"

#include <cstdint>
#include <span>
#include <string>

#include "calendar/month_grid.h"
#include "console/primitives.h"
#include "editors/editor_run.h"
#include "help/help_viewer.h"
#include "monthview/month_view.h"
#include "platform/keys.h"

namespace temporia {

namespace {

constexpr char LeftArrow = '\x1B';

constexpr PanelLines DayNotesLegend = {
    "Move Cursor  : \x1B\x18\x19\x1A",
    "\x1B \x1A on Line  : Home/End",
    "Save & Exit  : ESC",
    "Delete EOL   : ^End",
    "Preview      : F6",
};

// One run of the editor: the five note lines of a day on its one page. The record, InsertMode
// and RecordChanged belong to others.
struct DayNotesRun : EditorRun<DayNotesRun, NoteWidth> {
  static constexpr int PageCount = 1;
  static constexpr std::string_view HelpTopic = DaynotesTopic;

  DayNotesRun(Program& p, int day, int row, int fg, int bg, bool& recordChanged)
      : EditorRun(p, fg, bg, recordChanged, DayNotesBox(row).InsideLeft(),
                  DayNotesBox(row).InsideTop(), DayNotesBox(row).InsideBottom()),
        day(day) {}

  // Code 14, which the Notepad takes as a title character, is not a note character.
  static bool Counts(std::uint8_t key) { return IsTextCharacter(key); }
  // The note line follows the cursor row: line 2 on the first row, line 6 on the last.
  NoteLine& LineUnderCursor() {
    return program.Record.Line(day, CursorRow - firstRow + FirstNoteLine);
  }
  // Up, Down and Enter past the last line go round to the other end.
  int LastRowOfPage(int) const { return PageLastRow; }
  void ShowPage() {}
  void LeftRow() {}
  // PgUp, PgDn and F2 do nothing here.
  static std::span<const EditorKey<DayNotesRun>> OwnKeys() { return {}; }

  void Start(int row);

  const int day;
};

void DayNotesRun::Start(int row) {
  LoadLine();
  SetEditColours(console, fg, bg);
  PreviousChar = lineBuffer.At(1);
  DrawDayNotesBox(program, day, row, fg, bg);
  ShowMessagePanel(console, DayNotesLegend, fg, bg);
}

}  // namespace

void DrawDayNotesBox(Program& program, int day, int row, int fg, int bg) {
  Console& console = program.console;
  const Box box = DayNotesBox(row);
  DrawDoubleBox(console, box, fg, bg);
  console.GotoXY(box.InsideLeft(), box.top);
  console.Write("Day: " + DayNumber(day));
  console.GotoXY(box.left, row);
  console.Write(LeftArrow);
  for (int line = FirstNoteLine; line <= LastNoteLine; ++line) {
    console.GotoXY(box.InsideLeft(), box.Row(line - FirstNoteLine + 1));
    console.WriteGlyphs(program.Record.Line(day, line));
  }
}

void EditDayNotes(Program& program, int day, int row, int fg, int bg, bool& recordChanged) {
  DayNotesRun run(program, day, row, fg, bg, recordChanged);
  run.Start(row);
  run.KeyLoop();
}

}  // namespace temporia
