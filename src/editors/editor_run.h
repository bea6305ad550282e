// The run both editors share: the key loop with its highlighted cursor cell, the moves, the line
// edits and the turning of pages. An editor derives from EditorRun<Editor, Width>, Width being
// the width of its field (13 for a title, 18 for a note line), and gives what differs:
//   static bool Counts(std::uint8_t key)  the typed characters that go into a line;
//   NoteLine& LineUnderCursor()           the record line the cursor stands on;
//   int LastRowOfPage(int page)           the last row of each of its PageCount pages;
//   void ShowPage()                       what it draws when the cursor turns to another page;
//   void LeftRow()                        what it draws when a key left the cursor on another row;
//   OwnKeys()                             the keys it answers beyond the ones both answer alike;
//   HelpTopic                             what F1 shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/month_grid.h"
#include "console/primitives.h"
#include "editors/editing.h"
#include "files/month_record.h"
#include "help/help_viewer.h"
#include "monthview/month_view.h"
#include "platform/keys.h"
#include "program/program.h"

namespace temporia {

template <typename Editor, std::size_t Width>
struct EditorRun {
  // The cursor starts on the first cell of firstRow, on page 1, whose last row is pageLastRow.
  EditorRun(Program& p, int fgColour, int bgColour, bool& recordChanged, int fieldColumn,
            int fieldRow, int pageLastRow)
      : program(p),
        console(p.console),
        fg(fgColour),
        bg(bgColour),
        RecordChanged(recordChanged),
        firstColumn(fieldColumn),
        lastColumn(fieldColumn + static_cast<int>(Width) - 1),
        firstRow(fieldRow),
        CursorRow(fieldRow),
        CursorColumn(fieldColumn),
        PageLastRow(pageLastRow),
        RowAtStart(fieldRow),
        PreviousRow(fieldRow),
        PreviousColumn(fieldColumn) {}

  void KeyLoop() {
    while (LastKey != KeyEsc) Pass();
  }

  void Pass();
  void WaitForKey();
  void ReadAndHandleKey();
  void HandleExtendedKey();
  void HandleCharacter();
  void EndPass();

  void SyncPage();
  void TurnPage();
  void RedrawLine();
  void LoadLine() { lineBuffer = Self().LineUnderCursor().View(); }
  void StoreLine() { Self().LineUnderCursor() = lineBuffer.View(); }
  void WriteCell(int column, int row, char character);
  char CharacterAtPos() const { return lineBuffer.At(static_cast<std::size_t>(Pos)); }

  void ShowEditorHelp();
  void ShowMonthView();
  void Home() { CursorColumn = firstColumn; }
  void Up() { --CursorRow; }
  void Down() { ++CursorRow; }
  void Left() { --CursorColumn; }
  void Right() { ++CursorColumn; }
  void End();
  void ToggleInsertMode() { program.InsertMode = !program.InsertMode; }
  void Delete() { DeleteCharacter(lineBuffer, Pos); }
  void DeleteToEndOfLine() { DeleteToEnd(lineBuffer, Pos); }
  void Enter();
  void Backspace();
  void TypeCharacter();

  const EditorKey<Editor>* FindKey(std::uint8_t scanCode) const;
  Editor& Self() { return static_cast<Editor&>(*this); }

  Program& program;
  Console& console;
  const int fg, bg;
  bool& RecordChanged;
  const int firstColumn, lastColumn, firstRow;

