#include "printing/month_printout.h"

#include <array>
#include <string>
#include <string_view>

#include "calendar/calendar_math.h"
#include "console/padding.h"
#include "console/primitives.h"
#include "help/help_viewer.h"
#include "platform/keys.h"
#include "printing/printer_readiness.h"

namespace temporia {

namespace {

constexpr char Bar = '\xB3', Dash = '\xC4', Cross = '\xC5', Block = '\xDB', LowerHalf = '\xDC',
               LeftHalf = '\xDD', RightHalf = '\xDE';
constexpr std::string_view CR = "\r", LineEnd = "\r\n", FormFeed = "\f", BlockText = "\xDB";

// A day cell is ten characters with its bar, 11 in normal pitch or about 19 in condensed pitch.
constexpr int CellPitch = 11;
constexpr int CondensedCellPitch = 19;

constexpr int DoubleWidthOn = 1, DoubleWidthOff = 2, DoubleStrikeOn = 3, EmphasizedOn = 4,
              CondensedOn = 5, SuperscriptOn = 7, ScriptOff = 8, CondensedOff = 9,
              EmphasizedOff = 10, DoubleStrikeOff = 11, InitialiseBeforePrompt = 12,
              InitialiseAfterPage = 13;

constexpr std::size_t PageWidth = 78;
using FixedLine = std::array<char, PageWidth>;

// Every fixed line of the page is a border character, seven cells of one fill character and the
// six separators between them, and a closing border character.
constexpr FixedLine MakeLine(char first, char fill, char separator, char last) {
  FixedLine line{};
  line.fill(fill);
  line.front() = first;
  line.back() = last;
  for (int cell = 1; cell < DaysPerWeek; ++cell) line[cell * CellPitch] = separator;
  return line;
}

constexpr FixedLine EdgeLine = MakeLine(LowerHalf, LowerHalf, LowerHalf, LowerHalf);
constexpr FixedLine SideLine = MakeLine(LeftHalf, ' ', ' ', RightHalf);
constexpr FixedLine BarLine = MakeLine(LeftHalf, ' ', Bar, RightHalf);
constexpr FixedLine CrossLine = MakeLine(LeftHalf, Dash, Cross, RightHalf);
constexpr FixedLine HeaderSideLine = MakeLine(Block, ' ', ' ', Block);
constexpr FixedLine HeaderRuleLine = MakeLine(Block, LowerHalf, LowerHalf, Block);
constexpr FixedLine HeaderCellLine = MakeLine(Block, ' ', Block, Block);
constexpr FixedLine HeaderCellBottomLine = MakeLine(Block, LowerHalf, Block, Block);

constexpr std::size_t WeekdayCellWidth = 10;

// With the generic codes the month and year print double wide, so they need fewer blanks to sit
// in the middle of the page than with a driver whose code 1 may do something else.
constexpr int GenericDriverIndent = 12;
constexpr int OtherDriverIndent = 32;

// In condensed print the credit's 42 characters take about 24 normal ones, so 27 blanks put it
// in the middle of the footer; without condensed print it still ends inside the frame.
constexpr std::string_view CreditLine =
    "TEMPORIA " TEMPORIA_VERSION " - Daily Appointment Calendar";
constexpr int CreditIndent = 27;

constexpr PanelLines InitialisingPanel = {"", "Initializing Printer...", "", "", ""};
constexpr std::string_view PromptFirstLine = "When Ready to Print,";
constexpr std::string_view PromptFirstLineAfterHelp = "When Printer is Ready,";
constexpr int BoldMarkColumn = 27, BoldMarkRow = 22;

std::string RightAligned(int value, std::size_t width) {
  return Padded(std::to_string(value), width, Side::Left);
}

// The name in the middle of its cell, the odd blank before it.
std::string WeekdayCell(std::string_view name) {
  const std::size_t indented = (WeekdayCellWidth + name.size() + 1) / 2;
  return Padded(Padded(name, indented, Side::Left), WeekdayCellWidth);
}

// The first width characters of a line of the MonthRecord, blank-padded to width.
std::string Cell(const NoteLine& line, std::size_t width) {
  return Padded(line.View().substr(0, width), width);
}

// The state of one printout and its output steps. Once the user has aborted, nothing more goes
// to the printer and no further key is asked about.
class Printout {
 public:
  explicit Printout(Program& program) : program_(program) {}

  bool BoldPrint = false;
  bool Aborted = false;

