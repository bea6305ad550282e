/*
 * Runs the key loop that moves a window of 24 rows by 79 columns over the laid-out lines. Each
 * turn redraws every row from the window's position, waits for a key and lets the matching table
 * entry change that position. An entry may push it out of range; ActOn brings it back before the
 * next draw. After help, the same redraw puts the view back.
 */
#include <algorithm>
#include <string_view>

#include "help/help_viewer.h"
#include "monthview/month_view.h"
#include "platform/keys.h"

namespace temporia {

namespace {

constexpr int ViewRows = 24;
constexpr std::size_t ViewColumns = 79;
constexpr int LastLeftColumn = 56;  // shows positions 56 to 134, the table's right edge
constexpr int Step = 5;

// One run's state: nothing of it outlives the call.
struct ViewWindow {
  Program& program;
  int LastTopLine;
  int TopLine = 1;
  int LeftColumn = 1;
};

// DrawView names no colours and draws in whichever are current, so the panel's are set again after
// help has been given its own.
void ShowViewHelp(ViewWindow& window) {
  Program& program = window.program;
  ShowHelp(program, ViewCalTopic, program.configuration.HelpFg, program.configuration.HelpBg);
  program.console.SetForeground(program.configuration.PanelFg);
  program.console.SetBackground(program.configuration.PanelBg);
}

struct ScrollKey {
  std::uint8_t scanCode;
  void (*action)(ViewWindow& window);
};

constexpr std::array<ScrollKey, 9> ScrollKeys = {{
    {ScanUp, [](ViewWindow& window) { window.TopLine -= Step; }},
    {ScanDown, [](ViewWindow& window) { window.TopLine += Step; }},
    {ScanPgUp, [](ViewWindow& window) { window.TopLine = 1; }},
    {ScanPgDn, [](ViewWindow& window) { window.TopLine = window.LastTopLine; }},
    {ScanLeft, [](ViewWindow& window) { window.LeftColumn -= Step; }},
    {ScanRight, [](ViewWindow& window) { window.LeftColumn += Step; }},
    {ScanHome, [](ViewWindow& window) { window.LeftColumn = 1; }},
    {ScanEnd, [](ViewWindow& window) { window.LeftColumn = LastLeftColumn; }},
    {ScanF1, ShowViewHelp},
}};

void ActOn(ViewWindow& window, std::uint8_t scanCode) {
  for (const auto& [key, action] : ScrollKeys)
    if (key == scanCode) action(window);
  // The steps need no checks of their own: with LastTopLine 18, Down from 16 gives 21, held at 18,
  // and Up from there goes to 13, not back to 16.
  window.TopLine = std::clamp(window.TopLine, 1, window.LastTopLine);
  window.LeftColumn = std::clamp(window.LeftColumn, 1, LastLeftColumn);
}

// Lines past the store, or shorter than LeftColumn, show nothing.
std::string_view VisiblePart(const MonthViewLines& lines, int line, int leftColumn) {
  if (line > MonthViewLineCount) return {};
  const std::string_view text = lines[static_cast<std::size_t>(line - 1)].View();
  const auto start = static_cast<std::size_t>(leftColumn - 1);
  return start < text.size() ? text.substr(start, ViewColumns) : std::string_view{};
}

void DrawView(Console& console, const MonthViewLines& lines, const ViewWindow& window) {
  for (int row = 1; row <= ViewRows; ++row) {
    console.GotoXY(1, row);
    // Clearing first matters for short or empty lines, which would otherwise leave glyphs of the
    // previous position standing.
    console.ClearToEndOfLine();
    console.WriteGlyphs(VisiblePart(lines, window.TopLine + row - 1, window.LeftColumn));
  }
}

}  // namespace

void ScrollMonthView(Program& program, const MonthViewLines& lines, int lastTopLine) {
  Console& console = program.console;
  console.SetFullScreenWindow();
  console.ClearWindow();
  ViewWindow window{program, lastTopLine};
  std::uint8_t lastKey = 0;
  do {
    DrawView(console, lines, window);
    // Keys typed while the view was drawn go, so a held cursor key moves one step per redraw.
    console.DiscardTypedAhead();
    const WholeKey key = console.ReadWholeKey();
    lastKey = key.code;
    // Scan codes overlap ordinary characters: a typed H is 72, the same number as ScanUp, and must
    // not scroll.
    if (key.extended) ActOn(window, lastKey);
  } while (lastKey != KeyEsc);
}

}  // namespace temporia
