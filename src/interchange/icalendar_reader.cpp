#include "interchange/icalendar_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <variant>

#include "console/padding.h"
#include "interchange/note_text.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Far more than any event lasts, and little enough that no date reckoned with it overflows.
constexpr std::uint32_t MaxDurationCount = 1'000'000;

// A property's parameters (a TZID, VALUE=DATE) are passed over: the value alone says whether it
// is a date or a time, and a time with a zone is taken as written.
struct ContentLine {
  std::string name;  // in capitals
  std::string value;
};

// An event while its properties are read.
struct EventProperties {
  std::optional<std::string> start, end, duration;
  std::optional<std::string> uid, summary, description;
  bool repeats = false;
  bool cancelled = false;
};

struct Moment {
  chrono::sys_seconds time;
  bool allDay;
};

// Names and keywords are ASCII; the locale has no say in them.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The logical lines of the file: every line that starts with a blank or a tab goes on the one
// before it.
std::vector<std::string> UnfoldedLines(std::string_view text) {
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
      lines.back().append(line.substr(1));
    else
      lines.emplace_back(line);
  }
  return lines;
}

// name *(";" param) ":" value, where a quoted parameter value may hold ";" and ":".
std::optional<ContentLine> ParseContentLine(std::string_view line) {
  ContentLine content;
  const std::size_t nameEnd = line.find_first_of(";:");
  if (nameEnd == std::string_view::npos || nameEnd == 0) return std::nullopt;
  content.name = Upper(line.substr(0, nameEnd));
  std::size_t at = nameEnd;
  while (line[at] == ';') {
    bool quoted = false;
    for (++at; at < line.size(); ++at) {
      if (line[at] == '"') quoted = !quoted;
      if (!quoted && (line[at] == ';' || line[at] == ':')) break;
    }
    if (at >= line.size()) return std::nullopt;
  }
  content.value = line.substr(at + 1);
  return content;
}

std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' || next == 'N' ? '\n' : next;
  }
  return out;
}

// count digits of text from at, as a number; nothing when any of them is no digit.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (const char c : text.substr(at, count)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<chrono::sys_days> DateOf(std::string_view text) {
  const auto year = Digits(text, 0, 4), month = Digits(text, 4, 2), day = Digits(text, 6, 2);
  if (!year || !month || !day) return std::nullopt;
  const chrono::year_month_day date{chrono::year(*year),
                                    chrono::month(static_cast<unsigned>(*month)),
                                    chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;
  return chrono::sys_days(date);
}

// YYYYMMDD, or YYYYMMDDTHHMMSS with a Z for UTC.
std::optional<Moment> MomentOf(std::string_view value, const LocalTimeOfUtc& localTime) {
  const auto date = DateOf(value);
  if (!date) return std::nullopt;
  if (value.size() == 8) return Moment{*date, true};
  const bool utc = value.size() == 16 && value.back() == 'Z';
  if ((value.size() != 15 && !utc) || value[8] != 'T') return std::nullopt;
  const auto hour = Digits(value, 9, 2), minute = Digits(value, 11, 2),
             second = Digits(value, 13, 2);
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60)
    return std::nullopt;
  const chrono::sys_seconds time =
      *date + chrono::hours(*hour) + chrono::minutes(*minute) + chrono::seconds(*second);
  return Moment{utc ? localTime(time) : time, false};
}

// P[n]W, or P[n]D followed by T[n]H[n]M[n]S in part or whole; a leading + or - sign.
std::optional<chrono::seconds> DurationOf(std::string_view value) {
  bool negative = false;
  if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
    negative = value[0] == '-';
    value.remove_prefix(1);
  }
  if (value.empty() || value[0] != 'P') return std::nullopt;
  struct Unit {
    char letter;
    bool timePart;
    chrono::seconds length;
  };
  constexpr Unit Units[] = {{'W', false, chrono::weeks(1)},
                            {'D', false, chrono::days(1)},
                            {'H', true, chrono::hours(1)},
                            {'M', true, chrono::minutes(1)},
                            {'S', true, chrono::seconds(1)}};
  chrono::seconds total{0};
  bool inTime = false, any = false;
  for (std::size_t at = 1; at < value.size();) {
    if (value[at] == 'T' && !inTime) {
      inTime = true;
      ++at;
      continue;
    }
    std::uint32_t count = 0;
    // Not a structured binding: clang before 16 lets no lambda below capture one.
    const std::from_chars_result read =
        std::from_chars(value.data() + at, value.data() + value.size(), count);
    const char* end = read.ptr;
    if (read.ec != std::errc() || end == value.data() + value.size() || count > MaxDurationCount)
      return std::nullopt;
    const auto unit = std::find_if(std::begin(Units), std::end(Units), [&](const Unit& u) {
      return u.letter == *end && u.timePart == inTime;
    });
    if (unit == std::end(Units)) return std::nullopt;
    total += unit->length * count;
    any = true;
    at = static_cast<std::size_t>(end - value.data()) + 1;
  }
  if (!any) return std::nullopt;
  return negative ? -total : total;
}

