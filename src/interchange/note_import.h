// temporia-notes import: the events of an iCalendar file into the days they fall on. A summary
// goes into an empty title, the time and the rest into empty note lines; nothing the note file
// holds is overwritten, and an event whose text a day holds already is not put there again, so
// importing a file twice, or an export of the note file itself, changes nothing. The note file
// is written as TEMPORIA writes it: a month's first record updated in place, a month without one
// appended, no record moved.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/month_record.h"
#include "files/note_file.h"
#include "interchange/icalendar_reader.h"
#include "interchange/stored_notes.h"
#include "platform/result.h"

namespace temporia {

struct ImportReport {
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
  std::string overflow;            // what comes after the fifth note line, which no day holds
  bool operator==(const DayText&) const = default;
};

// One line of one day that an event's text went into, or was found in already.
struct PlacedLine {
  std::chrono::sys_days day;
  int line;          // 1, the title, to 6
  std::string text;  // as the day shows it: trimmed, the title cut to its 13 characters
  bool operator==(const PlacedLine&) const = default;
};

// The text of an event on its first day when that day's title is free: the start of the summary
// as the title, the rest of it, the time and the description in note lines, as many as it takes.
DayText FirstDayText(const CalendarEvent& event, bool& replaced);

// The store is open for writing, so the note file is locked. A failed read or write ends the run
// (RuntimeError). The events are taken one at a time into the months they fall in, each read
// when an event first needs it; the months left as they were are let go of again now and then,
// so only the changed ones stay in memory, packed. Write puts them into the note file at the end.
class NoteImport {
 public:
  explicit NoteImport(NoteFileStore& store) : store_(&store), months_(own_) {}
  // Where a caller takes the messages about events as they come, in place of the report's lists:
  // about events taken only in part (eventWarnings), and text that found no room (leftOut).
  struct Messages {
    std::function<void(std::string)> eventWarning, leftOut;
  };
  // Into months that the caller has loaded and writes; Prepare and Write are not for it.
  NoteImport(ChangedMonths& months, Messages messages)
      : months_(months), messages_(std::move(messages)) {}

  // Reads the note file.
  void Prepare();
  // From the first day of the earliest month the note file holds to the last of the latest, of
  // the years 1 to 9999; nothing when it holds none.
  std::optional<DateRange> HeldMonths() const;
  // Where placed is given, the lines the event's text went into or was found in are added to it;
  // with Finding, the text is only looked for, and a day that lacks it is left as it is.
  enum class Placing { IntoFreeLines, Finding };
  void Take(const CalendarEvent& event, std::vector<PlacedLine>* placed = nullptr,
            Placing placing = Placing::IntoFreeLines);
  // A failure says why nothing was written: more months than a note file can count, or a note
  // file deleted or replaced since it was opened (NoteFileGone), whose months are kept beside it.
  [[nodiscard]] Result<> Write();
  const ImportReport& Report() const { return report_; }

  // The summary and description in code page 437, once for all the times of an event.
  struct EventWords {
    std::string summary;
    std::vector<std::string> description;
    bool replaced = false;
    std::u32string lacked;  // what became "?"
    std::u32string plain;   // what was written as its plain form
  };
  struct EventText {
    DayText titleFree;   // for a day whose title is empty
    DayText titleTaken;  // for a day that has a title: the whole summary goes into the notes
  };
  static EventText TextOf(const EventWords& words, const std::string& time);

 private:
  enum class DayResult { Placed, NoRoom, Present };

  void WarnAbout(std::string warning);
  void LeaveOut(std::string message);
  void ReportNoRoom(const std::string& name);
  void ReportChanges(const std::string& name, const EventWords& words);
  DayResult TakeDay(std::chrono::sys_days date, const EventText& text, const std::string& name,
                    std::vector<PlacedLine>* placed, Placing placing);

  NoteFileStore* store_ = nullptr;
  ImportReport report_;
  std::vector<std::string> noRoom_;  // of the event being taken
  NoteFileIndex index_;              // of the note file of Prepare, whose months are read as needed
  std::optional<DateRange> held_;
  ChangedMonths own_;
  ChangedMonths& months_;
  Messages messages_;
};

// All the events at once, for a caller that has them in hand (an item of a vdir).
Result<ImportReport> ImportEvents(NoteFileStore& store, const std::vector<CalendarEvent>& events);

}  // namespace temporia
