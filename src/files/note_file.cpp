#include "files/note_file.h"

#include <array>
#include <string>

#include "console/primitives.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

constexpr int DiskReadError = 100, DiskWriteError = 101, FileNotOpen = 103;
constexpr int NoteFileSlot = 5;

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
  const std::uint64_t size = file.Size();
  file.Seek(0);
  for (std::uint64_t number = 0;; ++number) {
    if (number * MonthRecordSize >= size) {
      ClearMonthRecord(buffer);
      buffer.Month = month;
      buffer.Year = year;
      ClearStatus(console, statusBackground);
      return static_cast<std::int16_t>(number);
    }
    MonthRecordBytes bytes;
    if (file.Read(bytes) < bytes.size()) throw RuntimeError(DiskReadError);
    buffer = DecodeMonthRecord(bytes);
    if (buffer.Month == month && buffer.Year == year) return static_cast<std::int16_t>(number);
  }
}

void NoteFileStore::WriteMonthRecord(const MonthRecord& buffer, std::int16_t recordNumber,
                                     Console& console, int mainFg, int mainBg) {
  HostFile& file = File();
  // Record numbers are 16-bit: past record 32767 the note file can take no more.
  if (recordNumber < 0) throw RuntimeError(DiskWriteError);
  file.Seek(static_cast<std::uint64_t>(recordNumber) * MonthRecordSize);
  ShowStatus(console, "Writing NoteFile ... ", mainFg, mainBg);
  const MonthRecordBytes bytes = EncodeMonthRecord(buffer);
  file.Write(bytes);
  file.Flush();
}

HostFile& NoteFileStore::File() {
  if (!file_) throw RuntimeError(FileNotOpen);
  return *file_;
}

}  // namespace temporia
