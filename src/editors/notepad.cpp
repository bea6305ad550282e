#include "editors/notepad.h"

#include <algorithm>
#include <array>
#include <string>

#include "calendar/calendar_math.h"
#include "calendar/month_grid.h"
#include "editors/day_notes_editor.h"
#include "editors/editing.h"
#include "files/note_file_dialog.h"
#include "help/help_viewer.h"
#include "monthview/month_view.h"
#include "platform/keys.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

using TitleText = ShortString<13>;

constexpr int TitleWidth = 13;
constexpr int FirstRow = 7;
constexpr int FirstPageLastRow = 21;
constexpr int ListTop = 5, ListBottom = 23, HeadingRow = 6;
constexpr int PreviewLeft = 58, PreviewRight = 78, PreviewTop = 4, PreviewBottom = 24;
constexpr int FrameBottomRow = 25;
constexpr int TitleRowBlanks = 18;  // a title row is blanked as wide as a stored line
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

int DayOfRow(int page, int row) {
  return page == 1 ? row - 6 : row + 9;
}

int RowOfDay(int day) {
  return day <= 15 ? day + 6 : day - 9;
}

int LastRowOfPage(int page, int monthLength) {
  return page == 1 ? FirstPageLastRow : monthLength - 9;
}

// The state of one Notepad run. The record, the colours of the other screens and InsertMode are
// the program's.
struct NotepadRun {
  NotepadRun(Program& p, int pageLastRow, int fg, int bg)
      : program(p),
        console(p.console),
        Fg(fg),
        Bg(bg),
        TitleColumn(p.TitleColumn),
        LastTitleColumn(p.TitleColumn + TitleWidth - 1),
        CursorColumn(TitleColumn),
        PageLastRow(pageLastRow),
        PreviousColumn(TitleColumn) {}

  void Start();
  void KeyLoop();
  void SaveIfChanged(std::int16_t monthRecordNumber);
  void ClearPreviewArea();

  void Pass();
  void WaitForKey();
  void ReadAndHandleKey();
  void HandleExtendedKey();
  void HandleCharacter();
  void EndPass();

  void SyncPage();
  void TurnPage();
  void ShowPage();
  void RedrawTitleRow();
  void DrawPreviewBox(int day, int row);
  void LoadTitle();
  void StoreTitle();
  void WriteCell(int column, int row, char character);

  void ShowNotepadHelp();
  void ShowMonthView();
  void OpenDayNotes();
  void Home() { CursorColumn = TitleColumn; }
  void Up() { --CursorRow; }
  void Down() { ++CursorRow; }
  void PageUp() { GoToPage(1); }
  void PageDown() { GoToPage(2); }
  void GoToPage(int page);
  void Left() { --CursorColumn; }
  void Right() { ++CursorColumn; }
  void End();
  void ToggleInsertMode() { program.InsertMode = !program.InsertMode; }
  void Delete() { DeleteCharacter(TitleBuffer, Pos); }
  void DeleteToEndOfLine() { DeleteToEnd(TitleBuffer, Pos); }
  void Enter();
  void Backspace();
  void TypeCharacter();

  Program& program;
  Console& console;
  const int Fg, Bg;
  const int TitleColumn, LastTitleColumn;

  TitleText TitleBuffer;
  int CursorRow = FirstRow;
  int CursorColumn;
  int Page = 1;
  int PageLastRow;
  bool RecordChanged = false;
  int Pos = 1;
  int RowAtStart = FirstRow;
  int PreviousRow = FirstRow;
  int PreviousColumn;
  int PreviousPage = 1;
  char PreviousChar = ' ';
  std::uint8_t LastKey = ' ';
};

constexpr std::array<EditorKey<NotepadRun>, 14> NotepadKeys = {{
    {ScanF1, &NotepadRun::ShowNotepadHelp, AfterKey::Reload},
    {ScanF2, &NotepadRun::OpenDayNotes, AfterKey::Reload},
    {ScanF6, &NotepadRun::ShowMonthView, AfterKey::Reload},
    {ScanHome, &NotepadRun::Home, AfterKey::Reload},
    {ScanUp, &NotepadRun::Up, AfterKey::ReloadAndReachCursor},
    {ScanPgUp, &NotepadRun::PageUp, AfterKey::ReloadAndReachCursor},
    {ScanLeft, &NotepadRun::Left, AfterKey::Reload},
    {ScanRight, &NotepadRun::Right, AfterKey::ReloadAndReachCursor},
    {ScanEnd, &NotepadRun::End, AfterKey::Reload},
    {ScanDown, &NotepadRun::Down, AfterKey::ReloadAndReachCursor},
    {ScanPgDn, &NotepadRun::PageDown, AfterKey::ReloadAndReachCursor},
    {ScanIns, &NotepadRun::ToggleInsertMode, AfterKey::Reload},
    {ScanDel, &NotepadRun::Delete, AfterKey::MarkChanged},
    {ScanCtrlEnd, &NotepadRun::DeleteToEndOfLine, AfterKey::MarkChanged},
}};

