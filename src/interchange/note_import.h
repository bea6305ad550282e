// temporia-notes import: the events of an iCalendar file into the days they fall on. A summary
// goes into an empty title, the time and the rest into empty note lines; nothing the note file
// holds is overwritten, and an event whose text a day holds already is not put there again, so
// importing a file twice, or an export of the note file itself, changes nothing. The note file
// is written as TEMPORIA writes it: a month's first record updated in place, a month without one
// appended, no record moved.
#pragma once

#include <string>
#include <vector>

#include "files/note_file.h"
#include "interchange/icalendar_reader.h"

namespace temporia {

struct ImportReport {
  std::string refusal;                     // why nothing was written; empty when the import ran
  std::vector<std::string> fileWarnings;   // about the note file
  std::vector<std::string> eventWarnings;  // about events taken only in part
  std::vector<std::string> leftOut;        // text that found no room, a line for each day
  int eventsPlaced = 0;                    // events that put text on at least one day
  int eventsPresent = 0;                   // events whose every day held their text already
  int recordsWritten = 0;
};

// The store is open for writing. A failed read or write ends the run (RuntimeError).
ImportReport ImportEvents(NoteFileStore& store, const std::vector<CalendarEvent>& events);

}  // namespace temporia
