// temporia-notes ics: the days that hold a title or a note as an iCalendar file (RFC 5545), one
// all-day event per day. Each event's UID is made from the note file's identity and the date, so
// a calendar that imports a later export updates the events it has instead of adding them again.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/stored_notes.h"

namespace temporia {

// The same file written a day at a time: the head of the calendar when made, each event as it is
// written, the end with Finish.
class ICalendarWriter {
 public:
  ICalendarWriter(std::ostream& out, std::chrono::sys_seconds stamp, std::string_view identity);
  void Write(const NoteDay& day, std::vector<std::string>& warnings);
  void Finish();

 private:
  std::ostream& out_;
  std::chrono::sys_seconds stamp_;
  std::string identity_;
};

// stamp is the moment of the export (DTSTAMP); identity the note file's (note_file_identity.h). A
// day whose year has no four-digit form (0, or past 9999) cannot be written; it is named in
// warnings instead.
void WriteICalendar(std::ostream& out, const std::vector<NoteDay>& days,
                    std::chrono::sys_seconds stamp, std::string_view identity,
                    std::vector<std::string>& warnings);

}  // namespace temporia
