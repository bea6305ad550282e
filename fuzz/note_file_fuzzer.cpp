// NOTEFILE.TPR as anything at all. Opening it takes off a part record at its end, the trace of a
// save cut short, unless the file begins with no month, which makes it some other file, refused
// whole with runtime error 100; a lookup then gives what reading the records one by one from the
// start gives (the first record of the month, else the count of records), and writing the record
// back changes that record's bytes only, or appends it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "files/note_file.h"
#include "fuzz/memory_machine.h"
#include "platform/runtime_error.h"

namespace {

using namespace temporia;

std::uint16_t Word(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// The record number, or nothing for a lookup that must fail with runtime error 100.
std::optional<std::size_t> RecordByRecord(const std::string& file, std::uint16_t month,
                                          std::uint16_t year) {
  std::size_t number = 0;
  for (; number * MonthRecordSize < file.size(); ++number) {
    const std::size_t at = number * MonthRecordSize;
    if (file.size() - at < MonthRecordSize) return std::nullopt;
    if (Word(file, at) == month && Word(file, at + 2) == year) return number;
  }
  return number;
}

// A save writes a record's month first, so only a file that begins with one has a cut save at its
// end.
bool IsNoNoteFile(const std::string& file) {
  return file.size() % MonthRecordSize != 0 && file.size() >= 4 &&
         (Word(file, 0) < 1 || Word(file, 0) > 12);
}

void LookUpAndWriteBack(std::uint16_t month, std::uint16_t year, const std::string& stored) {
  fuzz::MemoryMachine machine(27, 8);
  machine.files.Put("NOTEFILE.TPR", stored);
  NoteFileStore store;
  if (IsNoNoteFile(stored)) {
    try {
      static_cast<void>(store.Open(machine.files, ".\\", "NOTEFILE.TPR"));
    } catch (const RuntimeError& error) {
      if (error.code != 100 || *machine.files.Find("NOTEFILE.TPR") != stored) std::abort();
      return;
    }
    std::abort();
  }
  const Result<NoteFileOpening> opened = store.Open(machine.files, ".\\", "NOTEFILE.TPR");
  if (!opened || opened->outcome != NoteFileOpened::Existing) std::abort();
  const std::string contents = stored.substr(0, stored.size() - stored.size() % MonthRecordSize);
  if (*machine.files.Find("NOTEFILE.TPR") != contents) std::abort();
  MonthRecord record;
  const std::optional<std::size_t> expected = RecordByRecord(contents, month, year);
  std::int16_t number = 0;
  try {
    number = store.LocateMonthRecord(record, month, year).recordNumber;
  } catch (const RuntimeError& error) {
    if (error.code != 100 || expected) std::abort();
    return;
  }
  if (!expected || static_cast<std::size_t>(number) != *expected) std::abort();
  if (record.Month != month || record.Year != year) std::abort();

  record.Line(1, 1) = "written back";
  if (!store.WriteMonthRecord(record, number)) std::abort();
  const std::size_t at = *expected * MonthRecordSize;
  const MonthRecordBytes bytes = EncodeMonthRecord(record);
  std::string expectedFile = contents;
  expectedFile.resize(std::max(contents.size(), at + MonthRecordSize));
  expectedFile.replace(at, MonthRecordSize, reinterpret_cast<const char*>(bytes.data()),
                       MonthRecordSize);
  if (*machine.files.Find("NOTEFILE.TPR") != expectedFile) std::abort();
}

}  // namespace

// The first four bytes name the month sought; the rest is the file. The month of the file's first
// record is sought too, so that found records are written back as well as new ones appended.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string contents = input.substr(4);
  LookUpAndWriteBack(Word(input, 0), Word(input, 2), contents);
  if (contents.size() >= 4) LookUpAndWriteBack(Word(contents, 0), Word(contents, 2), contents);
  return 0;
}
