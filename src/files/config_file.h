// CONFIG.TPR, the user's settings: fourteen text lines, ten colour numbers, then the printer
// font, the note file's directory, the sound word and the printer driver file's name. Read once
// at start-up; the program writes it only as the generic file, when the user asks for one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/short_string.h"
#include "files/printer_driver_file.h"
#include "files/text_file.h"
#include "platform/host_files.h"

namespace temporia {

struct Configuration {
  std::int16_t PanelFg = 0, PanelBg = 0;
  std::int16_t NotepadFg = 0, NotepadBg = 0;
  std::int16_t DayNotesFg = 0, DayNotesBg = 0;
  std::int16_t MainFg = 0, MainBg = 0;
  std::int16_t HelpFg = 0, HelpBg = 0;
  ShortString<10> PrinterFont;
  ShortString<30> DataPath;
  std::string dataPathLine;  // the line whole, which the host's directory may need
  ShortString<3> SoundWord;
  ShortString<12> DriverFileName;
};

// The settings of the generic CONFIG.TPR, the one the program writes when asked to; the program
// holds them until the user's file has been read.
inline const Configuration GenericConfiguration{
    .PanelFg = 15,
    .PanelBg = 12,
    .NotepadFg = 15,
    .NotepadBg = 10,
    .DayNotesFg = 15,
    .DayNotesBg = 9,
    .MainFg = 0,
    .MainBg = 15,
    .HelpFg = 0,
    .HelpBg = 15,
    .PrinterFont = ShortString<10>("Condensed"),
    .DataPath = ShortString<30>("."),
    .dataPathLine = ".",
    .SoundWord = ShortString<3>("ON "),
    .DriverFileName = ShortString<12>(GenericDriverFileName),
};

// The file as SetupText at its first line. When it cannot be opened, the missing-file dialog
// asks for a directory to look in, writes the generic file on RETURN, or gives up on an answer
// that starts with Q: then nothing is returned.
std::optional<TextFile> OpenConfigFile(Console& console, HostFiles& files, std::string_view name);

// The bytes the dialog writes on RETURN.
std::string GenericConfigFile();

// The fourteen lines in their order. A line that is not a number where a colour belongs ends the
// program with runtime error 106; lines past the end of the file read as 0 or empty.
Configuration ReadConfiguration(TextFile& setupText);

}  // namespace temporia
