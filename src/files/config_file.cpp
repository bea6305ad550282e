#include "files/config_file.h"

#include <array>
#include <string>

#include "files/setup_file_dialog.h"

namespace temporia {

namespace {

constexpr std::size_t TypedPathWidth = 30;

constexpr std::array<std::string_view, 14> GenericConfiguration = {
    "15", "12", "15", "10",        "15", "9",   "0",
    "15", "0",  "15", "Condensed", ".",  "ON ", "IBMGRAPH.DRV",
};

bool IsQuit(std::string_view typed) {
  return !typed.empty() && (typed.front() == 'Q' || typed.front() == 'q');
}

}  // namespace

std::optional<TextFile> OpenConfigFile(Console& console, HostFiles& files, std::string_view name) {
  std::string tried(name);
  for (;;) {
    if (std::optional<TextFile> setupText = OpenTextFile(files, tried)) return setupText;
    std::string typed =
        AskForMissingFile(console, tried, "a generic configuration file", TypedPathWidth);
    if (!typed.empty() && typed.back() == '\\') typed.pop_back();
    if (IsQuit(typed)) return std::nullopt;
    if (typed.empty()) return WriteGenericFile(files, tried, GenericConfiguration);
    tried = typed + '\\' + std::string(name);
  }
}

std::string GenericConfigFile() {
  return GenericFileContents(GenericConfiguration);
}

Configuration ReadConfiguration(TextFile& setupText) {
  Configuration c;
  for (std::int16_t* colour : {&c.PanelFg, &c.PanelBg, &c.NotepadFg, &c.NotepadBg, &c.DayNotesFg,
                               &c.DayNotesBg, &c.MainFg, &c.MainBg, &c.HelpFg, &c.HelpBg})
    *colour = setupText.ReadNumber();
  c.PrinterFont = setupText.ReadText(c.PrinterFont.Chars.size());
  c.DataPath = setupText.ReadText(c.DataPath.Chars.size());
  c.SoundWord = setupText.ReadText(c.SoundWord.Chars.size());
  c.DriverFileName = setupText.ReadText(c.DriverFileName.Chars.size());
  return c;
}

}  // namespace temporia
