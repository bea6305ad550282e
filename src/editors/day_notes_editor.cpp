#include "editors/day_notes_editor.h"

#include <array>
#include <cstdint>
#include <string>

#include "calendar/month_grid.h"
#include "console/primitives.h"
#include "editors/editing.h"
#include "help/help_viewer.h"
#include "monthview/month_view.h"
#include "platform/keys.h"

namespace temporia {

namespace {

constexpr int BoxLeft = 58, BoxRight = 78;
constexpr int FirstCell = 59, LastCell = 76;  // the 18 edit cells
constexpr int FirstNoteLine = 2, LastNoteLine = 6;
constexpr int NoteWidth = 18;
constexpr char LeftArrow = '\x1B';

constexpr PanelLines DayNotesLegend = {
    "Move Cursor  : \x1B\x18\x19\x1A",
    "\x1B \x1A on Line  : Home/End",
    "Save & Exit  : ESC",
    "Delete EOL   : ^End",
    "Preview      : F6",
};

// The state of one run of the editor; the record, InsertMode and RecordChanged belong to others.
struct DayNotesRun {
  DayNotesRun(Program& p, int day, int row, int fg, int bg, bool& recordChanged)
      : program(p),
        console(p.console),
        Day(day),
        Fg(fg),
        Bg(bg),
        RecordChanged(recordChanged),
        TopRow(row - 2),
        BottomRow(row + 2),
        CursorRow(TopRow),
        PreviousRow(TopRow) {}

  void Start(int row);
  void KeyLoop();

  void Pass();
  void WaitForKey();
  void ReadAndHandleKey();
  void HandleExtendedKey();
  void HandleCharacter();
  void EndPass();

  void LoadNoteLine() { NoteBuffer = program.Record.Line(Day, NoteLine); }
  void StoreNoteLine() { program.Record.Line(Day, NoteLine) = NoteBuffer.View(); }
  void RedrawNoteLine();
  void WriteCell(int column, int row, char character);

  void ShowDayNotesHelp();
  void ShowMonthView();
  void Home() { CursorColumn = FirstCell; }
  void Up();
  void Down();
  void Left() { --CursorColumn; }
  void Right() { ++CursorColumn; }
  void End();
  void ToggleInsertMode() { program.InsertMode = !program.InsertMode; }
  void Delete() { DeleteCharacter(NoteBuffer, Pos); }
  void DeleteToEndOfLine() { DeleteToEnd(NoteBuffer, Pos); }
  void Enter();
  void Backspace();
  void TypeCharacter();

  Program& program;
  Console& console;
  const int Day;
  const int Fg, Bg;
  bool& RecordChanged;
  const int TopRow, BottomRow;

