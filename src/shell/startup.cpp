/*
 * Brings the program from an untouched screen to the point where the calendar loop can begin, and
 * undoes this at the end. The configuration is read first, because it names the printer driver
 * file, the colours and the data directory that the later steps use. Screen slot 0 links the two
 * ends: StartUp saves the found screen there and ExitProgram restores it.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "console/primitives.h"
#include "files/config_file.h"
#include "files/month_record.h"
#include "files/note_file_dialog.h"
#include "shell/shell.h"

namespace temporia {

namespace {

constexpr char Backslash = '\\';

// False when the user gave up at the missing-file dialog.
bool ReadConfigFile(Program& program) {
  std::optional<TextFile> setupText =
      OpenConfigFile(program.console, program.platform.files, "CONFIG.TPR");
  if (!setupText) return false;
  program.configuration = ReadConfiguration(*setupText);
  return true;
}

// Expects SoundOn to be true already: the setting can only switch it off, and a word other than
// OFF leaves it as it is.
void ApplySettings(Program& program) {
  std::string path = program.configuration.DataPath.Str();
  // Only the letters a to z are changed, so the result does not depend on the locale and other
  // characters keep their codes.
  std::transform(path.begin(), path.end(), path.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  program.configuration.DataPath = path;
  program.MicroprintMode = program.configuration.PrinterFont == "Microprint";
  if (program.configuration.SoundWord == "OFF") program.SoundOn = false;
  program.TitleColumn = 39;
  program.TitleRightColumn = 57;
  program.InsertMode = true;
}

// Today's number shows in the panel colours swapped. A background of 8 or more shows as its dark
// twin, so that is the colour today's number takes.
void DeriveTodayColours(Program& program) {
  // A panel background of 9 gives 1 as today's foreground, while 3 stays 3.
  program.TodayFg = program.configuration.PanelBg >= 8 ? program.configuration.PanelBg - 8
                                                       : program.configuration.PanelBg;
  program.TodayBg = program.configuration.PanelFg;
}

void DrawMainScreen(Program& program) {
  Console& console = program.console;
  console.SetForeground(program.configuration.MainFg);
  console.SetBackground(program.configuration.MainBg);
  console.ClearWindow();
  DrawDoubleBox(console, 1, 1, 79, 25, program.configuration.MainFg, program.configuration.MainBg);
  DrawTitleBox(program);
}

// The host's directory needs no backslash: the note file's name is put after a separator
// anyway.
void EndDataPathWithBackslash(Program& program) {
  const std::string_view path = program.configuration.DataPath;
  // The empty test comes first because back() must not be called on an empty view; an empty path
  // becomes a lone backslash. The new value is built as a separate string before it is assigned,
  // since path may look into DataPath itself.
  if (path.empty() || path.back() != Backslash)
    program.configuration.DataPath = std::string(path) + Backslash;
}

void TakeTodaysDate(Program& program) {
  // The clock is read once, so day, month and year belong together even at midnight.
  const CalendarDate today = program.platform.clock.Date();
  program.ShownYear = program.TodayYear = today.year;
  program.ShownMonth = program.TodayMonth = today.month;
  program.TodayDay = today.day;
}

}  // namespace

bool StartUp(Program& program) {
  Console& console = program.console;
  // A blank is one of the loop's redraw codes, so the first pass draws the month.
  program.LastKey = ' ';
  program.MicroprintMode = false;
  program.SoundOn = true;
  program.NoteFileName = DefaultNoteFileName;
  // Has to come before anything is drawn, including the dialogs for a missing file, or the user
  // would not get the old screen back.
  console.Snapshot('S', 0);
  SetCursorVisible(console, false);
  if (!ReadConfigFile(program)) return false;
  LoadPrinterCodes(console, program.platform.files, program.configuration.DriverFileName,
                   program.PrinterCodes);
  ApplySettings(program);
  DeriveTodayColours(program);
  DrawMainScreen(program);
  ClearMonthRecord(program.Record);
  EndDataPathWithBackslash(program);
  const NoteFileLocation noteFile{program.configuration.DataPath,
                                  program.configuration.dataPathLine, program.NoteFileName};
  if (!OpenNoteFile(console, program.NoteFile, program.platform.files, noteFile,
                    program.configuration.MainFg, program.configuration.MainBg,
                    program.exitMessages))
    return false;
  // Taken after the file dialogs, so time spent in them, even past midnight, does not leave an old
  // date.
  TakeTodaysDate(program);
  return true;
}

// The main colours are passed swapped, which sets the box off from the frame around it.
void DrawTitleBox(Program& program) {
  Console& console = program.console;
  DrawDoubleBox(console, 17, 2, 57, 4, program.configuration.MainBg, program.configuration.MainFg);
  // The 37 characters fill columns 19 to 55, leaving one blank column inside each side of the box.
  console.GotoXY(19, 3);
  console.Write("TEMPORIA - Daily Appointment Calendar");
  // Row 4 is the box's bottom edge, so the version is written into the border. It ends at column
  // 48 plus the version's length; up to 8 characters stay clear of the corner at 57.
  console.GotoXY(39, 4);
  console.Write(" Version " TEMPORIA_VERSION " ");
}

void ExitProgram(Program& program) {
  Console& console = program.console;
  program.NoteFile.Close();
  SetCursorVisible(console, true);
  console.SetForeground(14);
  console.SetBackground(1);
  console.Snapshot('R', 0);
  // The slots may go only after slot 0 has been put back on the screen.
  console.Slots().ReleaseAll();
  console.GotoXY(1, 24);
}

}  // namespace temporia
