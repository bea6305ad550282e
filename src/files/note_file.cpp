#include "files/note_file.h"

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "console/primitives.h"
#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

// A record past the last one a 16-bit record number reaches cannot be sought.
constexpr std::uint64_t LastRecordNumber = std::numeric_limits<std::int16_t>::max();
constexpr int NoteFileSlot = 5;
// A lookup reads this many records at a time: a file of thousands of months is then read at the
// speed of the disk, not of one system call per month.
constexpr std::size_t RecordsPerRead = 64;

using WindowLines = std::array<std::string, 3>;

bool EndsWithSeparator(std::string_view directory) {
  return !directory.empty() && (directory.back() == '\\' || directory.back() == '/');
}

std::string NoteFilePath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!EndsWithSeparator(directory)) path += '\\';
  return path += name;
}

WindowLines CannotOpenOrCreate(std::string_view directory) {
  const std::string shown(directory);
  return {"Couldn't find the notefile in " + shown, "Unable to create " + shown + "NOTEFILE.TPR",
          "Check directory specification in TEMPSET.EXE"};
}

WindowLines InUse(std::string_view directory) {
  return {"The notefile in " + std::string(directory), "is in use by another TEMPORIA.",
          "Leave that one first, then start this one again."};
}

// Wide and tall enough for the longest line (a 30-character directory) and all three line ends,
// so nothing wraps or scrolls out of sight.
void ShowNoteFileWindow(Console& console, const WindowLines& lines) {
  OpenPopup(console, NoteFileSlot, 10, 10, 74, 15, 15, 11);
  console.Write('\a');
  for (const std::string& line : lines) console.WriteLine(line);
  console.ReadKey();
  ClosePopup(console, NoteFileSlot);
}

// Whether the record that starts at bytes is that of month and year (little-endian, as stored).
bool HoldsMonth(const std::uint8_t* bytes, std::uint16_t month, std::uint16_t year) {
  const auto word = [&](int at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  };
  return word(0) == month && word(2) == year;
}

MonthRecordBytes RecordAt(const std::uint8_t* bytes) {
  MonthRecordBytes record;
  std::memcpy(record.data(), bytes, record.size());
  return record;
}

}  // namespace

bool NoteFileStore::OpenNoteFile(Console& console, HostFiles& files, std::string_view directory,
                                 std::string_view name, int mainFg, int mainBg) {
  const std::string path = NoteFilePath(directory, name);
  int error = 0;
  file_ = files.Open(path, FileMode::ReadWrite, error);
  if (!file_) {
    ShowStatus(console, "New File ...", mainFg, mainBg);
    // Should another TEMPORIA create the file in the meantime, it is taken as it stands, never
    // emptied; the lock below then tells the two apart.
    file_ = files.Open(path, FileMode::OpenOrCreate, error);
  }
  if (!file_) {
    ShowNoteFileWindow(console, CannotOpenOrCreate(directory));
    return false;
  }
  if (!file_->TryLock()) {
    file_.reset();
    ShowNoteFileWindow(console, InUse(directory));
    return false;
  }
  return true;
}

std::int16_t NoteFileStore::LocateMonthRecord(MonthRecord& buffer, std::uint16_t month,
                                              std::uint16_t year, Console& console,
                                              int statusBackground) {
  HostFile& file = File();
  file.Seek(0);
  block_.resize(RecordsPerRead * MonthRecordSize);
  std::uint64_t number = 0;
  std::size_t read = 0;
  do {
    read = file.Read(block_);
    for (std::size_t at = 0; at + MonthRecordSize <= read; at += MonthRecordSize, ++number) {
      if (number > LastRecordNumber) throw RuntimeError(SeekError);
      if (HoldsMonth(&block_[at], month, year)) {
        buffer = DecodeMonthRecord(RecordAt(&block_[at]));
        return static_cast<std::int16_t>(number);
      }
    }
    if (read % MonthRecordSize != 0) throw RuntimeError(DiskReadError);
  } while (read == block_.size());
  if (number > LastRecordNumber) throw RuntimeError(SeekError);
  ClearMonthRecord(buffer);
  buffer.Month = month;
  buffer.Year = year;
  ClearStatus(console, statusBackground);
  return static_cast<std::int16_t>(number);
}

void NoteFileStore::WriteMonthRecord(const MonthRecord& buffer, std::int16_t recordNumber,
                                     Console& console, int mainFg, int mainBg) {
  HostFile& file = File();
  // Record numbers are 16-bit: past record 32767 the note file can take no more.
  if (recordNumber < 0) throw RuntimeError(DiskWriteError);
  const std::uint64_t sizeBefore = file.Size();
  const std::uint64_t offset = static_cast<std::uint64_t>(recordNumber) * MonthRecordSize;
  file.Seek(offset);
  ShowStatus(console, "Writing NoteFile ... ", mainFg, mainBg);
  const MonthRecordBytes bytes = EncodeMonthRecord(buffer);
  try {
    file.Write(bytes);
    file.Flush();
  } catch (const RuntimeError&) {
    // The part of a new record that a full disk took is cut off again: the file stays a whole
    // number of records, and later lookups still read it to its end.
    if (offset + MonthRecordSize > sizeBefore) file.Truncate(sizeBefore);
    throw;
  }
}

HostFile& NoteFileStore::File() {
  if (!file_) throw RuntimeError(FileNotOpen);
  return *file_;
}

}  // namespace temporia
