// An iCalendar file as anything at all, imported through libical into an empty note file: the
// file stays whole records, no line holds a code below 32, and importing the same file again
// writes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/note_file.h"
#include "fuzz/memory_machine.h"
#include "interchange/icalendar_reader.h"
#include "interchange/note_import.h"

namespace {

using namespace temporia;
namespace chrono = std::chrono;

chrono::sys_seconds TwoHoursWest(chrono::sys_seconds utc) {
  return utc - chrono::hours(2);
}

// The number of records written.
int Import(fuzz::MemoryMachine& machine, const ParsedCalendar& calendar) {
  NoteFileStore store;
  if (!store.Open(machine.files, ".\\", "NOTEFILE.TPR")) std::abort();
  NoteImport import(store);
  import.Prepare();
  const ReadOptions options{{chrono::sys_days(chrono::year(2026) / 1 / 1),
                             chrono::sys_days(chrono::year(2027) / 12 / 31)},
                            false,
                            TwoHoursWest};
  calendar.TakeEvents(options, [&](const CalendarEvent& event) { import.Take(event); });
  // An import the note file cannot take writes nothing; what the file holds is checked either way.
  static_cast<void>(import.Write());
  return import.Report().recordsWritten;
}

void CheckRecords(const std::string& file) {
  if (file.size() % MonthRecordSize != 0) std::abort();
  for (std::size_t at = 0; at < file.size(); at += MonthRecordSize) {
    MonthRecordBytes bytes;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), MonthRecordSize, bytes.begin());
    const MonthRecord record = DecodeMonthRecord(bytes);
    for (const DayCell& day : record.Days)
      for (const NoteLine& line : day.Lines)
        for (const char c : line.View())
          if (static_cast<unsigned char>(c) < 32) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Result<ParsedCalendar> calendar = ParseICalendar(text);
  if (!calendar) {
    if (calendar.Error().reason.empty()) std::abort();
    return 0;
  }
  fuzz::MemoryMachine machine(27, 0);
  machine.files.Put("NOTEFILE.TPR", "");
  Import(machine, *calendar);
  const std::string once = *machine.files.Find("NOTEFILE.TPR");
  CheckRecords(once);
  if (Import(machine, *calendar) != 0 || *machine.files.Find("NOTEFILE.TPR") != once) std::abort();
  return 0;
}
