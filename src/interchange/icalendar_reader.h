// iCalendar files as other calendars write them, read through libical for their events: the days
// each falls on in the user's local time, its summary and its description, every repetition
// within a range of dates.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  std::string summary;                  // UTF-8, as the file has it
  std::string description;              // lines separated by \n
  std::vector<Occurrence> occurrences;  // within the range, in date order
};

struct DateRange {
  std::chrono::sys_days first, last;  // both included
};

// Turns a moment in UTC into the user's local time (the time zone of TZ, else the system's).
using LocalTimeOfUtc = std::function<std::chrono::sys_seconds(std::chrono::sys_seconds)>;

struct ReadOptions {
  DateRange range;    // over which repetitions are taken
  bool rangeGiven;    // asked for by the user: then single events outside it are left out too
  LocalTimeOfUtc localTime;
};

struct ReadReport {
  std::vector<std::string> leftOut;  // "summary" date: what was left out, and why
  std::vector<std::string> notices;  // what was taken only in part, as for an endless rule
};

// The events go to take one by one, each with its occurrences, so a file of many repetitions
// never has to be held expanded. Nothing when the text is no iCalendar file that can be read,
// and then problem says why and take has not been called.
std::optional<ReadReport> ReadICalendar(std::string_view text, const ReadOptions& options,
                                        const std::function<void(const CalendarEvent&)>& take,
                                        std::string& problem);

}  // namespace temporia