std::string Described(const EventProperties& properties) {
  return properties.summary ? "event \"" + ShownText(*properties.summary) + "\""
                            : "an event without a summary";
}

// The event as it falls, or the problem that keeps it out.
std::variant<CalendarEvent, std::string> Build(const EventProperties& properties,
                                               const LocalTimeOfUtc& localTime) {
  if (!properties.start) return Described(properties) + " has no start; it is left out";
  const auto start = MomentOf(*properties.start, localTime);
  if (!start)
    return Described(properties) + " starts at \"" + ShownText(*properties.start) +
           "\", which is no date; it is left out";
  std::optional<chrono::sys_seconds> end;
  if (properties.end) {
    const auto moment = MomentOf(*properties.end, localTime);
    if (moment) end = moment->time;
  } else if (properties.duration) {
    if (const auto length = DurationOf(*properties.duration)) end = start->time + *length;
  }
  CalendarEvent event;
  event.firstDay = chrono::floor<chrono::days>(start->time);
  event.lastDay = event.firstDay;
  // An end is the first moment after the event: an all-day event ends at the start of the day
  // after it, and one that ends at midnight does not fall on the day that begins then.
  if (end && *end > start->time)
    event.lastDay =
        std::max(event.firstDay, chrono::floor<chrono::days>(*end - chrono::seconds(1)));
  if (!start->allDay) {
    event.startTime = chrono::floor<chrono::minutes>(start->time - event.firstDay);
    if (end && *end > start->time && event.lastDay == event.firstDay)
      event.endTime = chrono::floor<chrono::minutes>(*end - event.firstDay);
  }
  event.uid = properties.uid.value_or("");
  event.summary = properties.summary.value_or("");
  event.description = properties.description.value_or("");
  event.repeats = properties.repeats;
  return event;
}

void TakeProperty(EventProperties& properties, ContentLine line) {
  const std::string& name = line.name;
  if (name == "DTSTART")
    properties.start = std::move(line.value);
  else if (name == "DTEND")
    properties.end = std::move(line.value);
  else if (name == "DURATION")
    properties.duration = std::move(line.value);
  else if (name == "UID" && !properties.uid)
    properties.uid = std::move(line.value);
  else if (name == "SUMMARY" && !properties.summary)
    properties.summary = Unescaped(line.value);
  else if (name == "DESCRIPTION" && !properties.description)
    properties.description = Unescaped(line.value);
  else if (name == "RRULE" || name == "RDATE")
    properties.repeats = true;
  else if (name == "STATUS")
    properties.cancelled = Upper(line.value) == "CANCELLED";
}

}  // namespace

std::optional<CalendarFile> ReadICalendar(std::string_view text, const LocalTimeOfUtc& localTime) {
  const std::vector<std::string> lines = UnfoldedLines(text);
  const auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return !line.empty(); });
  if (first == lines.end() || Upper(Trimmed(*first)) != "BEGIN:VCALENDAR") return std::nullopt;
  CalendarFile file;
  std::vector<std::string> components;
  EventProperties properties;
  for (auto it = first; it != lines.end(); ++it) {
    std::optional<ContentLine> line = ParseContentLine(*it);
    if (!line) continue;
    if (line->name == "BEGIN") {
      components.push_back(Upper(line->value));
      if (components.back() == "VEVENT") properties = {};
    } else if (line->name == "END") {
      if (components.empty()) continue;
      const bool eventEnds = components.back() == "VEVENT";
      components.pop_back();
      if (!eventEnds) continue;
      if (properties.cancelled) {
        file.problems.push_back(Described(properties) + " is cancelled; it is left out");
        continue;
      }
      auto built = Build(properties, localTime);
      if (auto* event = std::get_if<CalendarEvent>(&built))
        file.events.push_back(std::move(*event));
      else
        file.problems.push_back(std::get<std::string>(built));
    } else if (!components.empty() && components.back() == "VEVENT") {
      TakeProperty(properties, std::move(*line));
    }
  }
  return file;
}

}  // namespace temporia
