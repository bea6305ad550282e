#include <algorithm>
#include <string_view>

#include "console/keys.h"
#include "monthview/month_view.h"

namespace temporia {

namespace {

constexpr int ViewRows = 24;
constexpr std::size_t ViewColumns = 79;
constexpr int LastLeftColumn = 56;  // shows positions 56 to 134, the table's right edge
constexpr int Step = 5;

struct ViewWindow {
  int TopLine = 1;
  int LeftColumn = 1;
};

struct ScrollKey {
  std::uint8_t scanCode;
  void (*move)(ViewWindow& window, int lastTopLine);
};

constexpr std::array<ScrollKey, 8> ScrollKeys = {{
    {ScanUp, [](ViewWindow& w, int) { w.TopLine -= Step; }},
    {ScanDown, [](ViewWindow& w, int) { w.TopLine += Step; }},
    {ScanPgUp, [](ViewWindow& w, int) { w.TopLine = 1; }},
    {ScanPgDn, [](ViewWindow& w, int lastTopLine) { w.TopLine = lastTopLine; }},
    {ScanLeft, [](ViewWindow& w, int) { w.LeftColumn -= Step; }},
    {ScanRight, [](ViewWindow& w, int) { w.LeftColumn += Step; }},
    {ScanHome, [](ViewWindow& w, int) { w.LeftColumn = 1; }},
    {ScanEnd, [](ViewWindow& w, int) { w.LeftColumn = LastLeftColumn; }},
}};

void Move(ViewWindow& window, std::uint8_t scanCode, int lastTopLine) {
  for (const auto& [key, move] : ScrollKeys)
    if (key == scanCode) move(window, lastTopLine);
  window.TopLine = std::clamp(window.TopLine, 1, lastTopLine);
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
    console.ClearToEndOfLine();
    console.WriteGlyphs(VisiblePart(lines, window.TopLine + row - 1, window.LeftColumn));
  }
}

// Keys typed while the view was drawn go, so a held cursor key moves one step per redraw.
void DiscardTypedAhead(Console& console) {
  while (console.KeyPressed()) console.ReadKey();
}

}  // namespace

void ScrollMonthView(Program& program, const MonthViewLines& lines, int lastTopLine) {
  Console& console = program.console;
  console.SetFullScreenWindow();
  console.ClearWindow();
  ViewWindow window;
  std::uint8_t lastKey = 0;
  do {
    DrawView(console, lines, window);
    DiscardTypedAhead(console);
    lastKey = console.ReadKey();
    if (lastKey == ExtendedKeyPrefix) {
      lastKey = console.ReadKey();
      Move(window, lastKey, lastTopLine);
    }
  } while (lastKey != KeyEsc);
}

}  // namespace temporia
