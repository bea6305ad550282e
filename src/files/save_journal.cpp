/*
 * Packs month records into one run of bytes and unpacks it again, all in memory; reading and
 * writing the journal file is left to the caller. Decoding accepts a journal only when its mark,
 * its exact length and its checksum agree, so both directions must keep the same layout.
 */
#include "files/save_journal.h"

#include <algorithm>
#include <cstring>

namespace temporia {

namespace {

constexpr std::string_view Magic = "TPRJRNL1";
constexpr std::size_t WordSize = 4;
// With records of 3538 bytes an entry takes 3542.
constexpr std::size_t EntrySize = WordSize + MonthRecordSize;

void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  // Low byte first whatever the machine: 0x01020304 is stored as 04 03 02 01.
  for (std::size_t i = 0; i < WordSize; ++i)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Does no range check: the caller must know that four bytes follow at.
std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < WordSize; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
  return value;
}

// FNV-1a: enough to tell a journal written whole from one cut short or left half on the disk.
std::uint32_t Checksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = 2166136261u;
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
  return hash;
}

}  // namespace

std::string JournalPath(std::string_view noteFilePath) {
  return std::string(noteFilePath) + ".journal";
}

std::vector<std::uint8_t> EncodeJournal(std::span<const JournalEntry> entries) {
  std::vector<std::uint8_t> bytes(Magic.begin(), Magic.end());
  PutWord(bytes, static_cast<std::uint32_t>(entries.size()));
  for (const JournalEntry& entry : entries) {
    PutWord(bytes, static_cast<std::uint32_t>(entry.recordNumber));
    bytes.insert(bytes.end(), entry.bytes.begin(), entry.bytes.end());
  }
  // The checksum is worked out before its word is appended, so it covers everything but itself.
  PutWord(bytes, Checksum(bytes));
  return bytes;
}

std::optional<std::vector<JournalEntry>> DecodeJournal(std::span<const std::uint8_t> bytes) {
  const std::size_t header = Magic.size() + WordSize;
  // Anything under 8 + 4 + 4 = 16 bytes is turned away first, which keeps the reads of the mark
  // and the count inside the bytes.
  if (bytes.size() < header + WordSize || !std::equal(Magic.begin(), Magic.end(), bytes.begin()))
    return std::nullopt;
  const std::size_t count = WordAt(bytes, Magic.size());
  // One record makes 12 + 3542 + 4 = 3558 bytes, no more and no fewer. This also ties the count to
  // bytes really present before memory is set aside for the entries.
  if (bytes.size() != header + count * EntrySize + WordSize) return std::nullopt;
  const std::size_t end = bytes.size() - WordSize;
  if (WordAt(bytes, end) != Checksum(bytes.first(end))) return std::nullopt;
  std::vector<JournalEntry> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = header + i * EntrySize;
    entries[i].recordNumber = WordAt(bytes, at);
    std::memcpy(entries[i].bytes.data(), &bytes[at + WordSize], MonthRecordSize);
  }
  return entries;
}

}  // namespace temporia
