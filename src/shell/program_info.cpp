/*
 * Shows a window with a fixed text about the program over the calendar, waits for one key and
 * takes the window away again. It leaves the panel colours set, as the calendar loop expects for
 * its clock.
 */
#include <array>
#include <string_view>

#include "console/primitives.h"
#include "shell/shell.h"

namespace temporia {

namespace {

// The text area is 47 columns by 20 rows; the last line has no line end, so nothing scrolls.
constexpr std::array<std::string_view, 20> ProgramInfoLines = {
    "TEMPORIA " TEMPORIA_VERSION,
    "Daily Appointment Calendar",
    "",
    "One month at a glance, today highlighted and",
    "the clock running. Every day keeps a title and",
    "five lines of notes in NOTEFILE.TPR.",
    "",
    "On the calendar:",
    "  \x1B \x1A    previous / next month",
    "  \x18 \x19    next / previous year",
    "  ENTER  jump to a month of the shown year",
    "  F1     help on the screen you are in",
    "  F2     Notepad: the titles of the month",
    "         (F2 there edits a day's notes)",
    "  F3     print the month",
    "  F5     sound on or off",
    "  F6     view the whole month with its notes",
    "  F10    this window",
    "  ESC    quit",
    "             Press any key to go on",
};

}  // namespace

void ShowProgramInfo(Program& program) {
  Console& console = program.console;
  // The first number is the one ClosePopup is given below; the two must stay the same.
  OpenPopup(console, 3, 10, 3, 60, 24, 11, 1);
  for (std::size_t i = 0; i < ProgramInfoLines.size(); ++i) {
    console.Write(ProgramInfoLines[i]);
    if (i + 1 < ProgramInfoLines.size()) console.WriteLine();
  }
  // The key is dropped and LastKey keeps the code of F10, which is no redraw code, so closing the
  // window has to bring the calendar back.
  console.ReadKey();
  ClosePopup(console, 3);
  console.SetForeground(program.configuration.PanelFg);
  console.SetBackground(program.configuration.PanelBg);
}

}  // namespace temporia