// Code 14 is a title character as well as the printable ones.
bool IsTitleCharacter(std::uint8_t key) {
  return key == 14 || (key >= 32 && key <= 126);
}

void NotepadRun::Start() {
  LoadTitle();
  PreviousChar = TitleBuffer.At(1);
  DrawPreviewBox(1, FirstRow);
}

void NotepadRun::KeyLoop() {
  while (LastKey != KeyEsc) Pass();
}

void NotepadRun::SaveIfChanged(std::int16_t monthRecordNumber) {
  if (RecordChanged)
    WriteMonthRecord(program.console, program.NoteFile, program.Record, monthRecordNumber,
                     program.MainFg, program.MainBg);
}

void NotepadRun::Pass() {
  RowAtStart = CursorRow;
  ShowInsertMode(program, Fg, Bg);
  Pos = CursorColumn - TitleColumn + 1;
  WaitForKey();
  PreviousChar = TitleBuffer.At(static_cast<std::size_t>(Pos));
  PreviousRow = CursorRow;
  PreviousColumn = CursorColumn;
  PreviousPage = Page;
  ReadAndHandleKey();
  EndPass();
}

// The cell the cursor left on another row of the same page loses its highlight; the cell under
// the cursor gets it.
void NotepadRun::WaitForKey() {
  do {
    RefreshClockLine(program);
    if (CursorRow != PreviousRow && PreviousPage == Page)
      WriteCell(PreviousColumn, PreviousRow, PreviousChar);
    SetCursorCellColours(console, Fg, Bg, program.InsertMode);
    WriteCell(CursorColumn, CursorRow, TitleBuffer.At(static_cast<std::size_t>(Pos)));
    SetEditColours(console, Fg, Bg);
  } while (!console.KeyPressed());
}

void NotepadRun::ReadAndHandleKey() {
  LastKey = console.ReadKey();
  KeyClick(console);
  if (LastKey == ExtendedKeyPrefix) {
    LastKey = console.ReadKey();
    HandleExtendedKey();
  } else {
    HandleCharacter();
  }
}

void NotepadRun::HandleExtendedKey() {
  const EditorKey<NotepadRun>* key = FindEditorKey(NotepadKeys, LastKey);
  if (key != nullptr) (this->*key->action)();
  if (key != nullptr && key->after == AfterKey::MarkChanged) {
    RecordChanged = true;
    return;
  }
  SyncPage();
  LoadTitle();
  if (key != nullptr && key->after == AfterKey::ReloadAndReachCursor) PadToLength(TitleBuffer, Pos);
}

void NotepadRun::HandleCharacter() {
  if (LastKey == KeyBackspace)
    Backspace();
  else if (LastKey == KeyEnter)
    Enter();
  else if (IsTitleCharacter(LastKey))
    TypeCharacter();
  else
    return;
  RecordChanged = true;
}

void NotepadRun::EndPass() {
  if (RecordChanged) PadToLength(TitleBuffer, TitleWidth);
  StoreTitle();
  SyncPage();
  const int rowBefore = CursorRow;
  WrapCursor(CursorColumn, CursorRow, TitleColumn, LastTitleColumn, FirstRow, PageLastRow);
  if (CursorRow != rowBefore) LoadTitle();
  SyncPage();
  StoreTitle();
  if (CursorRow != RowAtStart) {
    ClearPreviewArea();
    DrawPreviewBox(DayOfRow(Page, CursorRow), CursorRow);
  }
  console.GotoXY(CursorColumn, CursorRow);
}

// A row of the page shown is redrawn from TitleBuffer; a row off the page turns to the other
// page, onto the day next to the one the cursor left. The caller loads the title.
void NotepadRun::SyncPage() {
  if (CursorRow >= FirstRow && CursorRow <= PageLastRow)
    RedrawTitleRow();
  else
    TurnPage();
}

void NotepadRun::TurnPage() {
  const bool beforeFirstRow = CursorRow < FirstRow;
  Page = Page == 1 ? 2 : 1;
  PageLastRow = LastRowOfPage(Page, program.MonthLength);
  CursorRow = beforeFirstRow ? PageLastRow : FirstRow;
  ShowPage();
}

void NotepadRun::GoToPage(int page) {
  Page = page;
  PageLastRow = LastRowOfPage(Page, program.MonthLength);
  CursorRow = std::min(CursorRow, PageLastRow);
  ShowPage();
}

void NotepadRun::ShowPage() {
  DrawDayTitleList(program, Page, Fg, Bg);
  CursorColumn = TitleColumn;
  DrawPreviewBox(DayOfRow(Page, CursorRow), CursorRow);
  SetEditColours(console, Fg, Bg);
}

void NotepadRun::RedrawTitleRow() {
  console.GotoXY(TitleColumn, CursorRow);
  console.Write(std::string(TitleRowBlanks, ' '));
  console.GotoXY(TitleColumn, CursorRow);
  console.WriteGlyphs(TitleBuffer);
}

void NotepadRun::DrawPreviewBox(int day, int row) {
  DrawDayNotesBox(program, day, row, program.DayNotesFg, program.DayNotesBg);
}

