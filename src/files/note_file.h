// NOTEFILE.TPR, the note file: a headerless run of 3538-byte month records in the order their
// months were first saved, found by the Month and Year inside them. It stays open from start-up
// to the end of the program, locked, so that a second TEMPORIA cannot append the same month and
// lose one side's notes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "files/month_record.h"
#include "platform/host_files.h"

namespace temporia {

class NoteFileStore {
 public:
  // Opens directory + name (a backslash put between them when the directory does not end with a
  // separator) for reading and writing, or creates it with "New File ..." on the StatusLine.
  // False when it can be neither, or when another TEMPORIA has it open: a window has said so, a
  // key has been read and nothing has been written.
  bool OpenNoteFile(Console& console, HostFiles& files, std::string_view directory,
                    std::string_view name, int mainFg, int mainBg);

  // The number of the first record holding month and year, that record left in buffer; for a
  // month with none, the number of records, a cleared buffer carrying month and year, and the
  // StatusLine cleared to statusBackground. Nothing is written. A file that ends in part of a
  // record ends the program with runtime error 100 when a lookup gets there.
  std::int16_t LocateMonthRecord(MonthRecord& buffer, std::uint16_t month, std::uint16_t year,
                                 Console& console, int statusBackground);

  // The buffer as record recordNumber (the record count appends it), with "Writing NoteFile ... "
  // on the StatusLine. The record is on the disk when this returns.
  void WriteMonthRecord(const MonthRecord& buffer, std::int16_t recordNumber, Console& console,
                        int mainFg, int mainBg);

  // Closing also gives up the lock.
  void Close() { file_.reset(); }

 private:
  HostFile& File();

  std::unique_ptr<HostFile> file_;
};

}  // namespace temporia
