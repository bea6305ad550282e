/*
 * Prompts for a month number and polls the keyboard for it, redrawing clock and entry between
 * keys. EnterNewMonth draws the prompt, ReadEntry collects the characters, and the parsed result
 * is returned without touching the shown month in Program; the prompt stays in the message panel.
 */
#include "calendar/new_month_entry.h"

#include <string>

#include "calendar/month_grid.h"
#include "console/number_text.h"
#include "console/primitives.h"
#include "help/help_viewer.h"
#include "platform/keys.h"

namespace temporia {

namespace {

constexpr PanelLines NewMonthPrompt = {"", " Enter Month in MM Form & RET ",
                                       "   Ex: Jan=01 Dec=12 ,etc.    ", "", ""};
constexpr std::string_view NewMonthLabel = "New Month: ";
constexpr std::size_t EntryWidth = 2;

void WriteLabel(Console& console, int fg, int bg) {
  console.SetForeground(fg);
  console.SetBackground(bg);
  console.GotoXY(4, 20);
  console.Write(NewMonthLabel);
}

// One pass of the wait: the clock, the entry with the cursor after it, 10 ms.
void ShowEntry(Program& program, const std::string& entry) {
  Console& console = program.console;
  // The visible cursor follows the console's, so it is hidden while the clock is written on row 1.
  SetCursorVisible(console, false);
  RefreshClockLine(program);
  console.GotoXY(15, 20);
  SetCursorVisible(console, true);
  console.Write(entry);
  console.Delay(10);
}

std::string ReadEntry(Program& program, int fg, int bg) {
  Console& console = program.console;
  std::string entry;
  std::uint8_t c = ' ';
  while (entry.size() < EntryWidth && c != KeyEnter && c != KeyEsc) {
    ShowEntry(program, entry);
    if (!console.KeyPressed()) continue;
    const WholeKey key = console.ReadWholeKey();
    c = key.code;
    if (!key.extended) {
      entry += static_cast<char>(c);
      console.Write(static_cast<char>(c));
    } else {
      if (c == ScanF1)
        ShowHelp(program, NewMonthTopic, program.configuration.HelpFg,
                 program.configuration.HelpBg);
      // Extended keys add nothing to the entry; this also makes the prompt's colours current again
      // for the next ShowEntry.
      WriteLabel(console, fg, bg);
    }
  }
  // The ending key is stored too: "1" and RETURN gives two characters, cut here to "1". ESC stays
  // in the text, which then fails to parse and keeps the current month.
  if (entry.size() == EntryWidth && entry[1] == KeyEnter) entry.pop_back();
  return entry;
}

}  // namespace

std::uint16_t EnterNewMonth(Program& program, std::uint16_t currentMonth, int fg, int bg) {
  Console& console = program.console;
  ShowMessagePanel(console, NewMonthPrompt, fg, bg);
  WriteLabel(console, fg, bg);
  const std::string entry = ReadEntry(program, fg, bg);
  const std::int32_t value = entry.empty() ? 0 : ParseWholeNumber(entry).value_or(0);
  const std::uint16_t result =
      value >= 1 && value <= 12 ? static_cast<std::uint16_t>(value) : currentMonth;
  console.GotoXY(4, 20);
  // Covers the 11-character label and the two typed after it.
  console.Write(std::string(16, ' '));
  SetCursorVisible(console, false);
  return result;
}

}  // namespace temporia
