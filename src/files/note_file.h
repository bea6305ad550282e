// NOTEFILE.TPR, the note file: a headerless run of 3538-byte month records in the order their
// months were first saved, found by the Month and Year inside them. The one store of it for the
// program and its tools: it draws nothing and reads no keys, it says what happened and the
// caller shows it. Open for writing, the file stays locked until it is closed, so that a second
// TEMPORIA or an import cannot append the same month and lose one side's notes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/month_record.h"
#include "platform/host_files.h"
#include "platform/result.h"
#include "platform/runtime_error.h"

namespace temporia {

// The note file's name in the data directory, and the file the notes tool reads unless told.
inline constexpr std::string_view DefaultNoteFileName = "NOTEFILE.TPR";

// Record numbers are signed 16-bit in the program: past this one the note file takes no more.
inline constexpr std::int16_t LastRecordNumber = 32767;

enum class NoteFileOpened {
  Existing,  // opened as it stands
  Created,   // there was none: a new empty one
  InUse,     // another TEMPORIA or tool has it open for writing
};

// A note file that could be neither opened nor created is a failed Result instead, with the DOS
// error number and the file and the system's reason; creating it was tried then.
struct NoteFileOpening {
  NoteFileOpened outcome = NoteFileOpened::Existing;
  // The file was not there to open, so creating it was tried.
  bool triedToCreate = false;
  std::string holder;  // when InUse, the program that has it, when the host can tell
  // What the open found left by a save that was cut short, and what it did about it.
  std::vector<std::string> repairs;
  // Where a journal that did not fit the note file is now, unused: moved aside, or under its own
  // name when it could not be moved. Empty when there was none.
  std::string unusedJournal;
};

// A save that found the note file's name standing for another file, or for none: the file was
// replaced or deleted since it was opened. Nothing was written to either; the records were
// saved beside it instead, in a note file of their own, when that could be done. The code is
// runtime error 101, the reason says what happened and where the records are.
struct NoteFileGone : Failure {
  std::string keptIn;  // empty when they could not be kept
};
// A save: written, or the note file gone.
using NoteFileSave = Result<Done, NoteFileGone>;

// A month looked up: the number of the first record holding it, or for a month with none the
// number of records, where it would be appended.
struct MonthLookup {
  std::int16_t recordNumber = 0;
  bool stored = false;
};

// A record as a scan finds it, with the number of the record before it that holds its month
// when there is one: a lookup never gets past that first one, so this record is never shown.
struct ScannedRecord {
  std::uint64_t number;
  const MonthRecord& record;
  bool repeatsAMonth;
  std::uint64_t firstOfMonth;  // its own number unless repeatsAMonth
};

struct NumberedRecord {
  std::uint64_t number;
  MonthRecord record;
};

struct MonthOfYear {
  std::uint16_t month;
  std::uint16_t year;
};

class NoteFileStore {
 public:
  // Opens directory + name (a backslash put between them when the directory does not end with a
  // separator) for reading and writing, or creates it; an existing note file is never emptied.
  Result<NoteFileOpening> Open(HostFiles& files, std::string_view directory, std::string_view name);
  Result<NoteFileOpening> Open(HostFiles& files, std::string_view path);
  // The file for reading only, not locked, for a tool that only lists it.
  Result<NoteFileOpening> OpenToRead(HostFiles& files, std::string_view path);

  // The month's record into buffer; for a month with none, a cleared buffer carrying month and
  // year. Nothing is written. A file that ends in part of a record ends the program with runtime
  // error 100 when a lookup gets there; a lookup that gets past record 32767 ends it with runtime
  // error 156.
  MonthLookup LocateMonthRecord(MonthRecord& buffer, std::uint16_t month, std::uint16_t year);

  // The record of each month that LocateMonthRecord would find, nothing for a month it would not,
  // all in one pass that stops where the last of them is found: several months for the time of
  // one lookup.
  std::vector<std::optional<NumberedRecord>> LocateMonthRecords(
      std::span<const MonthOfYear> months);

  // The buffer as record recordNumber (the record count appends it). The record is on the disk
  // whole when this returns, or not at all: an append the disk cannot take (runtime error 101)
  // leaves the file as it was, and a save cut short by a kill or a power cut is finished or taken
  // back by the next open.
  [[nodiscard]] NoteFileSave WriteMonthRecord(const MonthRecord& buffer, std::int16_t recordNumber);

  // Every whole record from the first, in the order of the file. What follows the last whole
  // record, the start of a record the file ends in, is left to TrailingBytes.
  void ScanRecords(const std::function<void(const ScannedRecord&)>& visit);
  // The record of that number, read where it stands, for a reader that knows where each month is.
  // A number past the last whole record ends the program with runtime error 100.
  MonthRecord ReadMonthRecord(std::uint64_t number);
  std::uint64_t RecordCount();
  std::uint64_t TrailingBytes();

  // Several records at once, each at its number: months the file holds in place, new ones at the
  // record count and on, in order. All are on the disk when this returns, each whole.
  [[nodiscard]] NoteFileSave WriteMonthRecords(std::span<const NumberedRecord> records);
  // The same for months changed in place and months the file does not hold yet, which the store
  // appends after its last record in the order given, each given its record number in number.
  [[nodiscard]] NoteFileSave WriteMonthRecords(std::span<const NumberedRecord> inPlace,
                                               std::span<NumberedRecord> appended);

  // What the saves did beside the note file that the user should know of (a file in the way of
  // the journal, moved aside), each said once; taking them empties the list.
  std::vector<std::string> TakeNotices() { return std::exchange(notices_, {}); }

  // Closing also gives up the lock.
  void Close() { file_.reset(); }
  // The name it was last opened under, as given; empty before.
  const std::string& Path() const { return path_; }

 private:
  HostFile& File();
  RuntimeError PastTheLastRecord() const;
  std::vector<std::string> FinishCutShortSaves();
  std::optional<std::string> ReplayJournal();
  std::string SetJournalAside(const std::string& why);
  std::unique_ptr<HostFile> CreateJournal();
  // The month the record holds, as its first bytes say; nothing past the end.
  std::optional<MonthOfYear> MonthHeldBy(std::uint64_t number);
  void Notice(std::string notice);
  bool IsNoNoteFile();
  std::optional<std::string> TakeOffPartRecord();
  NoteFileSave CheckStillTheFile(std::span<const NumberedRecord> records);
  Result<std::string> KeepBeside(std::span<const NumberedRecord> records);
  bool WriteJournal(std::span<const NumberedRecord> records);
  void WriteRecords(std::span<const NumberedRecord> records);
  // Reads the records from the first until visit says stop; false when the file ended first.
  // Throws runtime error 100 at a part record only when partRecordFails.
  bool ReadRecords(const std::function<bool(std::uint64_t, const std::uint8_t*)>& visit,
                   bool partRecordFails);

  HostFiles* files_ = nullptr;
  std::string path_;
  FileIdentity identity_;      // of the file opened, which the name must still stand for
  std::string fullName_;       // its full name on the host, which its journals carry
  std::string unusedJournal_;  // where a journal the open did not use is now
  std::vector<std::string> notices_, noticesGiven_;
  std::unique_ptr<HostFile> file_;
  std::vector<std::uint8_t> block_;  // what a lookup reads at a time
};

}  // namespace temporia
