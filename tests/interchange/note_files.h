// Note files for the tests of temporia-notes: records built the way the editors store their
// lines, and a note file on the disk, open in the store.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "files/month_record.h"
#include "files/note_file.h"
#include "platform/linux/host/host_files.h"

namespace temporia::testing {

// A note file of its own in a fresh temporary directory, open in the store as temporia-notes
// opens it: for writing as import does, or for reading as list does.
class NoteFileOnDisk {
 public:
  enum Access { ForWriting, ForReading };
  explicit NoteFileOnDisk(std::string_view bytes = {}, Access access = ForWriting) {
    std::string pattern = (std::filesystem::temp_directory_path() / "notes-XXXXXX").string();
    directory_ = ::mkdtemp(pattern.data());
    std::ofstream(Path(), std::ios::binary) << bytes;
    Result<NoteFileOpening> opened = access == ForWriting
                                         ? store.Open(files_, Path().string())
                                         : store.OpenToRead(files_, Path().string());
    if (!opened || opened->outcome != NoteFileOpened::Existing)
      throw std::runtime_error("the note file did not open");
    opening = std::move(*opened);
  }
  ~NoteFileOnDisk() {
    store.Close();
    std::filesystem::remove_all(directory_);
  }
  NoteFileOnDisk(const NoteFileOnDisk&) = delete;
  NoteFileOnDisk& operator=(const NoteFileOnDisk&) = delete;

  std::filesystem::path Path() const { return directory_ / "NOTEFILE.TPR"; }
  std::string Bytes() const {
    std::ifstream in(Path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  NoteFileStore store;
  NoteFileOpening opening;

 private:
  LinuxHostFiles files_{DriveDirectories{}};
  std::filesystem::path directory_;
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
