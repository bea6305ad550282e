// Note files for the tests of temporia-notes: records built the way the editors store their
// lines, and a file in memory with the positioned reads and writes of a host file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/month_record.h"
#include "platform/host_files.h"

namespace temporia::testing {

class MemoryFile : public HostFile {
 public:
  explicit MemoryFile(std::string bytes = {}) : bytes_(std::move(bytes)) {}

  std::size_t Read(std::span<std::uint8_t> into) override {
    const std::size_t count =
        position_ < bytes_.size() ? std::min(into.size(), bytes_.size() - position_) : 0;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, into.begin());
    position_ += count;
    return count;
  }
  void Write(std::span<const std::uint8_t> bytes) override {
    if (bytes_.size() < position_ + bytes.size()) bytes_.resize(position_ + bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ += bytes.size();
  }
  void Seek(std::uint64_t offset) override { position_ = offset; }
  std::uint64_t Size() override { return bytes_.size(); }
  void Flush() override { ++flushes; }
  bool Truncate(std::uint64_t size) override {
    bytes_.resize(size);
    return true;
  }
  bool TryLock() override { return true; }

  const std::string& Bytes() const { return bytes_; }
  int flushes = 0;

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// A month no editor has touched yet: every line 18 blanks.
inline MonthRecord EmptyMonth(std::uint16_t year, std::uint16_t month) {
  MonthRecord record;
  ClearMonthRecord(record);
  record.Year = year;
  record.Month = month;
  return record;
}

// As the Notepad stores a title (13 characters) and the day-notes editor a note line (18).
inline void Store(MonthRecord& record, int day, int line, std::string_view text) {
  std::string padded(text);
  padded.resize(line == TitleLine ? 13 : 18, ' ');
  record.Line(day, line) = padded;
}

inline std::string Bytes(const MonthRecord& record) {
  const MonthRecordBytes bytes = EncodeMonthRecord(record);
  return {bytes.begin(), bytes.end()};
}

}  // namespace temporia::testing
