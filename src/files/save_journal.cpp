/*
 * Turns the records of a save into the bytes of a journal, and judges a journal read back as
 * whole, cut short or unfit for the note file. The layout is a magic word, the note file's name
 * with its length, an entry count, the entries and a checksum over all before it. CheckJournal
 * reads the file once through JournalBytes, which sums the bytes as they pass, and hands no record
 * on. ReadJournalEntries is the second pass: it relies on the form, count and offset that a check
 * ending in Whole has filled in.
 */
#include "files/save_journal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

constexpr std::string_view Magic = "TPRJRNL2", EarlierMagic = "TPRJRNL1";
constexpr std::size_t WordSize = 4, HalfSize = 2;
// Record number, month and year of the record being replaced, then the new record: 4 + 2 + 2 +
// 3538 = 3546 bytes. The earlier form lacks the month and year, so its entries take 3542.
constexpr std::size_t EntrySize = WordSize + 2 * HalfSize + MonthRecordSize;
constexpr std::size_t EarlierEntrySize = WordSize + MonthRecordSize;
// No system has paths this long: a length beyond it is no name at all.
constexpr std::size_t LongestName = 65536;

// Lowest byte first, whatever the host's own order: 3538 (0x0DD2) in two bytes is D2 0D. Bits
// above size are dropped, and size must not exceed 4, the width of value.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t LittleEndianAt(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t value = 0;
  // Widened before the shift, since a byte promoted to int and shifted by 24 could reach the sign
  // bit.
  for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{bytes[i]} << (8 * i);
  return value;
}

// FNV-1a: enough to tell a journal written whole from one cut short or left half on the disk.
class Checksum {
 public:
  // The sum depends only on the order of the bytes, not on how they are split over calls, so the
  // writer's single Add matches the reader's many small ones.
  void Add(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) hash_ = (hash_ ^ byte) * 16777619u;
  }
  std::uint32_t Value() const { return hash_; }

 private:
  std::uint32_t hash_ = 2166136261u;
};

// A journal read from its start, each byte added to the checksum as it passes.
class JournalBytes {
 public:
  explicit JournalBytes(HostFile& file) : file_(file) { file.Seek(0); }

  // How many of into's bytes the file still had.
  std::size_t Take(std::span<std::uint8_t> into) {
    const std::size_t got = file_.Read(into);
    sum_.Add(into.first(got));
    position_ += got;
    return got;
  }
  bool TakeWord(std::uint32_t& value) {
    std::array<std::uint8_t, WordSize> word{};
    if (Take(word) < word.size()) return false;
    value = LittleEndianAt(word.data(), WordSize);
    return true;
  }
  std::uint32_t Sum() const { return sum_.Value(); }
  std::uint64_t Position() const { return position_; }

 private:
  HostFile& file_;
  Checksum sum_;
  std::uint64_t position_ = 0;
};

JournalCheck Found(JournalFound found, std::string why = {}) {
  JournalCheck check;
  check.found = found;
  check.why = std::move(why);
  return check;
}

// Each reason is a phrase starting with its verb, for the caller to put a subject before.
JournalCheck Unfit(std::string why) {
  return Found(JournalFound::Unfit, std::move(why));
}

JournalCheck CutShort() {
  return Found(JournalFound::CutShort);
}

JournalCheck NoJournal() {
  return Unfit("is no journal of a save of TEMPORIA's");
}

