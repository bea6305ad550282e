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

// What an event puts on one day, in code page 437.
struct DayText {
  std::string title;               // empty when the event brings none
  std::vector<std::string> notes;  // each at most 18 characters; an empty one keeps a gap
  bool operator==(const DayText&) const = default;
};

// The text of an event on its first day when that day's title is free: the start of the summary
// as the title, the rest of it, the time and the description in note lines, as many as it takes.
DayText FirstDayText(const CalendarEvent& event, bool& replaced);

// The store is open for writing. A failed read or write ends the run (RuntimeError).
ImportReport ImportEvents(NoteFileStore& store, const std::vector<CalendarEvent>& events);

}  // namespace temporia