  ShortString<Width> lineBuffer;
  int CursorRow;
  int CursorColumn;
  int Page = 1;
  int PageLastRow;
  int Pos = 1;
  int RowAtStart;
  int PreviousRow;
  int PreviousColumn;
  int PreviousPage = 1;
  char PreviousChar = ' ';
  std::uint8_t LastKey = ' ';
};

// The keys both editors answer alike.
template <typename Editor, std::size_t Width>
inline constexpr std::array<EditorKey<Editor>, 11> SharedEditorKeys = {{
    {ScanF1, &EditorRun<Editor, Width>::ShowEditorHelp, AfterKey::Reload},
    {ScanF6, &EditorRun<Editor, Width>::ShowMonthView, AfterKey::Reload},
    {ScanHome, &EditorRun<Editor, Width>::Home, AfterKey::Reload},
    {ScanUp, &EditorRun<Editor, Width>::Up, AfterKey::ReloadAndReachCursor},
    {ScanLeft, &EditorRun<Editor, Width>::Left, AfterKey::Reload},
    {ScanRight, &EditorRun<Editor, Width>::Right, AfterKey::ReloadAndReachCursor},
    {ScanEnd, &EditorRun<Editor, Width>::End, AfterKey::Reload},
    {ScanDown, &EditorRun<Editor, Width>::Down, AfterKey::ReloadAndReachCursor},
    {ScanIns, &EditorRun<Editor, Width>::ToggleInsertMode, AfterKey::Reload},
    {ScanDel, &EditorRun<Editor, Width>::Delete, AfterKey::MarkChanged},
    {ScanCtrlEnd, &EditorRun<Editor, Width>::DeleteToEndOfLine, AfterKey::MarkChanged},
}};

template <typename Editor, std::size_t Width>
const EditorKey<Editor>* EditorRun<Editor, Width>::FindKey(std::uint8_t scanCode) const {
  const EditorKey<Editor>* own = FindEditorKey(Editor::OwnKeys(), scanCode);
  return own != nullptr ? own : FindEditorKey<Editor>(SharedEditorKeys<Editor, Width>, scanCode);
}

// A line on the screen is blanked as wide as a stored line, whatever the field's width.
inline constexpr int RedrawnLineBlanks = static_cast<int>(NoteWidth);

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::Pass() {
  RowAtStart = CursorRow;
  ShowInsertMode(program, fg, bg);
  Pos = CursorColumn - firstColumn + 1;
  WaitForKey();
  PreviousChar = CharacterAtPos();
  PreviousRow = CursorRow;
  PreviousColumn = CursorColumn;
  PreviousPage = Page;
  ReadAndHandleKey();
  EndPass();
}

// The cell the cursor left on another row of the same page loses its highlight; the cell under
// the cursor gets it.
template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::WaitForKey() {
  do {
    RefreshClockLine(program);
    if (CursorRow != PreviousRow && PreviousPage == Page)
      WriteCell(PreviousColumn, PreviousRow, PreviousChar);
    SetCursorCellColours(console, fg, bg, program.InsertMode);
    WriteCell(CursorColumn, CursorRow, CharacterAtPos());
    SetEditColours(console, fg, bg);
  } while (!console.KeyPressed());
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::ReadAndHandleKey() {
  const WholeKey key = console.ReadWholeKey();
  LastKey = key.code;
  KeyClick(console);
  if (key.extended)
    HandleExtendedKey();
  else
    HandleCharacter();
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::HandleExtendedKey() {
  const EditorKey<Editor>* key = FindKey(LastKey);
  if (key != nullptr) (Self().*key->action)();
  if (key != nullptr && key->after == AfterKey::MarkChanged) {
    RecordChanged = true;
    return;
  }
  SyncPage();
  LoadLine();
  if (key != nullptr && key->after == AfterKey::ReloadAndReachCursor) PadToLength(lineBuffer, Pos);
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::HandleCharacter() {
  if (LastKey == KeyBackspace)
    Backspace();
  else if (LastKey == KeyEnter)
    Enter();
  else if (Editor::Counts(LastKey))
    TypeCharacter();
  else
    return;
  RecordChanged = true;
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::EndPass() {
  if (RecordChanged) PadToLength(lineBuffer, static_cast<int>(Width));
  StoreLine();
  SyncPage();
  const int rowBefore = CursorRow;
  WrapCursor(CursorColumn, CursorRow, firstColumn, lastColumn, firstRow, PageLastRow);
  if (CursorRow != rowBefore) LoadLine();
  SyncPage();
  StoreLine();
  if (CursorRow != RowAtStart) Self().LeftRow();
  console.GotoXY(CursorColumn, CursorRow);
}

// A row of the page shown is redrawn from the line buffer; a row off the page turns to the next
// page (with one page, the same), onto the row next to the one the cursor left. The caller loads
// the line.
template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::SyncPage() {
  if (CursorRow >= firstRow && CursorRow <= PageLastRow)
    RedrawLine();
  else
    TurnPage();
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::TurnPage() {
  const bool beforeFirstRow = CursorRow < firstRow;
  Page = Page == Editor::PageCount ? 1 : Page + 1;
  PageLastRow = Self().LastRowOfPage(Page);
  CursorRow = beforeFirstRow ? PageLastRow : firstRow;
  Self().ShowPage();
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::RedrawLine() {
  console.GotoXY(firstColumn, CursorRow);
  console.Write(std::string(RedrawnLineBlanks, ' '));
  console.GotoXY(firstColumn, CursorRow);
  console.WriteGlyphs(lineBuffer);
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::WriteCell(int column, int row, char character) {
  console.GotoXY(column, row);
  console.WriteGlyphs(std::string_view(&character, 1));
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::ShowEditorHelp() {
  ShowHelp(program, Editor::HelpTopic, program.configuration.HelpFg, program.configuration.HelpBg);
  SetEditColours(console, fg, bg);
}

// The view shows the record as edited so far.
template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::ShowMonthView() {
  BuildMonthView(program, program.ShownMonth, program.ShownYear, program.FirstWeekday,
                 program.MonthLength);
  SetEditColours(console, fg, bg);
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::End() {
  const int n = LengthWithoutTrailingBlanks(lineBuffer);
  CursorColumn = n == static_cast<int>(Width) ? lastColumn : firstColumn + n;
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::Enter() {
  StoreLine();
  ++CursorRow;
  CursorColumn = firstColumn;
  if (CursorRow > PageLastRow) SyncPage();
  LoadLine();
}

// At the first cell Backspace reaches back to the last character of the row above, or of the
// page's last row from the first.
template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::Backspace() {
  if (CursorColumn == firstColumn) {
    CursorColumn = firstColumn - 1;
    WrapCursor(CursorColumn, CursorRow, firstColumn, lastColumn, firstRow, PageLastRow);
    Pos = CursorColumn - firstColumn + 1;
    LoadLine();
    DeleteCharacter(lineBuffer, Pos);
  } else {
    DeleteCharacter(lineBuffer, Pos - 1);
    --CursorColumn;
  }
  console.GotoXY(CursorColumn, CursorRow);
}

template <typename Editor, std::size_t Width>
void EditorRun<Editor, Width>::TypeCharacter() {
  const char character = static_cast<char>(LastKey);
  if (!program.InsertMode) DeleteCharacter(lineBuffer, Pos);
  InsertCharacter(lineBuffer, Pos, character);
  ++CursorColumn;
  PreviousChar = character;
}

}  // namespace temporia
