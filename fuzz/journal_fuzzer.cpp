// A journal beside the note file as anything at all. The open takes it away from the journal's
// name whatever it is (finished, dropped or kept aside), never changes the note file's length,
// writes a record only over one of the same month, and changes nothing when it kept the journal
// aside unused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/note_file.h"
#include "files/save_journal.h"
#include "fuzz/memory_machine.h"

namespace {

using namespace temporia;

std::string Month(std::uint16_t month, std::uint16_t year) {
  MonthRecord record;
  ClearMonthRecord(record);
  record.Month = month;
  record.Year = year;
  const MonthRecordBytes bytes = EncodeMonthRecord(record);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryMachine machine(27, 8);
  const std::string notes = Month(1, 1991) + Month(2, 1991);
  machine.files.Put("NOTEFILE.TPR", notes);
  machine.files.Put("NOTEFILE.TPR.journal", {reinterpret_cast<const char*>(data), size});
  NoteFileStore store;
  const Result<NoteFileOpening> opened = store.Open(machine.files, ".\\", "NOTEFILE.TPR");
  if (!opened || opened->outcome != NoteFileOpened::Existing) std::abort();
  const NoteFileOpening& opening = *opened;
  if (machine.files.Find("NOTEFILE.TPR.journal") != nullptr) std::abort();
  const std::string& found = *machine.files.Find("NOTEFILE.TPR");
  if (found.size() != notes.size()) std::abort();
  if (!opening.unusedJournal.empty() && found != notes) std::abort();
  for (std::size_t at = 0; at < notes.size(); at += MonthRecordSize)
    if (found.compare(at, 4, notes, at, 4) != 0) std::abort();
  return 0;
}
