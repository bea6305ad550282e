// iCalendar files as other calendars write them, read through libical for their events: the days
// each falls on in the user's local time, its summary and its description, every repetition
// within a range of dates. A file is read a component at a time, twice: once for its time zones
// and the times that other events replace, once for its events, so that however large it is only
// one event is ever held. A line that cannot be read is named by its number and left out, and
// the rest of its event is taken.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"
#include "platform/result.h"

namespace temporia {

// One time an event takes place, in the user's local time.
struct Occurrence {
  std::chrono::sys_days firstDay;
  std::chrono::sys_days lastDay;                  // the last day it falls on, maybe firstDay
  std::optional<std::chrono::minutes> startTime;  // on the first day; none for all-day events
  std::optional<std::chrono::minutes> endTime;    // when it ends on the day it starts
  bool operator==(const Occurrence&) const = default;
};

struct CalendarEvent {
  std::string uid;                      // empty when the event has none
  std::string summary;                  // UTF-8, as the file has it
  std::string description;              // lines separated by \n
  std::vector<Occurrence> occurrences;  // within the range, in date order
  std::string name;  // for messages: the summary as written and the date, "Tea" 2024-03-05
  // How long the file says it lasts when that is longer than its occurrences are taken for (400
  // days): "500 days (DURATION P500D)".
  std::string lengthAsGiven;
};

struct DateRange {
  std::chrono::sys_days first, last;  // both included
};

// The range an import takes repetitions over when the user gives none: the months the note file
// holds (held, when it holds any) and the twelve from the month of today.
DateRange DefaultRange(std::chrono::sys_days today, std::optional<DateRange> held);

// Turns a moment in UTC into the user's local time (the time zone of TZ, else the system's).
using LocalTimeOfUtc = std::function<std::chrono::sys_seconds(std::chrono::sys_seconds)>;

struct ReadOptions {
  DateRange range;  // over which repetitions are taken
  bool rangeGiven;  // asked for by the user: then single events outside it are left out too
  LocalTimeOfUtc localTime;
};

struct ReadReport {
  std::vector<std::string> leftOut;  // "summary" date: what was left out, and why
  std::vector<std::string> notices;  // what was taken only in part, as for an endless rule
  // What is amiss with the file outside its events (a line that cannot be read, a missing end),
  // which names no event: the caller names the file.
  std::vector<std::string> fileNotices;
};

// The bytes of an iCalendar file, read from its start as often as the reader asks.
class CalendarText {
 public:
  virtual ~CalendarText() = default;
  // Up to into.size() bytes; 0 at the end. A read that fails throws.
  virtual std::size_t Read(std::span<char> into) = 0;
  virtual void Rewind() = 0;
};

// A read of the file to import that failed, told apart from the note file's failures.
struct CalendarFileUnreadable {
  std::string reason;  // the file and the system's reason
};

// A file read through the host's files, from the start again by Rewind. A failed read throws
// CalendarFileUnreadable.
class CalendarFileText : public CalendarText {
 public:
  explicit CalendarFileText(std::unique_ptr<HostFile> file) : file_(std::move(file)) {}
  std::size_t Read(std::span<char> into) override;
  void Rewind() override;

 private:
  std::unique_ptr<HostFile> file_;
};

// An iCalendar file looked through and found to be one, its events not yet taken.
class ParsedCalendar {
 public:
  ParsedCalendar(ParsedCalendar&&) noexcept;
  ~ParsedCalendar();

  // The events go to take one by one, each with its occurrences, so a file of many repetitions
  // never has to be held expanded.
  ReadReport TakeEvents(const ReadOptions& options,
                        const std::function<void(const CalendarEvent&)>& take) const;

 private:
  friend Result<ParsedCalendar> ParseICalendar(CalendarText&);
  friend Result<ParsedCalendar> ParseICalendar(std::string_view);
  struct Tree;
  explicit ParsedCalendar(std::unique_ptr<Tree> tree);
  std::unique_ptr<Tree> tree_;
};

// Invalid format when the text is no iCalendar file that can be read, the reason saying why. The
// text is read again by TakeEvents, so it outlives the calendar.
Result<ParsedCalendar> ParseICalendar(CalendarText& text);
Result<ParsedCalendar> ParseICalendar(std::string_view text);

struct CalendarFile {
  std::vector<CalendarEvent> events;      // in the order of the file
  std::vector<std::string> problems;      // what was left out or taken in part, and why
  std::vector<std::string> fileProblems;  // ReadReport's fileNotices
};

// All the events at once, for a small file such as an item of a vdir; nothing when the text is
// no iCalendar file.
std::optional<CalendarFile> ReadICalendar(std::string_view text, const ReadOptions& options);

}  // namespace temporia
