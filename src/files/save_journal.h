// The journal of a save that writes month records over others in place. Before the first byte of
// such a record reaches the note file, the new records are on the disk in a small file beside it
// (the note file's name with ".journal" added); it is deleted once the note file holds them. A
// save cut short by anything at all (a kill, a power cut) then leaves either a journal that is
// whole, from which the next open finishes the save, or one that is not, in which case the note
// file was not touched yet. The note file keeps its own format, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/month_record.h"

namespace temporia {

struct JournalEntry {
  std::uint64_t recordNumber;
  MonthRecordBytes bytes;
};

std::string JournalPath(std::string_view noteFilePath);

// "TPRJRNL1", the count of records (32-bit), each record's number (32-bit) and bytes, and a
// checksum of all that (32-bit), little-endian.
std::vector<std::uint8_t> EncodeJournal(std::span<const JournalEntry> entries);
// Nothing for a journal that is not whole: one whose writing was cut short.
std::optional<std::vector<JournalEntry>> DecodeJournal(std::span<const std::uint8_t> bytes);

}  // namespace temporia
