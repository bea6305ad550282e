// The program's one state: the settings read at start-up, the shown month, the sound and insert
// flags, the month record buffer and the open note file, and the console they are drawn on.
// main creates it; every operation that needs it is passed it by reference.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/short_string.h"
#include "files/config_file.h"
#include "files/month_record.h"
#include "files/note_file.h"
#include "files/printer_driver_file.h"
#include "platform/platform.h"

namespace temporia {

struct Program {
  explicit Program(Platform& machine) : platform(machine), console(machine, SoundOn) {}

  Platform& platform;

  bool SoundOn = true;
  Console console;

  std::uint8_t LastKey = ' ';
  std::uint16_t ShownMonth = 1;
  std::uint16_t ShownYear = 0;
  std::uint16_t TodayMonth = 1;
  std::uint16_t TodayDay = 1;
  std::uint16_t TodayYear = 0;
  std::int16_t FirstWeekday = 0;
  std::int16_t MonthLength = 31;

  // The generic configuration until CONFIG.TPR has been read. Its DataPath is what the screens
  // show of the data directory; its dataPathLine, whole and in its own case, finds it on the host.
  Configuration configuration = GenericConfiguration;
  std::int16_t TodayFg = 0, TodayBg = 0;

  ShortString<12> NoteFileName{DefaultNoteFileName};
  PrinterCodeTable PrinterCodes{};

  bool MicroprintMode = false;
  bool InsertMode = true;
  std::int16_t TitleColumn = 39;
  std::int16_t TitleRightColumn = 57;
  int LastClockSecond = -1;  // none drawn yet

  MonthRecord Record;
  NoteFileStore NoteFile;

  // What the user should read once the screen is given back: why the program could not go on,
  // what it put right on the way.
  std::vector<std::string> exitMessages;

  // The HELP.TPR installed with the program, shown when the current directory has none; empty
  // when there is no installed copy.
  std::string installedHelpFile;
};

}  // namespace temporia
