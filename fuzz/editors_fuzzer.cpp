// The Notepad and the day-notes editor (with the help and the month view they open) under any
// keys at all, on the fake machine, over a February whose record holds notes, a title with a
// length byte of 200 and text past the month's end. Once the keys have taken the Notepad to its
// ESC, the note file holds one whole record: exactly the one the editors left in memory when
// they changed something, else the one read; its month and year as read, no length byte above 18
// but those it was read with, and the days past the month's end as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "calendar/calendar_math.h"
#include "editors/notepad.h"
#include "files/note_file_dialog.h"
#include "platform/keys.h"
#include "program/program.h"
#include "support/fake_platform.h"

namespace {

using namespace temporia;

constexpr std::uint16_t Month = 2, Year = 2027;
constexpr int FirstDayPastTheEnd = 29;
constexpr std::size_t LineSize = 19;

// The editors' extended keys; an input byte below their count stands for one of them.
constexpr std::uint8_t ExtendedKeys[] = {ScanF1,   ScanF2,    ScanF6,   ScanUp,     ScanDown,
                                         ScanLeft, ScanRight, ScanHome, ScanEnd,    ScanPgUp,
                                         ScanPgDn, ScanIns,   ScanDel,  ScanCtrlEnd};

std::size_t LineOffset(int day, int line) {
  return 4 + DayCellSize * static_cast<std::size_t>(day - 1) +
         LineSize * static_cast<std::size_t>(line - 1);
}

MonthRecordBytes StoredFebruary() {
  MonthRecord record;
  ClearMonthRecord(record);
  record.Month = Month;
  record.Year = Year;
  record.Line(1, 1) = "Dentist 10:30";
  record.Line(1, 2) = "bring the card";
  record.Line(15, 6) = "last line of 15";
  record.Line(28, 1) = "end of month";
  record.Line(30, 3) = "never shown";
  MonthRecordBytes bytes = EncodeMonthRecord(record);
  bytes[LineOffset(3, 1)] = 200;
  bytes[LineOffset(31, 6)] = 19;
  return bytes;
}

std::string Keys(const std::uint8_t* data, std::size_t size) {
  std::string keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] < std::size(ExtendedKeys))
      keys += {'\0', static_cast<char>(ExtendedKeys[data[i]])};
    else
      keys += static_cast<char>(data[i]);
  }
  // Enough ESCs to leave whatever the keys opened, and the Notepad after it.
  return keys + std::string(8, static_cast<char>(KeyEsc));
}

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckRecordWritten(const std::string& file, const MonthRecordBytes& stored,
                        const MonthRecord& inMemory) {
  Check(file.size() == MonthRecordSize);
  const MonthRecordBytes written = EncodeMonthRecord(inMemory);
  Check(file == std::string(written.begin(), written.end()) ||
        file == std::string(stored.begin(), stored.end()));
  Check(file.compare(0, 4, reinterpret_cast<const char*>(stored.data()), 4) == 0);
  for (int day = 1; day <= DaysPerRecord; ++day)
    for (int line = 1; line <= LinesPerDay; ++line) {
      const std::size_t at = LineOffset(day, line);
      const bool asStored =
          file.compare(at, LineSize, reinterpret_cast<const char*>(&stored[at]), LineSize) == 0;
      Check(asStored || static_cast<std::uint8_t>(file[at]) <= 18);
      Check(asStored || day < FirstDayPastTheEnd);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::FakeMachine machine;
  const MonthRecordBytes stored = StoredFebruary();
  machine.WriteFile("NOTEFILE.TPR", std::string(stored.begin(), stored.end()));
  Program program(machine.platform);
  program.installedHelpFile = TEMPORIA_SOURCE_DIR "/data/HELP.TPR";
  program.SoundOn = false;
  Console& console = program.console;
  Check(OpenNoteFile(console, program.NoteFile, machine.files, {".\\", ".\\", "NOTEFILE.TPR"},
                     program.configuration.MainFg, program.configuration.MainBg,
                     program.exitMessages));
  program.ShownMonth = Month;
  program.ShownYear = Year;
  GetMonthInfo(Month, Year, program.FirstWeekday, program.MonthLength);
  AdjustLeapFebruary(Month, Year, program.MonthLength);
  const std::int16_t number = LocateMonthRecord(console, program.NoteFile, program.Record, Month,
                                                Year, program.configuration.MainBg);
  machine.keyboard.Type(Keys(data, size));
  try {
    const int pageLastRow = DrawDayTitleList(program, 1, program.configuration.NotepadFg,
                                             program.configuration.NotepadBg);
    RunNotepad(program, pageLastRow, number, program.configuration.NotepadFg,
               program.configuration.NotepadBg);
  } catch (const testing::ScriptRanDry&) {
    return 0;  // still in a screen when the keys ran out: nothing was saved yet
  }
  CheckRecordWritten(machine.FileBytes("NOTEFILE.TPR"), stored, program.Record);
  return 0;
}
