#include "editors/notepad.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "calendar/calendar_math.h"
#include "calendar/month_grid.h"
#include "editors/day_notes_editor.h"
#include "editors/editor_run.h"
#include "files/note_file_dialog.h"
#include "help/help_viewer.h"
#include "monthview/month_view.h"
#include "platform/keys.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

// The title list: day 1 (and 16 on page 2) on FirstRow, the last day of each page on its last row.
constexpr int FirstRow = 7;
constexpr int DaysOnPage1 = 15;
constexpr int ListTop = 5, ListBottom = 23, HeadingRow = 6;
// From the frame's left edge to the first cell of a title: the edge, then "01: ".
constexpr int FrameToTitle = 5;
constexpr int FrameBottomRow = 25;
constexpr char DoubleHorizontal = '\xCD', DoubleBottomRight = '\xBC';

// The legend after the day-notes editor returns. It is not the opening legend: the spacing and
// the last line differ, and its third line is one character too long for the panel.
constexpr PanelLines AfterDayNotesLegend = {
    "Switch Page : PgUp/PgDn",
    "\x1B \x1A on line : Home/End",
    "Move Cursor : \x1B\x18\x19\x1A\xB3"
    "Del Eol:^End",
    "Save & Exit : ESC \xB3"
    "DayNotes:F2",
    "Preview     : F6  \xB3 ",
};

constexpr int FirstDayOfPage(int page) {
  return page == 1 ? 1 : DaysOnPage1 + 1;
}

int DayOfRow(int page, int row) {
  return FirstDayOfPage(page) + row - FirstRow;
}

constexpr int PageOfDay(int day) {
  return day <= DaysOnPage1 ? 1 : 2;
}

constexpr int RowOfDay(int day) {
  return FirstRow + day - FirstDayOfPage(PageOfDay(day));
}

int LastRowOfPage(int page, int monthLength) {
  return RowOfDay(page == 1 ? DaysOnPage1 : monthLength);
}

// Where the box of the day's notes can stand: beside the first row to beside the last.
constexpr Box PreviewArea = DayNotesBox(FirstRow).Spanning(DayNotesBox(RowOfDay(DaysOnPage1)));

Box TitleListBox(const Program& program) {
  return {program.TitleColumn - FrameToTitle, ListTop, program.TitleRightColumn, ListBottom};
}

// One Notepad run: the titles of the shown page, two pages to the month. The record, the colours
// of the other screens and InsertMode are the program's.
struct NotepadRun : EditorRun<NotepadRun, TitleWidth> {
  static constexpr int PageCount = 2;
  static constexpr std::string_view HelpTopic = NotepadTopic;

  NotepadRun(Program& p, int pageLastRow, int fg, int bg, bool& recordChanged)
      : EditorRun(p, fg, bg, recordChanged, p.TitleColumn, FirstRow, pageLastRow) {}

  // Code 14 is a title character as well as the text characters.
  static bool Counts(std::uint8_t key) { return key == 14 || IsTextCharacter(key); }
  NoteLine& LineUnderCursor() { return program.Record.Line(DayOfRow(Page, CursorRow), TitleLine); }
  int LastRowOfPage(int page) const { return temporia::LastRowOfPage(page, program.MonthLength); }
  static std::span<const EditorKey<NotepadRun>> OwnKeys();

  void Start();
  void SaveIfChanged(std::int16_t monthRecordNumber);
  void ShowPage();
  void LeftRow();
  void ClearPreviewArea();
  void DrawPreviewBox(int day, int row);

  void OpenDayNotes();
  void PageUp() { GoToPage(1); }
  void PageDown() { GoToPage(2); }
  void GoToPage(int page);
};

// The Notepad's keys beyond the ones both editors answer.
constexpr std::array<EditorKey<NotepadRun>, 3> NotepadKeys = {{
    {ScanF2, &NotepadRun::OpenDayNotes, AfterKey::Reload},
    {ScanPgUp, &NotepadRun::PageUp, AfterKey::ReloadAndReachCursor},
    {ScanPgDn, &NotepadRun::PageDown, AfterKey::ReloadAndReachCursor},
}};

std::span<const EditorKey<NotepadRun>> NotepadRun::OwnKeys() {
  return NotepadKeys;
}

void NotepadRun::Start() {
  LoadLine();
  PreviousChar = lineBuffer.At(1);
  DrawPreviewBox(1, FirstRow);
}