// A box on the last row of page 2 covered the bottom line of the main frame; it is drawn again.
void NotepadRun::ClearPreviewArea() {
  ClearRegion(console, PreviewLeft, PreviewTop, PreviewRight, PreviewBottom, program.MainBg);
  console.SetForeground(program.MainFg);
  console.SetBackground(program.MainBg);
  console.GotoXY(PreviewLeft, FrameBottomRow);
  console.Write(std::string(PreviewRight - PreviewLeft + 1, DoubleHorizontal) + DoubleBottomRight);
  SetEditColours(console, Fg, Bg);
}

void NotepadRun::LoadTitle() {
  TitleBuffer = program.Record.Line(DayOfRow(Page, CursorRow), TitleLine).View();
}

void NotepadRun::StoreTitle() {
  program.Record.Line(DayOfRow(Page, CursorRow), TitleLine) = TitleBuffer.View();
}

void NotepadRun::WriteCell(int column, int row, char character) {
  console.GotoXY(column, row);
  console.WriteGlyphs(std::string_view(&character, 1));
}

void NotepadRun::ShowNotepadHelp() {
  ShowHelp(program, NotepadTopic, program.HelpFg, program.HelpBg);
  SetEditColours(console, Fg, Bg);
}

// The view shows the record as edited so far.
void NotepadRun::ShowMonthView() {
  BuildMonthView(program, program.ShownMonth, program.ShownYear, program.FirstWeekday,
                 program.MonthLength);
  SetEditColours(console, Fg, Bg);
}

// The day-notes editor draws its box where the PreviewBox stands and leaves it there as the
// PreviewBox; only the legend is the Notepad's to put back.
void NotepadRun::OpenDayNotes() {
  RisingSweep(console);
  SetEditColours(console, Fg, Bg);
  WriteCell(CursorColumn, CursorRow, TitleBuffer.At(static_cast<std::size_t>(Pos)));
  EditDayNotes(program, DayOfRow(Page, CursorRow), CursorRow, program.DayNotesFg,
               program.DayNotesBg, RecordChanged);
  ShowMessagePanel(console, AfterDayNotesLegend, Fg, Bg);
  SetEditColours(console, Fg, Bg);
  FallingSweep(console);
}

void NotepadRun::End() {
  const int n = LengthWithoutTrailingBlanks(TitleBuffer);
  CursorColumn = n == TitleWidth ? LastTitleColumn : TitleColumn + n;
}

void NotepadRun::Enter() {
  StoreTitle();
  ++CursorRow;
  CursorColumn = TitleColumn;
  if (CursorRow > PageLastRow) SyncPage();
  LoadTitle();
}

// At the first cell Backspace reaches back to the last character of the row above, or of the
// page's last row from the first.
void NotepadRun::Backspace() {
  if (CursorColumn == TitleColumn) {
    CursorColumn = TitleColumn - 1;
    WrapCursor(CursorColumn, CursorRow, TitleColumn, LastTitleColumn, FirstRow, PageLastRow);
    Pos = CursorColumn - TitleColumn + 1;
    LoadTitle();
    DeleteCharacter(TitleBuffer, Pos);
  } else {
    DeleteCharacter(TitleBuffer, Pos - 1);
    --CursorColumn;
  }
  console.GotoXY(CursorColumn, CursorRow);
}

void NotepadRun::TypeCharacter() {
  const char character = static_cast<char>(LastKey);
  if (!program.InsertMode) DeleteCharacter(TitleBuffer, Pos);
  InsertCharacter(TitleBuffer, Pos, character);
  ++CursorColumn;
  PreviousChar = character;
}

}  // namespace

int DrawDayTitleList(Program& program, int page, int fg, int bg) {
  Console& console = program.console;
  const int titleColumn = program.TitleColumn;
  ClearStatus(console, program.MainBg);
  DrawDoubleBox(console, titleColumn - 5, ListTop, program.TitleRightColumn, ListBottom, fg, bg);
  console.GotoXY(titleColumn - 4, ListTop);
  // The year as the calendar shows it, past 32767 below zero.
  console.Write(std::string(MonthNames[program.Record.Month]) + " " +
                std::to_string(static_cast<std::int16_t>(program.Record.Year)));
  console.GotoXY(titleColumn - 4, HeadingRow);
  console.Write("Day ----Title----");
  const int firstDay = page == 1 ? 1 : 16;
  const int lastDay = page == 1 ? 15 : program.MonthLength;
  for (int day = firstDay; day <= lastDay; ++day) {
    console.GotoXY(titleColumn - 4, RowOfDay(day));
    console.Write(DayNumber(day) + ": ");
    console.WriteGlyphs(program.Record.Line(day, TitleLine).View().substr(0, TitleWidth));
  }
  console.GotoXY(titleColumn, FirstRow);
  return LastRowOfPage(page, program.MonthLength);
}

void RunNotepad(Program& program, int pageLastRow, std::int16_t monthRecordNumber, int fg, int bg) {
  NotepadRun run(program, pageLastRow, fg, bg);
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