// True also when bytes is only the beginning of expected, or empty, which lets a file that ends
// inside its magic count as cut short.
bool StartsLike(std::span<const std::uint8_t> bytes, std::string_view expected) {
  return bytes.size() <= expected.size() &&
         std::equal(bytes.begin(), bytes.end(), expected.begin(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// Nothing when the journal names noteFile; a name cut short is a journal cut short.
std::optional<JournalCheck> CheckName(JournalBytes& in, std::string_view noteFile) {
  std::uint32_t length = 0;
  if (!in.TakeWord(length)) return CutShort();
  if (length > LongestName) return NoJournal();
  std::string name(length, '\0');
  if (in.Take({reinterpret_cast<std::uint8_t*>(name.data()), name.size()}) < length)
    return CutShort();
  if (name != noteFile) return Unfit("is the journal of a save into " + name);
  return std::nullopt;
}

// The earlier form did not store the month it replaced, so the month and year at the start of the
// new record stand in for it.
JournalEntry DecodeEntry(const std::uint8_t* bytes, bool earlierForm) {
  JournalEntry entry{};
  entry.recordNumber = LittleEndianAt(bytes, WordSize);
  const std::uint8_t* record = bytes + WordSize + (earlierForm ? 0 : 2 * HalfSize);
  std::memcpy(entry.bytes.data(), record, MonthRecordSize);
  const std::uint8_t* replaced = earlierForm ? record : bytes + WordSize;
  entry.replacedMonth = static_cast<std::uint16_t>(LittleEndianAt(replaced, HalfSize));
  entry.replacedYear = static_cast<std::uint16_t>(LittleEndianAt(replaced + HalfSize, HalfSize));
  return entry;
}

std::string MonthText(std::uint16_t month, std::uint16_t year) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u", unsigned{year}, unsigned{month});
  return text;
}

// Record numbers start at 0: in a note file of 12 records, number 12 is already past the end.
std::string Misfit(const JournalEntry& entry, std::uint64_t noteFileRecords) {
  const std::string record = "record " + std::to_string(entry.recordNumber);
  if (entry.recordNumber >= noteFileRecords)
    return "was written for " + record + ", which is past the end of the note file now";
  return "was written for " + record + " holding " +
         MonthText(entry.replacedMonth, entry.replacedYear) +
         ", and the record holds another month now";
}

}  // namespace

std::string JournalPath(std::string_view noteFilePath) {
  return std::string(noteFilePath) + ".journal";
}

// The first name has no number: ".journal-unused", then ".journal-unused-2" for n = 2.
std::string UnusedJournalPath(std::string_view noteFilePath, int n) {
  return JournalPath(noteFilePath) + "-unused" + (n == 1 ? "" : "-" + std::to_string(n));
}

std::vector<std::uint8_t> EncodeJournal(std::string_view noteFile,
                                        std::span<const JournalEntry> entries) {
  std::vector<std::uint8_t> bytes(Magic.begin(), Magic.end());
  // At its size at once: a save of many months would otherwise hold half as much again.
  bytes.reserve(Magic.size() + 3 * WordSize + noteFile.size() + entries.size() * EntrySize);
  PutLittleEndian(bytes, static_cast<std::uint32_t>(noteFile.size()), WordSize);
  bytes.insert(bytes.end(), noteFile.begin(), noteFile.end());
  PutLittleEndian(bytes, static_cast<std::uint32_t>(entries.size()), WordSize);
  for (const JournalEntry& entry : entries) {
    PutLittleEndian(bytes, static_cast<std::uint32_t>(entry.recordNumber), WordSize);
    PutLittleEndian(bytes, entry.replacedMonth, HalfSize);
    PutLittleEndian(bytes, entry.replacedYear, HalfSize);
    bytes.insert(bytes.end(), entry.bytes.begin(), entry.bytes.end());
  }
  Checksum sum;
  sum.Add(bytes);
  PutLittleEndian(bytes, sum.Value(), WordSize);
  return bytes;
}

JournalCheck CheckJournal(HostFile& file, std::string_view noteFile, std::uint64_t noteFileRecords,
                          const std::function<bool(const JournalEntry&)>& fits) {
  const std::uint64_t size = file.Size();
  const std::uint64_t header = Magic.size() + WordSize + noteFile.size() + WordSize;
  // The bound allows one entry for each record the note file has. For a 20-byte name and 12
  // records it is 36 + 12 * 3546 + 4 = 42592 bytes.
  if (size > header + noteFileRecords * EntrySize + WordSize)
    return Unfit("is larger than any save into the note file can leave, " + std::to_string(size) +
                 " bytes");
  JournalBytes in(file);
  std::array<std::uint8_t, Magic.size()> magic{};
  const std::size_t got = in.Take(magic);
  JournalCheck check;
  check.earlierForm = got == magic.size() && StartsLike(magic, EarlierMagic);
  // Both magics share their first seven bytes, so a file ending within them passes here in either
  // form and is reported as cut short below.
  if (!check.earlierForm && !StartsLike(std::span(magic).first(got), Magic)) return NoJournal();
  if (got < magic.size()) return CutShort();
  if (!check.earlierForm)
    if (std::optional<JournalCheck> other = CheckName(in, noteFile)) return *other;
  std::uint32_t count = 0;
  if (!in.TakeWord(count)) return CutShort();
  const std::size_t entrySize = check.earlierForm ? EarlierEntrySize : EntrySize;
  check.records = count;
  check.firstRecordAt = in.Position();
  // Reckoned in 64 bits, as a damaged count times the entry size could wrap in 32. Once size
  // equals whole, the loop below needs no check for a short read.
  const std::uint64_t whole = in.Position() + std::uint64_t{count} * entrySize + WordSize;
  if (size < whole) return CutShort();
  if (size > whole) return NoJournal();
  std::string misfit;
  std::array<std::uint8_t, EntrySize> bytes{};
  for (std::uint32_t i = 0; i < count; ++i) {
    in.Take(std::span(bytes).first(entrySize));
    const JournalEntry entry = DecodeEntry(bytes.data(), check.earlierForm);
    // Only the first misfit is kept, and the loop goes on because the checksum needs every byte.
    // The number is compared first, so fits is never asked about a record past the end.
    if (misfit.empty() && (entry.recordNumber >= noteFileRecords || !fits(entry)))
      misfit = Misfit(entry, noteFileRecords);
  }
  // Taken before the stored checksum is read, because TakeWord adds those four bytes to the sum
  // too.
  const std::uint32_t sum = in.Sum();
  std::uint32_t stored = 0;
  if (!in.TakeWord(stored) || stored != sum) return CutShort();
  // Reported only after the checksum agrees: a misfit in damaged bytes says nothing about the note
  // file, and such a journal counts as cut short.
  if (!misfit.empty()) return Unfit(misfit);
  check.found = JournalFound::Whole;
  return check;
}

// Entries are visited as they are read, without summing them again. If the file ends early, those
// before the break have already been handed to visit when the error is thrown.
void ReadJournalEntries(HostFile& file, const JournalCheck& check,
                        const std::function<void(const JournalEntry&)>& visit) {
  const std::size_t entrySize = check.earlierForm ? EarlierEntrySize : EntrySize;
  std::array<std::uint8_t, EntrySize> bytes{};
  file.Seek(check.firstRecordAt);
  for (std::uint64_t i = 0; i < check.records; ++i) {
    if (file.Read(std::span(bytes).first(entrySize)) < entrySize)
      throw RuntimeError(DiskReadError, file.FullName() + ": ended while it was read again");
    visit(DecodeEntry(bytes.data(), check.earlierForm));
  }
}

}  // namespace temporia
