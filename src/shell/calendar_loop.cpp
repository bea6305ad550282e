/*
 * Runs the calendar screen: each pass draws the month if needed, waits for a key and acts on it,
 * until ESC. LastKey ties the passes together, since the key stored in one pass picks that pass's
 * action and decides at the top of the next whether the month is drawn again. The arrow actions
 * only change the shown month or year; the loop then normalises them and the next pass draws the
 * result. Printing and the month view use the weekday and month length that the last redraw left
 * in Program.
 */
#include <algorithm>
#include <array>
#include <string>

#include "calendar/calendar_math.h"
#include "calendar/month_grid.h"
#include "calendar/new_month_entry.h"
#include "console/primitives.h"
#include "editors/notepad.h"
#include "files/note_file_dialog.h"
#include "help/help_viewer.h"
#include "monthview/month_view.h"
#include "platform/keys.h"
#include "printing/month_printout.h"
#include "shell/shell.h"

namespace temporia {

namespace {

// Codes after which the month is drawn again. The test is on the code alone, so the characters
// "<", "=", "H", "K", "M" and "P" redraw too.
constexpr std::array<std::uint8_t, 8> RedrawKeys = {KeyEnter, ' ',      ScanF2,    ScanF3,
                                                    ScanUp,   ScanLeft, ScanRight, ScanDown};

bool IsRedrawKey(std::uint8_t key) {
  return std::find(RedrawKeys.begin(), RedrawKeys.end(), key) != RedrawKeys.end();
}

// GetMonthInfo goes first because AdjustLeapFebruary works on the length it leaves. Both must be
// done before DrawMonth, which gets the month only through Program.
void RedrawCalendar(Program& program) {
  GetMonthInfo(program.ShownMonth, program.ShownYear, program.FirstWeekday, program.MonthLength);
  AdjustLeapFebruary(program.ShownMonth, program.ShownYear, program.MonthLength);
  ClearStatus(program.console, program.configuration.MainBg);
  DrawMonthGridFrame(program.console, program.configuration.PanelFg, program.configuration.PanelBg);
  DrawMonth(program);
}

void ShowStatusText(Program& program) {
  const std::string text =
      "Using: " + program.configuration.DataPath.Str() + program.NoteFileName.Str();
  ShowStatus(program.console, text, program.configuration.MainFg, program.configuration.MainBg);
}

// The colours stay set, so the clock of the idle step draws in the panel colours.
void ShowSoundIndicator(Program& program) {
  Console& console = program.console;
  // Both words are three characters wide, so either one fully covers the other when it is written
  // over it.
  program.configuration.SoundWord = program.SoundOn ? " On" : "Off";
  console.SetForeground(program.configuration.PanelFg);
  console.SetBackground(program.configuration.PanelBg);
  console.GotoXY(15, 24);
  console.Write(program.configuration.SoundWord);
}

WholeKey WaitForKey(Program& program) {
  // The clock is refreshed before the keyboard is tested, so it is drawn at least once a pass even
  // when a key is already waiting. The key is read only after KeyPressed has reported one.
  do {
    RefreshClockLine(program);
  } while (!program.console.KeyPressed());
  return program.console.ReadWholeKey();
}

void ShowCalendarHelp(Program& program) {
  ShowHelp(program, CalendarTopic, program.configuration.HelpFg, program.configuration.HelpBg);
  program.console.SetForeground(program.configuration.PanelFg);
  program.console.SetBackground(program.configuration.PanelBg);
}

// The shown month's record into Record, its number the result.
std::int16_t LocateShownMonth(Program& program) {
  return LocateMonthRecord(program.console, program.NoteFile, program.Record, program.ShownMonth,
                           program.ShownYear, program.configuration.MainBg);
}

// The month's record is looked up first; the Notepad draws over the calendar, which comes back
// when it is left.
void OpenNotepad(Program& program) {
  Console& console = program.console;
  const std::int16_t monthRecordNumber = LocateShownMonth(program);
  RisingSweep(console);
  // Slot 1 holds the calendar while the Notepad is open. Slot 0 is taken for the whole run by the
  // screen found at start-up, so it must not be used here.
  console.Snapshot('S', 1);
  const int pageLastRow = DrawDayTitleList(program, 1, program.configuration.NotepadFg,
                                           program.configuration.NotepadBg);
  ShowMessagePanel(console, NotepadLegend, program.configuration.NotepadFg,
                   program.configuration.NotepadBg);
  RunNotepad(program, pageLastRow, monthRecordNumber, program.configuration.NotepadFg,
             program.configuration.NotepadBg);
  console.Snapshot('R', 1);
  FallingSweep(console);
}

// The view puts the calendar back itself, so F6 needs no redraw.
void ShowMonthView(Program& program) {
  // The record number is not needed here; the call is made to fill Record for the shown month.
  LocateShownMonth(program);
  BuildMonthView(program, program.ShownMonth, program.ShownYear, program.FirstWeekday,
                 program.MonthLength);
}

// F5 needs no redraw of the month, because the loop writes the sound word again in every pass.
void ToggleSound(Program& program) {
  program.SoundOn = !program.SoundOn;
}

void NextYear(Program& program) {
  ++program.ShownYear;
}

void PreviousYear(Program& program) {
  --program.ShownYear;
}

// December becomes 13 here; the loop normalises it before anything is drawn or looked up.
void NextMonth(Program& program) {
  ++program.ShownMonth;
}

// January becomes 0, which the unsigned month can still hold because the loop normalises after
// each key, so a second step down never starts from 0.
void PreviousMonth(Program& program) {
  --program.ShownMonth;
}

void PrintShownMonth(Program& program) {
  LocateShownMonth(program);
  PrintMonthCalendar(program, program.ShownMonth, program.ShownYear, program.FirstWeekday,
                     program.MonthLength);
}

struct ExtendedKeyAction {
  std::uint8_t scanCode;
  void (*action)(Program&);
};

// Actions for extended keys only. The codes of F1, F5, F6 and F10 are not redraw codes, so an
// action added for a key like these must itself leave the calendar as it found it, or its code
// must join RedrawKeys.
constexpr std::array<ExtendedKeyAction, 10> CalendarKeys = {{
    {ScanF1, ShowCalendarHelp},
    {ScanF2, OpenNotepad},
    {ScanF3, PrintShownMonth},
    {ScanF5, ToggleSound},
    {ScanF6, ShowMonthView},
    {ScanF10, ShowProgramInfo},
    {ScanUp, NextYear},
    {ScanLeft, PreviousMonth},
    {ScanRight, NextMonth},
    {ScanDown, PreviousYear},
}};

// Takes the code from LastKey, so the loop must store it before calling. A code without an entry
// does nothing.
void DispatchExtendedKey(Program& program) {
  for (const auto& [scanCode, action] : CalendarKeys)
    if (scanCode == program.LastKey) action(program);
}

}  // namespace

// Needs a redraw code in LastKey on entry, or the first pass shows no month; StartUp leaves a
// blank there for this.
void RunCalendarLoop(Program& program) {
  Console& console = program.console;
  while (program.LastKey != KeyEsc) {
    if (IsRedrawKey(program.LastKey)) RedrawCalendar(program);
    ShowStatusText(program);
    ShowSoundIndicator(program);
    // Keys pressed during the drawing or the last action are dropped, so a held arrow key does not
    // run on through further months after it is released.
    console.DiscardTypedAhead();
    const WholeKey key = WaitForKey(program);
    program.LastKey = key.code;
    // The up arrow and the letter H share a code, so only this flag tells them apart: the arrow
    // changes the year, the letter merely causes a redraw.
    if (key.extended) {
      DispatchExtendedKey(program);
    } else if (program.LastKey == KeyEnter) {
      program.ShownMonth = EnterNewMonth(program, program.ShownMonth, program.configuration.MainFg,
                                         program.configuration.MainBg);
    }
    NormaliseShownMonth(program.ShownMonth, program.ShownYear);
  }
}

}  // namespace temporia
