#include "files/note_file.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

// A lookup reads this many records at a time: a file of thousands of months is then read at the
// speed of the disk, not of one system call per month.
constexpr std::size_t RecordsPerRead = 64;

bool EndsWithSeparator(std::string_view directory) {
  return !directory.empty() && (directory.back() == '\\' || directory.back() == '/');
}

std::string NoteFilePath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!EndsWithSeparator(directory)) path += '\\';
  return path += name;
}

std::uint16_t WordAt(const std::uint8_t* bytes, int at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Whether the record that starts at bytes is that of month and year (little-endian, as stored).
bool HoldsMonth(const std::uint8_t* bytes, std::uint16_t month, std::uint16_t year) {
  return WordAt(bytes, 0) == month && WordAt(bytes, 2) == year;
}

MonthRecord RecordAt(const std::uint8_t* bytes) {
  MonthRecordBytes record;
  std::memcpy(record.data(), bytes, record.size());
  return DecodeMonthRecord(record);
}

}  // namespace

NoteFileOpening NoteFileStore::Open(HostFiles& files, std::string_view directory,
                                    std::string_view name) {
  return Open(files, NoteFilePath(directory, name));
}

NoteFileOpening NoteFileStore::Open(HostFiles& files, std::string_view path) {
  NoteFileOpening opening{NoteFileOpened::Existing, false, std::string(path)};
  int& error = opening.error;
  file_ = files.Open(opening.path, FileMode::ReadWrite, error);
  if (!file_) {
    opening.triedToCreate = true;
    opening.outcome = NoteFileOpened::Created;
    // Should another TEMPORIA create the file in the meantime, it is taken as it stands, never
    // emptied; the lock below then tells the two apart.
    file_ = files.Open(opening.path, FileMode::OpenOrCreate, error);
  }
  if (!file_) {
    opening.outcome = NoteFileOpened::Unusable;
  } else if (!file_->TryLock()) {
    opening.error = 0;
    file_.reset();
    opening.outcome = NoteFileOpened::InUse;
  }
  return opening;
}

NoteFileOpening NoteFileStore::OpenToRead(HostFiles& files, std::string_view path) {
  NoteFileOpening opening{NoteFileOpened::Existing, false, std::string(path)};
  file_ = files.Open(path, FileMode::Read, opening.error);
  if (!file_) opening.outcome = NoteFileOpened::Unusable;
  return opening;
}

bool NoteFileStore::ReadRecords(
    const std::function<bool(std::uint64_t, const std::uint8_t*)>& visit, bool partRecordFails) {
  HostFile& file = File();
  file.Seek(0);
  block_.resize(RecordsPerRead * MonthRecordSize);
  std::uint64_t number = 0;
  std::size_t read = 0;
  do {
    read = file.Read(block_);
    for (std::size_t at = 0; at + MonthRecordSize <= read; at += MonthRecordSize, ++number)
      if (visit(number, &block_[at])) return true;
    if (partRecordFails && read % MonthRecordSize != 0) throw RuntimeError(DiskReadError);
  } while (read == block_.size());
  return false;
}

MonthLookup NoteFileStore::LocateMonthRecord(MonthRecord& buffer, std::uint16_t month,
                                             std::uint16_t year) {
  std::uint64_t count = 0;
  const bool found = ReadRecords(
      [&](std::uint64_t number, const std::uint8_t* bytes) {
        if (number > static_cast<std::uint64_t>(LastRecordNumber)) throw RuntimeError(SeekError);
        count = number + 1;
        if (!HoldsMonth(bytes, month, year)) return false;
        buffer = RecordAt(bytes);
        return true;
      },
      true);
  if (found) return {static_cast<std::int16_t>(count - 1), true};
  if (count > static_cast<std::uint64_t>(LastRecordNumber)) throw RuntimeError(SeekError);
  ClearMonthRecord(buffer);
  buffer.Month = month;
  buffer.Year = year;
  return {static_cast<std::int16_t>(count), false};
}

void NoteFileStore::WriteMonthRecord(const MonthRecord& buffer, std::int16_t recordNumber) {
  // Record numbers are 16-bit: past record 32767 the note file can take no more.
  if (recordNumber < 0) throw RuntimeError(DiskWriteError);
  const NumberedRecord record{static_cast<std::uint64_t>(recordNumber), buffer};
  WriteMonthRecords({&record, 1});
}

void NoteFileStore::ScanRecords(const std::function<void(const ScannedRecord&)>& visit) {
  std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint64_t> firstOf;
  ReadRecords(
      [&](std::uint64_t number, const std::uint8_t* bytes) {
        const auto [first, isFirst] =
            firstOf.try_emplace({WordAt(bytes, 0), WordAt(bytes, 2)}, number);
        visit({number, RecordAt(bytes), !isFirst, first->second});
        return false;
      },
      false);
}

std::uint64_t NoteFileStore::RecordCount() {
  return File().Size() / MonthRecordSize;
}

std::uint64_t NoteFileStore::TrailingBytes() {
  return File().Size() % MonthRecordSize;
}

void NoteFileStore::WriteMonthRecords(std::span<const NumberedRecord> records) {
  HostFile& file = File();
  const std::uint64_t sizeBefore = file.Size();
  try {
    for (const NumberedRecord& record : records) {
      file.Seek(record.number * MonthRecordSize);
      file.Write(EncodeMonthRecord(record.record));
    }
    file.Flush();
  } catch (const RuntimeError&) {
    // The part of a new record that a full disk took is cut off again: the file stays a whole
    // number of records, and later lookups still read it to its end.
    if (file.Size() > sizeBefore) file.Truncate(sizeBefore);
    throw;
  }
}

HostFile& NoteFileStore::File() {
  if (!file_) throw RuntimeError(FileNotOpen);
  return *file_;
}

}  // namespace temporia
