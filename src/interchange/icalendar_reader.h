// iCalendar files (RFC 5545) as other calendars write them, read for their events: when each
// falls, its summary and its description. Lines may end in CR LF or LF alone; folded lines are
// joined; the text is taken as UTF-8.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace temporia {

struct CalendarEvent {
  std::chrono::sys_days firstDay;
  std::chrono::sys_days lastDay;                  // the last day it falls on, maybe firstDay
  std::optional<std::chrono::minutes> startTime;  // on the first day; none for all-day events
  std::optional<std::chrono::minutes> endTime;    // when it ends on the day it starts
  std::string summary;                            // unescaped
  std::string description;                        // unescaped, lines separated by \n
  bool repeats = false;                           // only its first occurrence is here
  std::string uid;                                // empty when the event has none
};

struct CalendarFile {
  std::vector<CalendarEvent> events;  // in the order of the file
  std::vector<std::string> problems;  // events left out, and why
};

// Times given in UTC (ending in Z) are turned into the local time of the note file's user by
// this; times with a TZID, and floating times, are taken as they are written, so an event lands
// on the day it has where it takes place.
using LocalTimeOfUtc = std::function<std::chrono::sys_seconds(std::chrono::sys_seconds)>;

// Nothing when the text is not an iCalendar file at all.
std::optional<CalendarFile> ReadICalendar(std::string_view text, const LocalTimeOfUtc& localTime);

}  // namespace temporia