  NoteText NoteBuffer;
  int NoteLine = FirstNoteLine;
  int CursorRow;
  int CursorColumn = FirstCell;
  int Pos = 1;
  int PreviousRow;
  int PreviousColumn = FirstCell;
  char PreviousChar = ' ';
  std::uint8_t LastKey = ' ';
};

constexpr std::array<EditorKey<DayNotesRun>, 11> DayNotesKeys = {{
    {ScanF1, &DayNotesRun::ShowDayNotesHelp, AfterKey::Reload},
    {ScanF6, &DayNotesRun::ShowMonthView, AfterKey::Reload},
    {ScanHome, &DayNotesRun::Home, AfterKey::Reload},
    {ScanUp, &DayNotesRun::Up, AfterKey::ReloadAndReachCursor},
    {ScanLeft, &DayNotesRun::Left, AfterKey::Reload},
    {ScanRight, &DayNotesRun::Right, AfterKey::ReloadAndReachCursor},
    {ScanEnd, &DayNotesRun::End, AfterKey::Reload},
    {ScanDown, &DayNotesRun::Down, AfterKey::ReloadAndReachCursor},
    {ScanIns, &DayNotesRun::ToggleInsertMode, AfterKey::Reload},
    {ScanDel, &DayNotesRun::Delete, AfterKey::MarkChanged},
    {ScanCtrlEnd, &DayNotesRun::DeleteToEndOfLine, AfterKey::MarkChanged},
}};

// Code 14, which the Notepad takes as a title character, is not a note character.
bool IsNoteCharacter(std::uint8_t key) {
  return key >= 32 && key <= 126;
}

void DayNotesRun::Start(int row) {
  LoadNoteLine();
  SetEditColours(console, Fg, Bg);
  PreviousChar = NoteBuffer.At(1);
  DrawDayNotesBox(program, Day, row, Fg, Bg);
  ShowMessagePanel(console, DayNotesLegend, Fg, Bg);
}

void DayNotesRun::KeyLoop() {
  while (LastKey != KeyEsc) Pass();
}

void DayNotesRun::Pass() {
  ShowInsertMode(program, Fg, Bg);
  Pos = CursorColumn - BoxLeft;
  WaitForKey();
  PreviousChar = NoteBuffer.At(static_cast<std::size_t>(Pos));
  PreviousRow = CursorRow;
  PreviousColumn = CursorColumn;
  ReadAndHandleKey();
  EndPass();
}

// The cell the cursor left on another line loses its highlight; the cell under the cursor gets it.
void DayNotesRun::WaitForKey() {
  do {
    RefreshClockLine(program);
    if (CursorRow != PreviousRow) WriteCell(PreviousColumn, PreviousRow, PreviousChar);
    SetCursorCellColours(console, Fg, Bg, program.InsertMode);
    WriteCell(CursorColumn, CursorRow, NoteBuffer.At(static_cast<std::size_t>(Pos)));
    SetEditColours(console, Fg, Bg);
  } while (!console.KeyPressed());
}

void DayNotesRun::ReadAndHandleKey() {
  LastKey = console.ReadKey();
  KeyClick(console);
  if (LastKey == ExtendedKeyPrefix) {
    LastKey = console.ReadKey();
    HandleExtendedKey();
  } else {
    HandleCharacter();
  }
}

void DayNotesRun::HandleExtendedKey() {
  const EditorKey<DayNotesRun>* key = FindEditorKey(DayNotesKeys, LastKey);
  if (key != nullptr) (this->*key->action)();
  if (key != nullptr && key->after == AfterKey::MarkChanged) {
    RecordChanged = true;
    return;
  }
  LoadNoteLine();
  if (key != nullptr && key->after == AfterKey::ReloadAndReachCursor) PadToLength(NoteBuffer, Pos);
}

void DayNotesRun::HandleCharacter() {
  if (LastKey == KeyBackspace)
    Backspace();
  else if (LastKey == KeyEnter)
    Enter();
  else if (IsNoteCharacter(LastKey))
    TypeCharacter();
  else
    return;
  RecordChanged = true;
}

void DayNotesRun::EndPass() {
  if (RecordChanged) PadToLength(NoteBuffer, NoteWidth);
  StoreNoteLine();
  RedrawNoteLine();
  const int rowBefore = CursorRow;
  WrapCursor(CursorColumn, CursorRow, FirstCell, LastCell, TopRow, BottomRow);
  if (CursorRow != rowBefore) {
    NoteLine = CursorRow - TopRow + FirstNoteLine;
    LoadNoteLine();
  }
  RedrawNoteLine();
  StoreNoteLine();
  console.GotoXY(CursorColumn, CursorRow);
}

void DayNotesRun::RedrawNoteLine() {
  console.GotoXY(FirstCell, CursorRow);
  console.Write(std::string(NoteWidth, ' '));
  console.GotoXY(FirstCell, CursorRow);
  console.WriteGlyphs(NoteBuffer);
}

void DayNotesRun::WriteCell(int column, int row, char character) {
  console.GotoXY(column, row);
  console.WriteGlyphs(std::string_view(&character, 1));
}

void DayNotesRun::ShowDayNotesHelp() {
  ShowHelp(program, DaynotesTopic, program.HelpFg, program.HelpBg);
  SetEditColours(console, Fg, Bg);
}

// The view shows the record as edited so far.
void DayNotesRun::ShowMonthView() {
  BuildMonthView(program, program.ShownMonth, program.ShownYear, program.FirstWeekday,
                 program.MonthLength);
  SetEditColours(console, Fg, Bg);
}

void DayNotesRun::Up() {
  --NoteLine;
  --CursorRow;
  if (NoteLine < FirstNoteLine) {
    NoteLine = LastNoteLine;
    CursorRow = BottomRow;
  }
}

void DayNotesRun::Down() {
  ++NoteLine;
  ++CursorRow;
  if (NoteLine > LastNoteLine) {
    NoteLine = FirstNoteLine;
    CursorRow = TopRow;
  }
}

void DayNotesRun::End() {
  const int n = LengthWithoutTrailingBlanks(NoteBuffer);
  CursorColumn = n == NoteWidth ? LastCell : FirstCell + n;
}

void DayNotesRun::Enter() {
  StoreNoteLine();
  Down();
  CursorColumn = FirstCell;
  LoadNoteLine();
}

// At the first cell Backspace reaches back to the last character of the line above.
void DayNotesRun::Backspace() {
  if (CursorColumn == FirstCell) {
    CursorColumn = FirstCell - 1;
    WrapCursor(CursorColumn, CursorRow, FirstCell, LastCell, TopRow, BottomRow);
    NoteLine = CursorRow - TopRow + FirstNoteLine;
    Pos = CursorColumn - BoxLeft;
    LoadNoteLine();
    DeleteCharacter(NoteBuffer, Pos);
  } else {
    DeleteCharacter(NoteBuffer, Pos - 1);
    --CursorColumn;
  }
  console.GotoXY(CursorColumn, CursorRow);
}

void DayNotesRun::TypeCharacter() {
  const char character = static_cast<char>(LastKey);
  if (!program.InsertMode) DeleteCharacter(NoteBuffer, Pos);
  InsertCharacter(NoteBuffer, Pos, character);
  ++CursorColumn;
  PreviousChar = character;
}

}  // namespace

void DrawDayNotesBox(Program& program, int day, int row, int fg, int bg) {
  Console& console = program.console;
  DrawDoubleBox(console, BoxLeft, row - 3, BoxRight, row + 3, fg, bg);
  console.GotoXY(BoxLeft + 1, row - 3);
  console.Write("Day: " + DayNumber(day));
  console.GotoXY(BoxLeft, row);
  console.Write(LeftArrow);
  for (int line = FirstNoteLine; line <= LastNoteLine; ++line) {
    console.GotoXY(FirstCell, row - 2 + line - FirstNoteLine);
    console.WriteGlyphs(program.Record.Line(day, line));
  }
}

void EditDayNotes(Program& program, int day, int row, int fg, int bg, bool& recordChanged) {
  DayNotesRun run(program, day, row, fg, bg, recordChanged);
  run.Start(row);
  run.KeyLoop();
}

}  // namespace temporia
