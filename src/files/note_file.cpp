#include "files/note_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "files/save_journal.h"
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

constexpr std::string_view NoNoteFile =
    "begins with no month, as a note file does, and ends in part of a record";

// A note file of more kept records than this beside one note file is not worth another.
constexpr int MostKeptFiles = 100;

std::string Plural(std::size_t n, std::string_view thing) {
  return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

MonthRecord RecordAt(const std::uint8_t* bytes) {
  MonthRecordBytes record;
  std::memcpy(record.data(), bytes, record.size());
  return DecodeMonthRecord(record);
}

}  // namespace

Result<NoteFileOpening> NoteFileStore::Open(HostFiles& files, std::string_view directory,
                                            std::string_view name) {
  return Open(files, NoteFilePath(directory, name));
}

Result<NoteFileOpening> NoteFileStore::Open(HostFiles& files, std::string_view path) {
  NoteFileOpening opening;
  Result<std::unique_ptr<HostFile>> file = files.Open(path, FileMode::ReadWrite);
  file_.reset();  // the file it had before, whatever comes of this one
  if (!file) {
    opening.triedToCreate = true;
    opening.outcome = NoteFileOpened::Created;
    // Should another TEMPORIA create the file in the meantime, it is taken as it stands, never
    // emptied; the lock below then tells the two apart.
    file = files.Open(path, FileMode::OpenOrCreate);
  }
  if (!file) return file.Error();
  file_ = std::move(*file);
  if (const Result<> locked = file_->TryLock(); !locked) {
    opening.holder = file_->LockHolder();
    file_.reset();
    opening.outcome = NoteFileOpened::InUse;
    return opening;
  }
  files_ = &files;
  path_ = path;
  identity_ = file_->Identity();
  fullName_ = file_->FullName();
  opening.repairs = FinishCutShortSaves();
  opening.unusedJournal = std::exchange(unusedJournal_, {});
  return opening;
}

Result<NoteFileOpening> NoteFileStore::OpenToRead(HostFiles& files, std::string_view path) {
  path_ = path;
  Result<std::unique_ptr<HostFile>> file = files.Open(path, FileMode::Read);
  file_.reset();
  if (!file) return file.Error();
  file_ = std::move(*file);
  if (IsNoNoteFile()) {
    file_.reset();
    return Failure{DiskReadError, std::string(path) + ": " + std::string(NoNoteFile)};
  }
  NoteFileOpening opening;
  if (files.IdentityOf(JournalPath(path_)))
    opening.repairs.push_back(JournalPath(path_) +
                              " holds a save that is under way or was cut short; the next "
                              "TEMPORIA or import on this note file finishes it");
  return opening;
}

// The lock is held, so no save of anyone else is under way: what a save left is what one cut
// short left.
std::vector<std::string> NoteFileStore::FinishCutShortSaves() {
  std::vector<std::string> repairs;
  for (auto repair : {&NoteFileStore::ReplayJournal, &NoteFileStore::TakeOffPartRecord})
    if (std::optional<std::string> done = (this->*repair)()) repairs.push_back(std::move(*done));
  return repairs;
}

// Only a journal of this note file whose records still hold one of their two months each is
// finished; whatever else has the journal's name is not used, and kept aside for the user.
std::optional<std::string> NoteFileStore::ReplayJournal() {
  const std::string journalPath = JournalPath(path_);
  const Result<std::unique_ptr<HostFile>> opened = files_->Open(journalPath, FileMode::ReadOwn);
  if (!opened && opened.Error().code == FileNotFound) return std::nullopt;
  if (!opened) return SetJournalAside(opened.Error().reason);
  HostFile* const journal = opened->get();
  const JournalCheck check =
      CheckJournal(*journal, fullName_, RecordCount(), [&](const JournalEntry& entry) {
        const std::optional<MonthOfYear> held = MonthHeldBy(entry.recordNumber);
        return held && ((held->month == entry.replacedMonth && held->year == entry.replacedYear) ||
                        HoldsMonth(entry.bytes.data(), held->month, held->year));
      });
  if (check.found == JournalFound::Unfit) return SetJournalAside(journalPath + " " + check.why);
  std::string done = "a save that was cut short before it wrote to the note file was dropped";
  if (check.found == JournalFound::Whole) {
    HostFile& file = File();
    ReadJournalEntries(*journal, check, [&](const JournalEntry& entry) {
      file.Seek(entry.recordNumber * MonthRecordSize);
      file.Write(entry.bytes);
    });
    file.Flush();
    done = "a save that was cut short was finished: " + Plural(check.records, "record") +
           " written again from " + journalPath +
           (check.earlierForm ? ", a journal of an earlier TEMPORIA" : "");
  }
  files_->Remove(journalPath);
  return done;
}

