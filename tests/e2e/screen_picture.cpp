/*
 * Turns the emulated terminal's screen into plain text and compares it with a picture stored in
 * the source tree. A picture holds the cursor line, the characters of the 25 rows, a second grid
 * with one letter per cell for its colours and attributes, and a legend for those letters. The
 * comparison renders the screen anew until it equals the stored text or the wait runs out; a
 * mismatch is saved beside the stored picture and its first differing lines go into the test's
 * message. In update mode the screen becomes the stored picture instead.
 */
#include "e2e/screen_picture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace temporia::e2e {

namespace {

// Letters are given out in this order, which gives 62 distinct appearances a mark of their own;
// further ones share '?'.
constexpr std::string_view Letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view AttributesHeading = "attributes";
constexpr int DifferingRowsShown = 4;
constexpr int Columns = 80, Rows = 25;

// The kind goes between name and extension: "help" with ".actual" gives help.actual.picture, next
// to help.picture.
std::filesystem::path PicturePath(const std::string& name, std::string_view kind) {
  return std::filesystem::path(TEMPORIA_SOURCE_DIR) / "tests/e2e/pictures" /
         (name + std::string(kind) + ".picture");
}

std::string ColourName(int colour) {
  return colour == DefaultColour ? "default" : std::to_string(colour);
}

// What the eye can tell apart: the foreground, bold and blink of a blank do not show.
std::string Appearance(const Cell& cell) {
  // A reversed blank is painted in the foreground colour, so it counts as shown.
  const bool shown = cell.glyph != " " || cell.reverse;
  std::string text;
  if (shown) text = "fg " + ColourName(cell.foreground) + " ";
  text += "bg " + ColourName(cell.background);
  if (shown && cell.bold) text += " bold";
  if (shown && cell.blink) text += " blink";
  if (cell.reverse) text += " reverse";
  return text;
}

// Row numbers are padded to two places to keep the columns aligned, and the closing bar makes
// trailing blanks visible.
std::string Numbered(int row, const std::string& text) {
  return (row < 10 ? " " : "") + std::to_string(row) + " |" + text + "|\n";
}

// A file that cannot be opened reads as empty, which MatchesStoredPicture takes as a missing
// picture.
std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The lines that differ, each with its expected and its actual form.
std::string Differences(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> want = Lines(expected), got = Lines(actual);
  std::ostringstream report;
  int shown = 0;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()) && shown < DifferingRowsShown;
       ++i) {
    const std::string a = i < want.size() ? want[i] : "", b = i < got.size() ? got[i] : "";
    if (a == b) continue;
    report << "line " << i + 1 << "\n  expected " << a << "\n  actual   " << b << "\n";
    ++shown;
  }
  return report.str();
}

bool Updating() {
  const char* setting = std::getenv("TEMPORIA_UPDATE_PICTURES");
  return setting != nullptr && std::string_view(setting) == "1";
}

}  // namespace

std::string ScreenPicture(const TerminalSession& session) {
  std::ostringstream characters, attributes, legend;
  std::map<std::string, char> letters;
  for (int row = 1; row <= Rows; ++row) {
    std::string marks;
    for (int column = 1; column <= Columns; ++column) {
      const std::string appearance = Appearance(session.CellAt(column, row));
      // The size is taken before the insertion, so the first appearance gets 'A' and the second
      // 'B'. An appearance already in the map keeps its letter.
      auto [entry, added] = letters.try_emplace(
          appearance, letters.size() < Letters.size() ? Letters[letters.size()] : '?');
      // One legend line per appearance, in the order met from the top left; equal screens
      // therefore give equal text.
      if (added) legend << entry->second << "  " << appearance << "\n";
      marks += entry->second;
    }
    characters << Numbered(row, session.RowText(row));
    attributes << Numbered(row, marks);
  }
  return "cursor " + std::to_string(session.CursorColumn()) + "," +
         std::to_string(session.CursorRow()) + (session.CursorVisible() ? " shown" : " hidden") +
         "\n" + characters.str() + std::string(AttributesHeading) + "\n" + attributes.str() +
         legend.str();
}

testing::AssertionResult MatchesStoredPicture(TerminalSession& session, const std::string& name) {
  const std::filesystem::path expectedPath = PicturePath(name, ""),
                              actualPath = PicturePath(name, ".actual");
  if (Updating()) {
    // There is no expected picture to wait for here, so the screen is given time to settle before
    // it is stored.
    session.WaitForQuiet(std::chrono::milliseconds(300));
    Write(expectedPath, ScreenPicture(session));
    std::filesystem::remove(actualPath);
    return testing::AssertionSuccess();
  }
  const std::string expected = Read(expectedPath);
  if (expected.empty())
    return testing::AssertionFailure()
           << "no picture " << expectedPath << "; take it with TEMPORIA_UPDATE_PICTURES=1";
  if (session.WaitUntil([&] { return ScreenPicture(session) == expected; },
                        "the picture " + name)) {
    // Clears away what an earlier failure left; removing a file that does not exist is no error.
    std::filesystem::remove(actualPath);
    return testing::AssertionSuccess();
  }
  // Rendered once after the wait, so that the saved file and the reported differences describe the
  // same screen.
  const std::string actual = ScreenPicture(session);
  Write(actualPath, actual);
  return testing::AssertionFailure()
         << "the screen is not " << expectedPath << "; it is in " << actualPath << "\n"
         << Differences(expected, actual);
}

}  // namespace temporia::e2e