  void Send(std::string_view bytes) {
    if (Aborted || bytes.empty()) return;
    program_.platform.printer.WriteDevice(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
  void Send(const FixedLine& line) { Send(std::string_view(line.data(), line.size())); }
  void SendCode(int k) { Send(program_.PrinterCodes[static_cast<std::size_t>(k - 1)]); }
  void SendSpaces(int n) {
    if (n > 0) Send(std::string(static_cast<std::size_t>(n), ' '));
  }
  void PollAbort() {
    if (!Aborted) temporia::PollAbort(program_, Aborted);
  }

  void NormalCodes() {
    SendCode(CondensedOff);
    SendCode(EmphasizedOff);
    SendCode(DoubleStrikeOff);
  }
  void WeightCodes() {
    if (!BoldPrint) return NormalCodes();
    SendCode(EmphasizedOn);
    SendCode(DoubleStrikeOn);
  }
  void SmallPrintCodes() {
    SendCode(CondensedOn);
    if (program_.MicroprintMode)
      SendCode(SuperscriptOn);
    else if (BoldPrint)
      SendCode(DoubleStrikeOn);
  }

  // Bar over and side over leave the carriage at the start of the same line, for the next
  // output to print over it.
  void BarOver() { Overprint(BarLine); }
  void SideOver() { Overprint(SideLine); }
  void PrintEdgeLine() {
    WeightCodes();
    Send(EdgeLine);
    Send(LineEnd);
    NormalCodes();
  }
  void PrintCrossLine() {
    WeightCodes();
    Send(CrossLine);
    Send(CR);
    Send(LineEnd);
    NormalCodes();
  }

 private:
  void Overprint(const FixedLine& line) {
    WeightCodes();
    Send(line);
    Send(CR);
    NormalCodes();
  }

  Program& program_;
};

struct Week {
  int First;
  int Last;  // may lie past the end of the month in the last week
  int Lead;  // empty cells before day 1
};

// 0 under Sunday, 6 under Saturday.
int PositionOf(int day, const Week& week) {
  return DaysPerWeek - 1 - (week.Last - day);
}

void PrintHeaderBlock(Printout& page, const Program& program, int month, int year) {
  page.WeightCodes();
  page.Send(EdgeLine);
  page.Send(LineEnd);
  page.Send(HeaderSideLine);
  page.Send(LineEnd);
  page.SendCode(DoubleWidthOn);
  page.SendSpaces(program.configuration.DriverFileName == GenericDriverFileName
                      ? GenericDriverIndent
                      : OtherDriverIndent);
  page.Send(MonthNames[static_cast<std::size_t>(month)]);
  page.SendSpaces(2);
  page.Send(RightAligned(year, 4));
  page.Send(CR);
  page.SendCode(DoubleWidthOff);
  page.Send(HeaderSideLine);
  page.Send(LineEnd);
  page.Send(HeaderRuleLine);
  page.Send(LineEnd);
  page.Send(HeaderCellLine);
  page.Send(LineEnd);
  page.Send(BlockText);
  for (std::string_view name : WeekdayNames) {
    page.Send(WeekdayCell(name));
    page.Send(BlockText);
  }
  page.Send(LineEnd);
  page.Send(HeaderCellBottomLine);
  page.Send(LineEnd);
  page.NormalCodes();
}

void PrintDayNumberLine(Printout& page, const Week& week, int monthLength) {
  page.NormalCodes();
  page.Send(CR);
  page.SendSpaces(CellPitch * week.Lead);
  page.SendSpaces(1);
  for (int day = week.First; day <= week.Last; ++day) {
    page.WeightCodes();
    page.PollAbort();
    if (day <= monthLength) page.Send(RightAligned(day, 2));
    page.SendSpaces(9);
  }
  page.Send(CR);
  page.NormalCodes();
  page.SendCode(DoubleWidthOff);
  page.WeightCodes();
  page.Send(BarLine);
  page.Send(LineEnd);
  page.NormalCodes();
}

// Each cell's text is placed from the start of the line with normal-pitch blanks, so it starts at
// its bar whatever the printer's condensed pitch; the blanks sent ahead of the cells are undone
// by the carriage return that precedes every cell.
void PrintCellText(Printout& page, const Week& week, int day, int blanks, const std::string& text) {
  page.PollAbort();
  page.Send(CR);
  page.NormalCodes();
  page.SendSpaces(CellPitch * PositionOf(day, week));
  page.SendCode(CondensedOn);
  page.SendSpaces(blanks);
  page.Send(text);
}

void EndTextLine(Printout& page) {
  page.SendCode(ScriptOff);
  page.Send(CR);
  page.BarOver();
  page.Send(LineEnd);
}

void PrintTitleLine(Printout& page, const Program& program, const Week& week, int monthLength) {
  page.SendSpaces(CellPitch * week.Lead);
  page.SendSpaces(2);
  page.SmallPrintCodes();
  for (int day = week.First; day <= week.Last; ++day) {
    page.SendSpaces(2);
    if (day <= monthLength)
      PrintCellText(page, week, day, 6, Cell(program.Record.Line(day, TitleLine), TitleWidth));
  }
  page.NormalCodes();
  EndTextLine(page);
}

void PrintNoteLine(Printout& page, const Program& program, const Week& week, int monthLength,
                   int line) {
  page.PollAbort();
  page.SmallPrintCodes();
  page.SendSpaces(CondensedCellPitch * week.Lead);
  page.SendSpaces(1);
  for (int day = week.First; day <= week.Last && day <= monthLength; ++day)
    PrintCellText(page, week, day, 1, Cell(program.Record.Line(day, line), NoteWidth));
  // Twice, as this line has always been sent: on paper the second set changes nothing, but a
  // printer stream stored from an earlier printout stays byte for byte what a new one sends.
  page.NormalCodes();
  page.NormalCodes();
  EndTextLine(page);
}

// The last week's frame is closed by two edge lines with the credit line between them.
void PrintFooter(Printout& page) {
  page.SideOver();
  page.PrintEdgeLine();
  page.SideOver();
  page.SendSpaces(CreditIndent);
  page.SendCode(CondensedOn);
  page.Send(CreditLine);
  page.NormalCodes();
  page.Send(LineEnd);
  page.SideOver();
  page.PrintEdgeLine();
}

void PrintWeek(Printout& page, const Program& program, const Week& week, int monthLength) {
  PrintDayNumberLine(page, week, monthLength);
  PrintTitleLine(page, program, week, monthLength);
  for (int line = TitleLine + 1; line <= LinesPerDay; ++line)
    PrintNoteLine(page, program, week, monthLength, line);
  if (week.Last < monthLength)
    page.PrintCrossLine();
  else
    PrintFooter(page);
  page.PollAbort();
}

void PrintWeeks(Printout& page, const Program& program, int firstWeekday, int monthLength) {
  Week week{1, DaysPerWeek - firstWeekday, firstWeekday};
  for (;;) {
    PrintWeek(page, program, week, monthLength);
    if (week.Last >= monthLength || page.Aborted) return;
    week = {week.Last + 1, week.Last + DaysPerWeek, 0};
  }
}

void ShowPrintPrompt(Program& program, std::string_view firstLine) {
  const std::string font = program.configuration.PrinterFont.Str() + " Font Selected";
  const std::string driver = "PRN Driver: " + program.configuration.DriverFileName.Str();
  ShowMessagePanel(
      program.console,
      {firstLine, "Press <\xC4\xD9 <RETURN>", font, "F1: Help, F4: Bold, ESC: Abort", driver},
      program.configuration.PanelFg, program.configuration.PanelBg);
}

void AnswerPromptKey(Program& program, Printout& printout, std::uint8_t scanCode) {
  if (scanCode == ScanF1) {
    ShowHelp(program, PrinterTopic, program.configuration.HelpFg, program.configuration.HelpBg);
    program.console.SetForeground(program.configuration.PanelFg);
    program.console.SetBackground(program.configuration.PanelBg);
    ShowPrintPrompt(program, PromptFirstLineAfterHelp);
  } else if (scanCode == ScanF4) {
    printout.BoldPrint = !printout.BoldPrint;
  }
}

// True when the user asked for the page (RETURN), false on ESC. F4 toggles bold print.
bool RunPrintPrompt(Program& program, Printout& printout) {
  Console& console = program.console;
  ShowPrintPrompt(program, PromptFirstLine);
  std::uint8_t key = ' ';
  while (key != KeyEnter && key != KeyEsc) {
    if (console.KeyPressed()) {
      const WholeKey pressed = console.ReadWholeKey();
      key = pressed.code;
      if (pressed.extended) AnswerPromptKey(program, printout, key);
    }
    console.GotoXY(BoldMarkColumn, BoldMarkRow);
    console.Write(printout.BoldPrint ? "(Bold)" : "      ");
  }
  return key == KeyEnter;
}

// What a print queue calls the job: "TEMPORIA January 2027".
std::string JobTitle(int month, int year) {
  return "TEMPORIA " + Trimmed(MonthNames[static_cast<std::size_t>(month)], Side::Both) + " " +
         std::to_string(year);
}

void PrintPage(Program& program, Printout& page, int month, int year, int firstWeekday,
               int monthLength) {
  ShowMessagePanel(program.console, PrintingPanel, program.configuration.PanelFg,
                   program.configuration.PanelBg);
  program.platform.printer.TitleJob(JobTitle(month, year));
  program.platform.printer.BeginPage();
  page.NormalCodes();
  PrintHeaderBlock(page, program, month, year);
  page.BarOver();
  page.Send(LineEnd);
  PrintWeeks(page, program, firstWeekday, monthLength);
  if (page.Aborted) return;
  page.Send(FormFeed);
  WaitUntilPrinterReady(program);
  page.NormalCodes();
  page.SendCode(InitialiseAfterPage);
}

void RunPrintout(Program& program, int month, int year, int firstWeekday, int monthLength) {
  Printout printout(program);
  if (!WaitForPrinter(program, true)) return;
  ShowMessagePanel(program.console, InitialisingPanel, program.configuration.PanelFg,
                   program.configuration.PanelBg);
  printout.SendCode(InitialiseBeforePrompt);
  WaitUntilPrinterReady(program);
  if (!RunPrintPrompt(program, printout)) return;
  PrintPage(program, printout, month, year, firstWeekday, monthLength);
}

}  // namespace

void PrintMonthCalendar(Program& program, std::int16_t month, std::int16_t year,
                        std::int16_t firstWeekday, std::int16_t monthLength) {
  RunPrintout(program, month, year, firstWeekday, monthLength);
  program.platform.printer.EndJob();
}

}  // namespace temporia