// Under a name of its own, never over another file: the journal may be the only copy of a save.
std::string NoteFileStore::SetJournalAside(const std::string& why) {
  const std::string journalPath = JournalPath(path_);
  std::string notMoved;
  for (int n = 1; n <= MostKeptFiles; ++n) {
    const std::string aside = UnusedJournalPath(path_, n);
    const Result<> moved = files_->Rename(journalPath, aside);
    if (!moved) {
      notMoved = moved.Error().reason;
      continue;
    }
    unusedJournal_ = aside;
    return why + "; it was not used, and is kept as " + aside;
  }
  unusedJournal_ = journalPath;
  return why + "; it was not used, and cannot be moved aside: " + notMoved;
}

std::optional<MonthOfYear> NoteFileStore::MonthHeldBy(std::uint64_t number) {
  std::array<std::uint8_t, 4> start{};
  File().Seek(number * MonthRecordSize);
  if (File().Read(start) < start.size()) return std::nullopt;
  return MonthOfYear{WordAt(start.data(), 0), WordAt(start.data(), 2)};
}

// A save writes a record's month first: a file that begins otherwise and ends in part of a
// record is some other file, named where the note file goes, and its end no record to cut off.
bool NoteFileStore::IsNoNoteFile() {
  const std::optional<MonthOfYear> first = MonthHeldBy(0);
  return TrailingBytes() != 0 && first && (first->month < 1 || first->month > 12);
}

std::optional<std::string> NoteFileStore::TakeOffPartRecord() {
  HostFile& file = File();
  const std::uint64_t part = TrailingBytes();
  if (part == 0) return std::nullopt;
  if (IsNoNoteFile())
    throw RuntimeError(DiskReadError,
                       path_ + ": " + std::string(NoNoteFile) + "; it is left as it is");
  if (!file.Truncate(file.Size() - part))
    throw RuntimeError(DiskWriteError, path_ + ": the part record at its end cannot be cut off");
  file.Flush();
  return "the note file ended in " + std::to_string(part) +
         " bytes of a record whose save was cut short; they were taken off";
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
    if (partRecordFails && read % MonthRecordSize != 0)
      throw RuntimeError(DiskReadError, path_ + ": ends in part of a record, after record " +
                                            std::to_string(number - 1));
  } while (read == block_.size());
  return false;
}

MonthLookup NoteFileStore::LocateMonthRecord(MonthRecord& buffer, std::uint16_t month,
                                             std::uint16_t year) {
  std::uint64_t count = 0;
  const bool found = ReadRecords(
      [&](std::uint64_t number, const std::uint8_t* bytes) {
        if (number > static_cast<std::uint64_t>(LastRecordNumber)) throw PastTheLastRecord();
        count = number + 1;
        if (!HoldsMonth(bytes, month, year)) return false;
        buffer = RecordAt(bytes);
        return true;
      },
      true);
  if (found) return {static_cast<std::int16_t>(count - 1), true};
  if (count > static_cast<std::uint64_t>(LastRecordNumber)) throw PastTheLastRecord();
  ClearMonthRecord(buffer);
  buffer.Month = month;
  buffer.Year = year;
  return {static_cast<std::int16_t>(count), false};
}

std::vector<std::optional<NumberedRecord>> NoteFileStore::LocateMonthRecords(
    std::span<const MonthOfYear> months) {
  std::vector<std::optional<NumberedRecord>> found(months.size());
  std::size_t missing = months.size();
  if (missing == 0) return found;
  ReadRecords(
      [&](std::uint64_t number, const std::uint8_t* bytes) {
        if (number > static_cast<std::uint64_t>(LastRecordNumber)) return true;
        for (std::size_t i = 0; i < months.size(); ++i) {
          if (found[i] || !HoldsMonth(bytes, months[i].month, months[i].year)) continue;
          found[i] = NumberedRecord{number, RecordAt(bytes)};
          --missing;
        }
        return missing == 0;
      },
      true);
  return found;
}