void NotepadRun::SaveIfChanged(std::int16_t monthRecordNumber) {
  if (RecordChanged)
    WriteMonthRecord(program.console, program.NoteFile, program.Record, monthRecordNumber,
                     program.configuration.MainFg, program.configuration.MainBg,
                     program.exitMessages);
}

void NotepadRun::GoToPage(int page) {
  Page = page;
  PageLastRow = LastRowOfPage(Page);
  CursorRow = std::min(CursorRow, PageLastRow);
  ShowPage();
}

void NotepadRun::ShowPage() {
  DrawDayTitleList(program, Page, fg, bg);
  CursorColumn = firstColumn;
  DrawPreviewBox(DayOfRow(Page, CursorRow), CursorRow);
  SetEditColours(console, fg, bg);
}

// The PreviewBox follows the cursor.
void NotepadRun::LeftRow() {
  ClearPreviewArea();
  DrawPreviewBox(DayOfRow(Page, CursorRow), CursorRow);
}

void NotepadRun::DrawPreviewBox(int day, int row) {
  DrawDayNotesBox(program, day, row, program.configuration.DayNotesFg,
                  program.configuration.DayNotesBg);
}

// A box on the last row of page 2 covered the bottom line of the main frame; it is drawn again.
void NotepadRun::ClearPreviewArea() {
  ClearRegion(console, PreviewArea, program.configuration.MainBg);
  console.SetForeground(program.configuration.MainFg);
  console.SetBackground(program.configuration.MainBg);
  console.GotoXY(PreviewArea.left, FrameBottomRow);
  console.Write(std::string(static_cast<std::size_t>(PreviewArea.Width()), DoubleHorizontal) +
                DoubleBottomRight);
  SetEditColours(console, fg, bg);
}

// The day-notes editor draws its box where the PreviewBox stands and leaves it there as the
// PreviewBox; only the legend is the Notepad's to put back.
void NotepadRun::OpenDayNotes() {
  RisingSweep(console);
  SetEditColours(console, fg, bg);
  WriteCell(CursorColumn, CursorRow, CharacterAtPos());
  EditDayNotes(program, DayOfRow(Page, CursorRow), CursorRow, program.configuration.DayNotesFg,
               program.configuration.DayNotesBg, RecordChanged);
  ShowMessagePanel(console, AfterDayNotesLegend, fg, bg);
  SetEditColours(console, fg, bg);
  FallingSweep(console);
}

}  // namespace

int DrawDayTitleList(Program& program, int page, int fg, int bg) {
  Console& console = program.console;
  const Box list = TitleListBox(program);
  ClearStatus(console, program.configuration.MainBg);
  DrawDoubleBox(console, list, fg, bg);
  console.GotoXY(list.InsideLeft(), ListTop);
  // The year as the calendar shows it, past 32767 below zero.
  console.Write(std::string(MonthNames[program.Record.Month]) + " " +
                std::to_string(static_cast<std::int16_t>(program.Record.Year)));
  console.GotoXY(list.InsideLeft(), HeadingRow);
  console.Write("Day ----Title----");
  const int firstDay = FirstDayOfPage(page);
  const int lastDay = page == 1 ? DaysOnPage1 : program.MonthLength;
  for (int day = firstDay; day <= lastDay; ++day) {
    console.GotoXY(list.InsideLeft(), RowOfDay(day));
    console.Write(DayNumber(day) + ": ");
    console.WriteGlyphs(program.Record.Line(day, TitleLine).View().substr(0, TitleWidth));
  }
  console.GotoXY(program.TitleColumn, FirstRow);
  return LastRowOfPage(page, program.MonthLength);
}

void RunNotepad(Program& program, int pageLastRow, std::int16_t monthRecordNumber, int fg, int bg) {
  bool recordChanged = false;
  NotepadRun run(program, pageLastRow, fg, bg, recordChanged);
  run.Start();
  // Whatever ends the program in the middle of a run (the terminal gone, a signal, a failure in a
  // screen opened from here) would take the unsaved titles and notes with it: they are saved first.
  try {
    run.KeyLoop();
  } catch (const TerminationRequest&) {
    run.SaveIfChanged(monthRecordNumber);
    throw;
  } catch (const RuntimeError&) {
    run.SaveIfChanged(monthRecordNumber);
    throw;
  }
  run.SaveIfChanged(monthRecordNumber);
  run.ClearPreviewArea();
}

}  // namespace temporia
