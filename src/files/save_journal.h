// The journal of a save that writes month records over others in place. Before the first byte of
// such a record reaches the note file, the new records are on the disk in a file beside it (the
// note file's name with ".journal" added), made new for the save; it is deleted once the note
// file holds them. A save cut short by anything at all (a kill, a power cut) then leaves either a
// journal that is whole, from which the next open finishes the save, or one that is not, in which
// case the note file was not touched yet. The journal names the note file it was written for and,
// for each record, the month the record held and the month written over it, so that it is
// finished only into that file and only where each record still holds one of the two. It is read
// a record at a time: a journal of any size costs one record of memory. The note file keeps its
// own format, byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/month_record.h"
#include "platform/host_files.h"

namespace temporia {

struct JournalEntry {
  std::uint64_t recordNumber;
  std::uint16_t replacedMonth, replacedYear;  // what the record held before the save
  MonthRecordBytes bytes;                     // what the save writes there, its month first
};

std::string JournalPath(std::string_view noteFilePath);
// Where a journal that is not used is kept: ".journal-unused", then "-2" and on for the nth.
std::string UnusedJournalPath(std::string_view noteFilePath, int n);

// "TPRJRNL2", the note file's full name (its length, 32-bit, then its bytes), the count of
// records (32-bit), each record's number (32-bit), the month and year it held (16-bit each) and
// its bytes, and a checksum of all that (32-bit), little-endian.
std::vector<std::uint8_t> EncodeJournal(std::string_view noteFile,
                                        std::span<const JournalEntry> entries);

enum class JournalFound {
  Whole,     // a journal of the note file, whole, each record where it belongs
  CutShort,  // one whose own writing was cut short: the note file was not touched for it
  Unfit,     // anything else: not to be used
};

struct JournalCheck {
  JournalFound found = JournalFound::Unfit;
  std::string why;  // when Unfit, what is wrong, to follow the journal's name
  bool earlierForm = false;
  std::uint64_t records = 0;
  std::uint64_t firstRecordAt = 0;  // where the records start in the journal
};

// Reads the journal in file once through, a record at a time, for the note file of that full name
// and number of records; fits says whether the note file's record still holds one of an entry's
// two months. A journal larger than any save of the note file can leave is not read at all.
// The earlier form, "TPRJRNL1" and the records without name or months, was written only for a
// month over itself: its records are taken as replacing the month they write.
JournalCheck CheckJournal(HostFile& file, std::string_view noteFile, std::uint64_t noteFileRecords,
                          const std::function<bool(const JournalEntry&)>& fits);

// Each record of a journal CheckJournal found whole, in order.
void ReadJournalEntries(HostFile& file, const JournalCheck& check,
                        const std::function<void(const JournalEntry&)>& visit);

}  // namespace temporia
