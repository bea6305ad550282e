// What the screens show of the note file store's work: "New File ..." and the windows of a note
// file that cannot be used at start-up, the StatusLine cleared for a month with no record, and
// "Writing NoteFile ... " before a save.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "files/note_file.h"

namespace temporia {

// Opens the note file, with "New File ..." on the StatusLine when it had to be created. False
// when it can be neither opened nor created, or when another TEMPORIA has it open: a window has
// said so, a key has been read and nothing has been written.
bool OpenNoteFile(Console& console, NoteFileStore& store, HostFiles& files,
                  std::string_view directory, std::string_view name, int mainFg, int mainBg);

// The month's record into buffer, its number the result; for a month with none the StatusLine
// is cleared to statusBackground.
std::int16_t LocateMonthRecord(Console& console, NoteFileStore& store, MonthRecord& buffer,
                               std::uint16_t month, std::uint16_t year, int statusBackground);

// The buffer as record recordNumber, with "Writing NoteFile ... " on the StatusLine; the text
// stays after the write.
void WriteMonthRecord(Console& console, NoteFileStore& store, const MonthRecord& buffer,
                      std::int16_t recordNumber, int mainFg, int mainBg);

}  // namespace temporia
