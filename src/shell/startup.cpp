#include <algorithm>
#include <cctype>
#include <string>

#include "console/primitives.h"
#include "shell/shell.h"

namespace temporia {

namespace {

constexpr char Backslash = '\\';

void ApplySettings(Program& program) {
  std::string path = program.DataPath.Str();
  std::transform(path.begin(), path.end(), path.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  program.DataPath = path;
  program.MicroprintMode = program.PrinterFont == "Microprint";
  if (program.SoundWord == "OFF") program.SoundOn = false;
  program.TitleColumn = 39;
  program.TitleRightColumn = 57;
  program.InsertMode = true;
}

// Today's number shows in the panel colours swapped. A background of 8 or more shows as its dark
// twin, so that is the colour today's number takes.
void DeriveTodayColours(Program& program) {
  program.TodayFg = program.PanelBg >= 8 ? program.PanelBg - 8 : program.PanelBg;
  program.TodayBg = program.PanelFg;
}

void DrawMainScreen(Program& program) {
  Console& console = program.console;
  console.SetForeground(program.MainFg);
  console.SetBackground(program.MainBg);
  console.ClearWindow();
  DrawDoubleBox(console, 1, 1, 79, 25, program.MainFg, program.MainBg);
  DrawTitleBox(program);
}

void EndDataPathWithBackslash(Program& program) {
  const std::string_view path = program.DataPath;
  if (path.empty() || path.back() != Backslash) program.DataPath = std::string(path) + Backslash;
}

void TakeTodaysDate(Program& program) {
  const CalendarDate today = program.platform.clock.Date();
  program.ShownYear = program.TodayYear = today.Year;
  program.ShownMonth = program.TodayMonth = today.Month;
  program.ShownDay = program.TodayDay = today.Day;
}

}  // namespace

bool StartUp(Program& program) {
  Console& console = program.console;
  program.LastKey = ' ';
  program.MicroprintMode = false;
  program.SoundOn = true;
  program.NoteFileName = "NOTEFILE.TPR";
  console.Snapshot('S', 0);
  SetCursorVisible(console, false);
  ApplySettings(program);
  DeriveTodayColours(program);
  DrawMainScreen(program);
  EndDataPathWithBackslash(program);
  TakeTodaysDate(program);
  program.LastKey = ' ';
  return true;
}

void DrawTitleBox(Program& program) {
  Console& console = program.console;
  DrawDoubleBox(console, 17, 2, 57, 4, program.MainBg, program.MainFg);
  console.GotoXY(19, 3);
  console.Write("TEMPORIA - Daily Appointment Calendar");
  console.GotoXY(39, 4);
  console.Write(" Version 2.12 ");
}

void ExitProgram(Program& program) {
  Console& console = program.console;
  SetCursorVisible(console, true);
  console.SetForeground(14);
  console.SetBackground(1);
  console.Snapshot('R', 0);
  console.Slots().ReleaseAll();
  console.GotoXY(1, 24);
}

}  // namespace temporia
