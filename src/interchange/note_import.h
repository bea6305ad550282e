// temporia-notes import: the events of an iCalendar file into the days they fall on. A summary
// goes into an empty title, the time and the rest into empty note lines; nothing the note file
// holds is overwritten, and an event whose text a day holds already is not put there again, so
// importing a file twice, or an export of the note file itself, changes nothing. The note file
// is written as TEMPORIA writes it: a month's first record updated in place, a month without one
// appended, no record moved.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/month_record.h"
#include "interchange/icalendar_reader.h"
#include "platform/host_files.h"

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

// The caller holds the note file's lock. A failed read or write ends the run (RuntimeError).
// The events are taken one at a time into the months in memory; Write puts the changed months
// into the note file at the end.
class NoteImport {
 public:
  explicit NoteImport(HostFile& noteFile) : file_(noteFile) {}

  // Reads the note file; false when nothing may be written to it (the report says why).
  bool Prepare();
  void Take(const CalendarEvent& event);
  void Write();
  const ImportReport& Report() const { return report_; }

  // A month of the note file as the import changes it.
  struct MonthTarget {
    std::optional<std::uint64_t> recordNumber;  // none for a month the file does not hold yet
    MonthRecord record;
    bool changed = false;
  };

 private:
  enum class DayResult { Placed, NoRoom, Present };
  struct EventText;

  MonthTarget& MonthOf(std::uint16_t year, std::uint16_t month);
  DayResult TakeDay(std::chrono::sys_days date, const EventText& text, const std::string& name);

  HostFile& file_;
  ImportReport report_;
  std::uint64_t recordCount_ = 0;
  std::map<std::pair<std::uint16_t, std::uint16_t>, MonthTarget> months_;  // by year, month
};

}  // namespace temporia
