#include "files/config_file.h"

#include <algorithm>
#include <array>
#include <string>

#include "files/setup_file_dialog.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

constexpr std::size_t TypedPathWidth = 30;
// The data directory is taken whole, however long; a line longer than this is longer than any
// path a system takes, and the host refuses the note file's path made of it as it stands, so
// what is read of it is never opened as another, shorter path.
constexpr std::size_t LongestDataPath = 65536;

// The fourteen lines of a configuration, in the order ReadConfiguration reads them.
std::array<std::string, 14> ConfigurationLines(const Configuration& c) {
  // Writes DataPath, not dataPathLine: a directory over 30 characters would come out cut, which
  // GenericConfiguration's "." is not.
  return {std::to_string(c.PanelFg),   std::to_string(c.PanelBg),    std::to_string(c.NotepadFg),
          std::to_string(c.NotepadBg), std::to_string(c.DayNotesFg), std::to_string(c.DayNotesBg),
          std::to_string(c.MainFg),    std::to_string(c.MainBg),     std::to_string(c.HelpFg),
          std::to_string(c.HelpBg),    c.PrinterFont.Str(),          c.DataPath.Str(),
          c.SoundWord.Str(),           c.DriverFileName.Str()};
}

// Views of the lines, which outlive them.
std::array<std::string_view, 14> LineViews(const std::array<std::string, 14>& lines) {
  std::array<std::string_view, 14> views;
  std::copy(lines.begin(), lines.end(), views.begin());
  return views;
}

TextFile WriteGenericConfiguration(HostFiles& files, std::string_view dosPath) {
  // Needs a name of its own: the views point into these strings until the file is written.
  const std::array<std::string, 14> lines = ConfigurationLines(GenericConfiguration);
  return WriteGenericFile(files, dosPath, LineViews(lines));
}

bool IsQuit(std::string_view typed) {
  return !typed.empty() && (typed.front() == 'Q' || typed.front() == 'q');
}

}  // namespace

std::optional<TextFile> OpenConfigFile(Console& console, HostFiles& files, std::string_view name) {
  std::string tried(name);
  for (;;) {
    if (std::optional<TextFile> setupText = OpenTextFile(files, tried)) return setupText;
    std::string typed =
        AskForMissingFile(console, tried, "a generic configuration file", TypedPathWidth, true);
    // "C:\CFG\" and "C:\CFG" must both give "C:\CFG\CONFIG.TPR", with a single separator, for the
    // name CONFIG.TPR.
    if (!typed.empty() && typed.back() == '\\') typed.pop_back();
    if (IsQuit(typed)) return std::nullopt;
    // The generic file goes to the path that failed last, so after a typed directory it lands
    // there, not at the original name.
    if (typed.empty()) return WriteGenericConfiguration(files, tried);
    // Built from name, not from tried, so a second answer replaces the first directory instead of
    // extending it.
    tried = typed + '\\' + std::string(name);
  }
}

std::string GenericConfigFile() {
  const std::array<std::string, 14> lines = ConfigurationLines(GenericConfiguration);
  return GenericFileContents(LineViews(lines));
}

Configuration ReadConfiguration(TextFile& setupText) {
  Configuration c;
  int n = 0;
  for (std::int16_t* colour : {&c.PanelFg, &c.PanelBg, &c.NotepadFg, &c.NotepadBg, &c.DayNotesFg,
                               &c.DayNotesBg, &c.MainFg, &c.MainBg, &c.HelpFg, &c.HelpBg}) {
    try {
      ++n;
      *colour = setupText.ReadNumber();
    } catch (const RuntimeError& error) {
      // A file with one line ended by CR alone is read with CR as its line end throughout, so the
      // colour that is not a number may stand on another line than the editor shows it on.
      throw RuntimeError(error.code, "CONFIG.TPR: colour " + std::to_string(n) +
                                         " of 10 is not a number (its lines end with " +
                                         setupText.LineEndName() + ")");
    }
  }
  c.PrinterFont = setupText.ReadText(c.PrinterFont.chars.size());
  c.dataPathLine = setupText.ReadText(LongestDataPath);
  c.DataPath = c.dataPathLine.substr(0, c.DataPath.chars.size());
  c.SoundWord = setupText.ReadText(c.SoundWord.chars.size());
  c.DriverFileName = setupText.ReadText(c.DriverFileName.chars.size());
  return c;
}

}  // namespace temporia