NoteFileSave NoteFileStore::WriteMonthRecord(const MonthRecord& buffer, std::int16_t recordNumber) {
  // Record numbers are 16-bit: past record 32767 the note file can take no more.
  if (recordNumber < 0)
    throw RuntimeError(DiskWriteError, path_ + ": has no room for another record past 32767");
  const NumberedRecord record{static_cast<std::uint64_t>(recordNumber), buffer};
  return WriteMonthRecords({&record, 1});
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

MonthRecord NoteFileStore::ReadMonthRecord(std::uint64_t number) {
  HostFile& file = File();
  MonthRecordBytes bytes;
  file.Seek(number * MonthRecordSize);
  if (file.Read(bytes) != bytes.size())
    throw RuntimeError(DiskReadError, path_ + ": ends before record " + std::to_string(number));
  return DecodeMonthRecord(bytes);
}

std::uint64_t NoteFileStore::RecordCount() {
  return File().Size() / MonthRecordSize;
}

std::uint64_t NoteFileStore::TrailingBytes() {
  return File().Size() % MonthRecordSize;
}

NoteFileSave NoteFileStore::WriteMonthRecords(std::span<const NumberedRecord> records) {
  if (NoteFileSave still = CheckStillTheFile(records); !still) return still;
  const std::uint64_t count = RecordCount();
  const bool inPlace = std::any_of(records.begin(), records.end(),
                                   [&](const NumberedRecord& r) { return r.number < count; });
  const bool journaled = inPlace && WriteJournal(records);
  WriteRecords(records);
  if (journaled) files_->Remove(JournalPath(path_));
  return Done{};
}

// Only the records written over others need the journal: an append cut short leaves a part
// record after the whole ones, which the next open takes off. A journal that cannot be made (a
// directory the user may not write in, no room on the disk for it) does not stop the save: the
// month goes over the old one in one positioned write, only without that protection.
bool NoteFileStore::WriteJournal(std::span<const NumberedRecord> records) {
  const std::uint64_t count = RecordCount();
  std::vector<JournalEntry> entries;
  entries.reserve(records.size());
  for (const NumberedRecord& record : records) {
    if (record.number >= count) continue;
    const MonthOfYear held = MonthHeldBy(record.number).value_or(MonthOfYear{});
    entries.push_back({record.number, held.month, held.year, EncodeMonthRecord(record.record)});
  }
  const std::unique_ptr<HostFile> journal = CreateJournal();
  if (!journal) return false;
  try {
    journal->Write(EncodeJournal(fullName_, entries));
    journal->Flush();
    return true;
  } catch (const RuntimeError&) {
    files_->Remove(JournalPath(path_));
    return false;
  }
}

// The journal is made new; while the note file is open and locked no journal of ours is there,
// so whatever has its name (a file, a link) was put there meanwhile: it is moved aside, never
// opened.
std::unique_ptr<HostFile> NoteFileStore::CreateJournal() {
  const std::string journalPath = JournalPath(path_);
  Result<std::unique_ptr<HostFile>> journal = files_->Open(journalPath, FileMode::CreateNew);
  if (!journal && journal.Error().code == FileExists) {
    Notice(SetJournalAside(journalPath + " was put there while the note file was open"));
    unusedJournal_.clear();
    journal = files_->Open(journalPath, FileMode::CreateNew);
  }
  if (!journal) return nullptr;
  return std::move(*journal);
}

void NoteFileStore::Notice(std::string notice) {
  if (std::find(noticesGiven_.begin(), noticesGiven_.end(), notice) != noticesGiven_.end()) return;
  noticesGiven_.push_back(notice);
  notices_.push_back(std::move(notice));
}

void NoteFileStore::WriteRecords(std::span<const NumberedRecord> records) {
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
    // The caller hears of the failure that came first.
    if (file.Size() > sizeBefore) file.Truncate(sizeBefore);
    throw;
  }
}

// The lock and the open file belong to the file that was opened; a name that now stands for
// another would take the save into a file no one will read again.
NoteFileSave NoteFileStore::CheckStillTheFile(std::span<const NumberedRecord> records) {
  File();
  if (files_ == nullptr) throw RuntimeError(FileNotOpen);
  const std::optional<FileIdentity> now = files_->IdentityOf(path_);
  if (now == identity_) return Done{};
  NoteFileGone gone;
  gone.code = DiskWriteError;
  const Result<std::string> kept = KeepBeside(records);
  if (kept) gone.keptIn = *kept;
  gone.reason = path_ + (now ? " was replaced by another file" : " was deleted") +
                " after it was opened; nothing was written to it. ";
  gone.reason += kept ? "The notes are kept in " + gone.keptIn + ", a note file of their own"
                      : "The notes could not be kept beside it either: " + kept.Error().reason;
  return gone;
}

// A name that nothing else has: the user's files beside the note file are never overwritten.
Result<std::string> NoteFileStore::KeepBeside(std::span<const NumberedRecord> records) {
  std::vector<std::uint8_t> bytes;
  for (const NumberedRecord& record : records) {
    const MonthRecordBytes encoded = EncodeMonthRecord(record.record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  Failure taken;
  for (int n = 1; n <= MostKeptFiles; ++n) {
    const std::string kept = path_ + ".kept" + (n == 1 ? "" : "-" + std::to_string(n));
    Result<std::unique_ptr<HostFile>> file = files_->Open(kept, FileMode::CreateNew);
    if (!file && file.Error().code == FileExists) {
      taken = file.Error();
      continue;
    }
    if (!file) return file.Error();
    try {
      (*file)->Write(bytes);
      (*file)->Flush();
    } catch (const RuntimeError& failed) {
      return Failure{failed.code, failed.reason};
    }
    return kept;
  }
  return taken;
}

RuntimeError NoteFileStore::PastTheLastRecord() const {
  return RuntimeError(SeekError, path_ + ": holds more than the 32768 records TEMPORIA can count");
}

HostFile& NoteFileStore::File() {
  if (!file_) throw RuntimeError(FileNotOpen);
  return *file_;
}

NoteFileSave NoteFileStore::WriteMonthRecords(std::span<const NumberedRecord> inPlace,
                                              std::span<NumberedRecord> appended) {
  std::uint64_t next = RecordCount();
  for (NumberedRecord& month : appended) month.number = next++;
  std::vector<NumberedRecord> records(inPlace.begin(), inPlace.end());
  records.insert(records.end(), appended.begin(), appended.end());
  return WriteMonthRecords(records);
}

}  // namespace temporia
