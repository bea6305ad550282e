// What the screens show of the note file store's work: "New File ..." and the windows of a note
// file that cannot be used at start-up or had a save cut short, the StatusLine cleared for a
// month with no record, "Writing NoteFile ... " before a save, and the window of a note file
// that is no longer there to save into.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "files/note_file.h"

namespace temporia {

struct NoteFileLocation {
  std::string_view shownDirectory;  // as the windows show it
  std::string_view hostDirectory;   // as it is looked up
  std::string_view name;
};

// Opens the note file, with "New File ..." on the StatusLine when it had to be created. False
// when it can be neither opened nor created, or when another TEMPORIA or temporia-notes has it
// open: a window has said so, a key has been read and nothing has been written. A save cut short
// that the open put right, or a journal it did not use and moved aside, gets a window too. What the
// user should read once the screen is given back (why the file could not be used, what an open put
// right) goes into afterwards.
bool OpenNoteFile(Console& console, NoteFileStore& store, HostFiles& files,
                  const NoteFileLocation& where, int mainFg, int mainBg,
                  std::vector<std::string>& afterwards);

// The month's record into buffer, its number the result; for a month with none the StatusLine
// is cleared to statusBackground.
std::int16_t LocateMonthRecord(Console& console, NoteFileStore& store, MonthRecord& buffer,
                               std::uint16_t month, std::uint16_t year, int statusBackground);

// The buffer as record recordNumber, with "Writing NoteFile ... " on the StatusLine; the text
// stays after the write. A note file deleted or replaced since it was opened gets a window, then
// runtime error 101 saying where the month was kept. What the save did beside the note file (a
// file in the way of its journal moved aside) goes into afterwards, without a window: a save
// may be the last thing done before the terminal is gone.
void WriteMonthRecord(Console& console, NoteFileStore& store, const MonthRecord& buffer,
                      std::int16_t recordNumber, int mainFg, int mainBg,
                      std::vector<std::string>& afterwards);

}  // namespace temporia
