#include "interchange/icalendar_reader.h"

#include <fcntl.h>
#include <libical/ical.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

#include "interchange/note_text.h"
#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

// Far longer than any line a calendar writes, an attached picture included, and short enough
// that a hostile file cannot make the parser hold gigabytes.
constexpr std::size_t LongestLine = std::size_t{16} << 20;
// Steps of one rule followed before it is cut off: every minute of two years.
constexpr long MostRuleSteps = 1'000'000;
// Occurrences of one event taken; the note file has no room for more in any case.
constexpr std::size_t MostOccurrences = 100'000;
// Longer than the import takes of any event, and short enough that no date reckoned with it
// leaves the calendar's years.
constexpr chrono::seconds LongestEvent = chrono::days(400);
constexpr std::size_t ShownLength = 60;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t ReadSize = 1 << 16;

struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct Moment {
  chrono::sys_seconds time;
  bool allDay;
};

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

std::string UpperCase(std::string_view word) {
  std::string upper(word);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// One line as the file means it: its folds undone, and the number of the line it starts on.
struct LogicalLine {
  std::string text;
  std::size_t number = 0;
  std::size_t blankLines = 0;  // found between its start and the line after it
  std::size_t firstBlank = 0;  // the number of the first of them
};

// The logical lines of a text, read a piece at a time. A NUL byte or a line longer than 16 MiB
// ends the reading with a problem: such a file is no iCalendar file that can be read. Blank lines,
// which no iCalendar file may hold, are skipped, so a fold broken by one goes on after it.
class LineReader {
 public:
  explicit LineReader(CalendarText& text) : text_(text), buffer_(ReadSize) { text_.Rewind(); }

  bool Next(LogicalLine& line) {
    line = {};
    bool started = false;
    for (;;) {
      if (!pending_ && !ReadPhysical()) return started && !problem_;
      if (problem_) return false;
      std::string& physical = *pending_;
      const bool continues = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
      if (physical.empty()) {
        if (started && line.blankLines++ == 0) line.firstBlank = pendingNumber_;
        pending_.reset();
        continue;
      }
      if (started && !continues) return true;
      if (!started) {
        line.text = std::move(physical);
        line.number = pendingNumber_;
        started = true;
      } else {
        line.text.append(physical, 1);
      }
      pending_.reset();
      if (line.text.size() > LongestLine) {
        problem_ = "its line " + std::to_string(line.number) + " is longer than 16 MiB";
        return false;
      }
    }
  }

  const std::optional<std::string>& Problem() const { return problem_; }

 private:
  // The next physical line into pending_, without its line end; false at the end of the text.
  bool ReadPhysical() {
    std::string physical;
    for (;;) {
      if (at_ == end_) {
        if (ended_) break;
        end_ = text_.Read(buffer_);
        at_ = 0;
        if (end_ == 0) {
          ended_ = true;
          break;
        }
      }
      const char* from = buffer_.data() + at_;
      const std::size_t count = end_ - at_;
      const void* newline = std::memchr(from, '\n', count);
      const std::size_t taken =
          newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - from) : count;
      if (const void* nul = std::memchr(from, '\0', taken)) {
        problem_ = "it holds a NUL byte (at byte " +
                   std::to_string(offset_ +
                                  static_cast<std::size_t>(static_cast<const char*>(nul) - from)) +
                   "), which no text file does";
        return false;
      }
      physical.append(from, taken);
      at_ += taken + (newline ? 1 : 0);
      offset_ += taken + (newline ? 1 : 0);
      if (physical.size() > LongestLine) {
        problem_ = "its line " + std::to_string(number_ + 1) + " is longer than 16 MiB";
        return false;
      }
      if (newline) {
        ++number_;
        return Pend(std::move(physical));
      }
    }
    if (physical.empty()) return false;
    ++number_;
    return Pend(std::move(physical));
  }

  bool Pend(std::string physical) {
    if (number_ == 1 && std::string_view(physical).starts_with(ByteOrderMark))
      physical.erase(0, ByteOrderMark.size());
    if (!physical.empty() && physical.back() == '\r') physical.pop_back();
    pending_ = std::move(physical);
    pendingNumber_ = number_;
    return true;
  }

  CalendarText& text_;
  std::vector<char> buffer_;
  std::size_t at_ = 0, end_ = 0, offset_ = 0, number_ = 0, pendingNumber_ = 0;
  bool ended_ = false;
  std::optional<std::string> pending_;
  std::optional<std::string> problem_;
};

bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}

// A property line taken apart: NAME;PARAM=value,"value":VALUE. What is wrong with it, when it is
// not one, is said as the user may read it.
struct PropertyLine {
  std::string name;  // in capitals
  std::size_t valueStart = 0;
  std::string fault;
};

PropertyLine TakenApart(std::string_view line) {
  PropertyLine property;
  std::size_t at = 0;
  while (at < line.size() && IsNameCharacter(line[at])) ++at;
  property.name = UpperCase(line.substr(0, at));
  if (at == 0) {
    property.fault = "it starts with no property name";
    return property;
  }
  while (at < line.size() && line[at] == ';') {
    const std::size_t nameStart = ++at;
    while (at < line.size() && IsNameCharacter(line[at])) ++at;
    if (at == nameStart || at == line.size() || line[at] != '=') {
      property.fault = "a parameter of " + property.name + " has no name and value (NAME=value)";
      return property;
    }
    do {
      ++at;
      if (at < line.size() && line[at] == '"') {
        const std::size_t close = line.find('"', at + 1);
        if (close == std::string_view::npos) {
          property.fault = "a parameter of " + property.name + " has no closing quote";
          return property;
        }
        at = close + 1;
      } else {
        while (at < line.size() && line[at] != ';' && line[at] != ':' && line[at] != ',') ++at;
      }
    } while (at < line.size() && line[at] == ',');
  }
  if (at == line.size() || line[at] != ':') {
    property.fault = "\"" + WrittenText(line, ShownLength) + "\" has no \":\" between the name " +
                     property.name + " and its value";
    return property;
  }
  property.valueStart = at + 1;
  return property;
}

// The parser drops the blanks a value begins with, and with them the indent of a title or a note;
// a no-break space for each keeps its place, and becomes a blank again in code page 437.
constexpr std::string_view KeptBlank = "\xC2\xA0";
constexpr std::array<std::string_view, 2> IndentedProperties = {"SUMMARY", "DESCRIPTION"};

void AppendKeepingIndent(std::string& out, std::string_view line, const PropertyLine& property) {
  if (std::find(IndentedProperties.begin(), IndentedProperties.end(), property.name) ==
      IndentedProperties.end()) {
    out.append(line);
    return;
  }
  const std::size_t start = property.valueStart;
  const std::size_t blanks = std::min(line.find_first_not_of(' ', start), line.size()) - start;
  out.append(line.substr(0, start));
  for (std::size_t i = 0; i < blanks; ++i) out.append(KeptBlank);
  out.append(line.substr(start + blanks));
}

// What the parser reads next: a piece that ends at a line end or where its buffer is full. The
// parser's own string reader looks for the line end from where it is for every piece, which
// makes a long line cost the square of its length.
struct Source {
  std::string_view rest;
};

char* NextPiece(char* out, std::size_t size, void* data) {
  Source& source = *static_cast<Source*>(data);
  if (source.rest.empty() || size < 2) return nullptr;
  std::size_t count = std::min(source.rest.size(), size - 1);
  if (const void* end = std::memchr(source.rest.data(), '\n', count))
    count = static_cast<std::size_t>(static_cast<const char*>(end) - source.rest.data()) + 1;
  std::memcpy(out, source.rest.data(), count);
  out[count] = '\0';
  source.rest.remove_prefix(count);
  return out;
}

// The first component of the text, or none.
Component Parse(std::string_view text) {
  Source source{text};
  icalparser* parser = icalparser_new();
  icalparser_set_gen_data(parser, &source);
  Component first;
  for (;;) {
    char* line = icalparser_get_line(parser, NextPiece);
    if (icalcomponent* done = icalparser_add_line(parser, line)) {
      if (first)
        icalcomponent_free(done);
      else
        first.reset(done);
    }
    if (line == nullptr) break;
    icalmemory_free_buffer(line);
  }
  if (icalcomponent* rest = icalparser_clean(parser); rest && !first)
    first.reset(icalcomponent_new_clone(rest));
  icalparser_free(parser);
  return first;
}

// A component of the file with its lines, BEGIN and END included (END when the file has it).
struct Block {
  std::string kind;  // in capitals: VEVENT, VTIMEZONE, ...
  std::vector<LogicalLine> lines;
  bool whole = false;
  std::size_t calendar = 0;  // which calendar of the file holds it, from 1; 0 for none
};

std::optional<std::string> BeginOrEnd(std::string_view line, std::string_view word) {
  if (line.size() <= word.size() || !SameWord(line.substr(0, word.size()), word) ||
      line[word.size()] != ':')
    return std::nullopt;
  std::string kind = UpperCase(line.substr(word.size() + 1));
  while (!kind.empty() && (kind.back() == ' ' || kind.back() == '\t')) kind.pop_back();
  return kind;
}

// The components of the file in order, one at a time. What lies between them, in a calendar or
// outside any, is looked at only for lines that cannot be read.
class ComponentWalker {
 public:
  explicit ComponentWalker(CalendarText& text) : lines_(text) {}

  bool Next(Block& block) {
    LogicalLine line;
    while (lines_.Next(line)) {
      if (std::optional<std::string> kind = BeginOrEnd(line.text, "BEGIN")) {
        if (*kind == "VCALENDAR" && !inCalendar_) {
          inCalendar_ = true;
          calendar_ = ++calendars_;
          continue;
        }
        TakeBlock(std::move(*kind), std::move(line), block);
        return true;
      }
      if (std::optional<std::string> kind = BeginOrEnd(line.text, "END")) {
        if (*kind == "VCALENDAR" && inCalendar_) {
          inCalendar_ = false;
          calendar_ = 0;
        }
        continue;
      }
      if (inCalendar_) {
        const PropertyLine property = TakenApart(line.text);
        if (!property.fault.empty())
          faults_.push_back("line " + std::to_string(line.number) +
                            " of the calendar: " + property.fault + "; it is left out");
      }
    }
    return false;
  }

  const std::optional<std::string>& Problem() const { return lines_.Problem(); }
  std::size_t Calendars() const { return calendars_; }
  bool CalendarOpenAtTheEnd() const { return inCalendar_; }
  std::vector<std::string>& CalendarFaults() { return faults_; }

 private:
  // From its BEGIN to its END: components inside it are part of it, an END of one of them closes
  // what was opened after it.
  void TakeBlock(std::string kind, LogicalLine begin, Block& block) {
    block = {kind, {}, false, calendar_};
    block.lines.push_back(std::move(begin));
    std::vector<std::string> open = {std::move(kind)};
    LogicalLine line;
    while (lines_.Next(line)) {
      if (std::optional<std::string> inner = BeginOrEnd(line.text, "BEGIN")) {
        open.push_back(std::move(*inner));
      } else if (std::optional<std::string> end = BeginOrEnd(line.text, "END")) {
        const auto closed = std::find(open.rbegin(), open.rend(), *end);
        // The calendar's end closes what is open in it: the event is taken as it stands.
        if (closed == open.rend() && *end == "VCALENDAR" && inCalendar_) {
          inCalendar_ = false;
          calendar_ = 0;
          block.whole = true;
          return;
        }
        if (closed != open.rend()) open.erase(std::next(closed).base(), open.end());
        if (open.empty()) {
          block.whole = true;
          block.lines.push_back(std::move(line));
          return;
        }
      }
      block.lines.push_back(std::move(line));
    }
  }

  LineReader lines_;
  bool inCalendar_ = false;
  std::size_t calendar_ = 0, calendars_ = 0;
  std::vector<std::string> faults_;
};

bool IsBeginOrEnd(std::string_view line) {
  return BeginOrEnd(line, "BEGIN") || BeginOrEnd(line, "END");
}

// A line left out of a component before the parser sees it, and why.
struct LineFault {
  std::size_t number;
  std::string why;
};

// The text of a block as the parser is to read it: lines that are no property lines left out
// (each named in faults), empty values left out without a word (RFC 5545 allows them; the
// parser would call them errors), the indent of titles and notes kept.
struct CleanBlock {
  std::string text;
  std::vector<LineFault> faults;
  std::vector<const LogicalLine*> ownLines;  // its properties, not those of components in it
  std::string duration;                      // the value of its DURATION, as written
  std::size_t blankLines = 0, firstBlank = 0;
};

CleanBlock Cleaned(const Block& block) {
  CleanBlock clean;
  int depth = 0;
  for (std::size_t i = 0; i < block.lines.size(); ++i) {
    const LogicalLine& line = block.lines[i];
    if (i + 1 < block.lines.size() && line.blankLines > 0 && clean.blankLines == 0)
      clean.firstBlank = line.firstBlank;
    if (i + 1 < block.lines.size()) clean.blankLines += line.blankLines;
    if (IsBeginOrEnd(line.text)) {
      depth += BeginOrEnd(line.text, "BEGIN") ? 1 : -1;
      clean.text.append(line.text).append("\r\n");
      continue;
    }
    const PropertyLine property = TakenApart(line.text);
    if (!property.fault.empty()) {
      clean.faults.push_back({line.number, property.fault});
      continue;
    }
    if (property.valueStart == line.text.size()) continue;
    if (depth == 1) {
      clean.ownLines.push_back(&line);
      if (property.name == "DURATION" && clean.duration.empty())
        clean.duration = line.text.substr(property.valueStart);
    }
    AppendKeepingIndent(clean.text, line.text, property);
    clean.text.append("\r\n");
  }
  if (BeginOrEnd(block.lines.back().text, "END") != block.kind)
    clean.text.append("END:").append(block.kind).append("\r\n");
  return clean;
}

// The line of the block's own property of that name (not one of a component inside it); empty
// when it has none.
std::string OwnProperty(const Block& block, std::string_view name) {
  int depth = 0;
  for (const LogicalLine& line : block.lines) {
    if (BeginOrEnd(line.text, "BEGIN"))
      ++depth;
    else if (BeginOrEnd(line.text, "END"))
      --depth;
    else if (depth == 1 && TakenApart(line.text).name == name)
      return line.text;
  }
  return {};
}

// What the parser found wrong with a property, said in this program's words.
std::string ParserFault(icalproperty* error, std::string_view line) {
  const PropertyLine property = TakenApart(line);
  const std::string& name = property.name;
  icalparameter* type = icalproperty_get_first_parameter(error, ICAL_XLICERRORTYPE_PARAMETER);
  switch (type ? icalparameter_get_xlicerrortype(type) : ICAL_XLICERRORTYPE_NONE) {
    case ICAL_XLICERRORTYPE_VALUEPARSEERROR:
      return "the value of " + name + " (\"" +
             WrittenText(line.substr(property.valueStart), ShownLength) + "\") cannot be read";
    case ICAL_XLICERRORTYPE_PARAMETERNAMEPARSEERROR:
    case ICAL_XLICERRORTYPE_PARAMETERVALUEPARSEERROR:
      return "a parameter of " + std::string(name) + " cannot be read";
    default:
      return std::string(name) + " cannot be read";
  }
}

// A duration as written (RFC 5545: P2W, P1DT2H30M, -PT5M) in seconds, whatever its size; nothing
// when it is none.
std::optional<std::int64_t> DurationSeconds(std::string_view text) {
  constexpr std::int64_t Most = std::int64_t{1} << 50;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || (text[0] != 'P' && text[0] != 'p')) return std::nullopt;
  text.remove_prefix(1);
  bool time = false, any = false;
  std::int64_t seconds = 0;
  while (!text.empty()) {
    if (text[0] == 'T' || text[0] == 't') {
      time = true;
      text.remove_prefix(1);
      continue;
    }
    std::int64_t number = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])); ++digits)
      number = std::min(Most, number * 10 + (text[digits] - '0'));
    if (digits == 0 || digits == text.size()) return std::nullopt;
    const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(text[digits])));
    const std::int64_t size = !time && unit == 'W'   ? 604800
                              : !time && unit == 'D' ? 86400
                              : time && unit == 'H'  ? 3600
                              : time && unit == 'M'  ? 60
                              : time && unit == 'S'  ? 1
                                                     : 0;
    if (size == 0) return std::nullopt;
    seconds = std::min(Most, seconds + (number > Most / size ? Most : number * size));
    any = true;
    text.remove_prefix(digits + 1);
  }
  if (!any) return std::nullopt;
  return negative ? -seconds : seconds;
}

// libical writes its own warnings on standard error, which is the user's terminal; what it found
// is said by this reader in words of its own, so they are kept from it while it works.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

std::string DateText(chrono::sys_days day) {
  const chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::optional<Moment> MomentOf(const icaltimetype& time, const LocalTimeOfUtc& localTime) {
  if (icaltime_is_null_time(time) || time.year < 1 || time.year > 9999) return std::nullopt;
  const chrono::year_month_day date{chrono::year(time.year),
                                    chrono::month(static_cast<unsigned>(time.month)),
                                    chrono::day(static_cast<unsigned>(time.day))};
  if (!date.ok()) return std::nullopt;
  const chrono::sys_days day(date);
  if (time.is_date) return Moment{day, true};
  if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
      time.second > 60)
    return std::nullopt;
  const chrono::sys_seconds written =
      day + chrono::hours(time.hour) + chrono::minutes(time.minute) + chrono::seconds(time.second);
  if (time.zone == nullptr) return Moment{written, false};  // floating: the same everywhere
  const time_t utc = icaltime_as_timet_with_zone(time, time.zone);
  return Moment{localTime(chrono::sys_seconds(chrono::seconds(utc))), false};
}

Occurrence OccurrenceOf(const Moment& start, chrono::seconds length) {
  Occurrence occurrence;
  occurrence.firstDay = chrono::floor<chrono::days>(start.time);
  occurrence.lastDay = occurrence.firstDay;
  const chrono::sys_seconds end = start.time + length;
  // An end is the first moment after the event: an all-day event ends at the start of the day
  // after it, and one that ends at midnight does not fall on the day that begins then.
  if (length > chrono::seconds(0))
    occurrence.lastDay =
        std::max(occurrence.firstDay, chrono::floor<chrono::days>(end - chrono::seconds(1)));
  if (!start.allDay) {
    occurrence.startTime = chrono::floor<chrono::minutes>(start.time - occurrence.firstDay);
    if (length > chrono::seconds(0) && occurrence.lastDay == occurrence.firstDay)
      occurrence.endTime = chrono::floor<chrono::minutes>(end - occurrence.firstDay);
  }
  return occurrence;
}

// The time written, moved to the day of moment.
icaltimetype OnDayOf(chrono::sys_seconds moment, icaltimetype written) {
  const chrono::year_month_day date(chrono::floor<chrono::days>(moment));
  written.year = static_cast<int>(date.year());
  written.month = static_cast<int>(static_cast<unsigned>(date.month()));
  written.day = static_cast<int>(static_cast<unsigned>(date.day()));
  return written;
}

bool Within(const Occurrence& occurrence, const DateRange& range) {
  return occurrence.lastDay >= range.first && occurrence.firstDay <= range.last;
}

std::string RangeText(const DateRange& range) {
  return DateText(range.first) + " to " + DateText(range.last);
}

// The times an event's rules and dates give, before the exceptions are taken out.
struct Expansion {
  std::vector<Moment> starts;
  bool repeats = false;
  bool endless = false;
  bool cut = false;      // a rule gave more than can be taken
  bool outside = false;  // a rule gave times before or after the range
  bool badRule = false;  // a rule that repeats nothing, taken out
};

// A component keeps one place for walking its properties, which every lookup inside the library
// moves too; so each walk is taken whole before anything is done with what it found.
std::vector<icalproperty*> PropertiesOf(icalcomponent* component, icalproperty_kind kind) {
  std::vector<icalproperty*> properties;
  for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
       p = icalcomponent_get_next_property(component, kind))
    properties.push_back(p);
  return properties;
}

// The calendar of that number in the file, holding the time zones of its own.
icalcomponent* CalendarNumbered(std::map<std::size_t, Component>& calendars, std::size_t number) {
  Component& calendar = calendars[number];
  if (!calendar) calendar.reset(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  return calendar.get();
}

// The events of the file, each with what every override and exception there says about it. Each
// component is parsed alone and read inside a calendar that holds only the time zones of its own.
class CalendarReader {
 public:
  struct Override {
    std::size_t calendar;
    std::string uid;
    Moment moment;
  };

  CalendarReader(const ReadOptions& options, const std::function<void(const CalendarEvent&)>& take,
                 ReadReport& report, std::map<std::size_t, Component>& calendars,
                 const std::vector<Override>& overrides)
      : options_(options),
        take_(take),
        report_(report),
        calendars_(calendars),
        overrides_(overrides) {}

  void Read(const Block& block) {
    if (block.kind == "VTIMEZONE" || block.kind == "VCALENDAR") return;
    CleanBlock clean = Cleaned(block);
    icalcomponent* calendar = CalendarNumbered(calendars_, block.calendar);
    Component parsed = Parse(clean.text);
    if (!parsed) return;
    icalcomponent* component = parsed.get();
    icalcomponent_add_component(calendar, parsed.release());
    if (icalcomponent_isa(component) != ICAL_VEVENT_COMPONENT)
      LeaveOut(component,
               KindName(icalcomponent_isa(component)) + " is no appointment; it is left out");
    else
      ReadEvent(component, block, clean);
    icalcomponent_remove_component(calendar, component);
    icalcomponent_free(component);
  }

 private:
  std::optional<Moment> TimeOf(icalproperty* property, icalcomponent* component) const {
    return MomentOf(icalproperty_get_datetime_with_component(property, component),
                    options_.localTime);
  }

  // A component of a kind the library has no name for is one it does not know.
  static std::string KindName(icalcomponent_kind kind) {
    const char* name = icalcomponent_kind_to_string(kind);
    return name && *name ? std::string("a ") + name : "a component of an unknown kind";
  }

  // "summary" 2024-03-05, for the lines that name an event: the summary as the file writes it.
  std::string Named(icalcomponent* component) const {
    const char* summary = icalcomponent_get_summary(component);
    std::string name = summary && *summary ? "\"" + WrittenText(summary, ShownLength) + "\""
                                           : "an event without a summary";
    icalproperty* start = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (start == nullptr) start = icalcomponent_get_first_property(component, ICAL_DUE_PROPERTY);
    if (start == nullptr) return name + " (no date)";
    const icaltimetype time = icalproperty_get_datetime_with_component(start, component);
    if (const auto moment = MomentOf(time, options_.localTime))
      return name + " " + DateText(chrono::floor<chrono::days>(moment->time));
    const char* written = icalproperty_get_value_as_string(start);
    return name + " " + (written ? WrittenText(written, ShownLength) : "(no date)");
  }

  void LeaveOut(icalcomponent* component, const std::string& why) {
    report_.leftOut.push_back(Named(component) + ": " + why);
  }

  // The lines the parser could not read, found by reading each of the event's own lines alone;
  // only an event it found fault with pays for that.
  std::vector<LineFault> ParserFaults(icalcomponent* event, const CleanBlock& clean) const {
    std::vector<LineFault> faults;
    if (icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY) == nullptr) return faults;
    for (const LogicalLine* line : clean.ownLines) {
      std::string alone = "BEGIN:VEVENT\r\n";
      AppendKeepingIndent(alone, line->text, TakenApart(line->text));
      alone += "\r\nEND:VEVENT\r\n";
      const Component parsed = Parse(alone);
      icalproperty* error =
          parsed ? icalcomponent_get_first_property(parsed.get(), ICAL_XLICERROR_PROPERTY)
                 : nullptr;
      if (error != nullptr) faults.push_back({line->number, ParserFault(error, line->text)});
    }
    if (faults.empty()) faults.push_back({0, "a line of it cannot be read"});
    return faults;
  }

  void ReportFaults(icalcomponent* event, const Block& block, const CleanBlock& clean) {
    std::vector<LineFault> faults = clean.faults;
    for (LineFault& fault : ParserFaults(event, clean)) faults.push_back(std::move(fault));
    std::sort(faults.begin(), faults.end(),
              [](const LineFault& a, const LineFault& b) { return a.number < b.number; });
    for (const LineFault& fault : faults)
      LeaveOut(event, (fault.number ? "line " + std::to_string(fault.number) + ": " : "") +
                          fault.why + "; the line is left out, the rest of the event is taken");
    if (clean.blankLines > 0)
      report_.notices.push_back(Named(event) + ": line " + std::to_string(clean.firstBlank) +
                                (clean.blankLines > 1
                                     ? " and " + std::to_string(clean.blankLines - 1) + " more are"
                                     : " is") +
                                " blank, which no line of an iCalendar file may be; " +
                                (clean.blankLines > 1 ? "they are" : "it is") + " skipped");
    if (!block.whole)
      LeaveOut(event, "the file ends before END:VEVENT, so it may not be whole; it is left out");
  }

  void ReadEvent(icalcomponent* event, const Block& block, const CleanBlock& clean) {
    ReportFaults(event, block, clean);
    if (!block.whole) return;
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
      return LeaveOut(event, "it is cancelled; it is left out");
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (startProperty == nullptr) return LeaveOut(event, "it has no start; it is left out");
    const icaltimetype written = icalproperty_get_datetime_with_component(startProperty, event);
    const std::optional<Moment> start = MomentOf(written, options_.localTime);
    if (!start)
      return LeaveOut(event, "its start is no date of the years 1 to 9999; it is left out");
    NoteUnknownZone(event, startProperty, written);
    const Expansion expansion = Expand(event, written, *start, block.calendar);
    std::string lengthAsGiven;
    const chrono::seconds length = Length(event, *start, clean.duration, lengthAsGiven);
    Take(event, expansion, length, std::move(lengthAsGiven));
  }

  void NoteUnknownZone(icalcomponent* event, icalproperty* start, const icaltimetype& written) {
    icalparameter* zone = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER);
    if (zone == nullptr || written.zone != nullptr) return;
    report_.notices.push_back(Named(event) + ": the time zone \"" +
                              WrittenText(icalparameter_get_tzid(zone), ShownLength) +
                              "\" is known neither to the file nor to the system; the time is "
                              "taken as written");
  }

  // At most LongestEvent; a longer one is said in lengthAsGiven, as the file gives it.
  chrono::seconds Length(icalcomponent* event, const Moment& start, const std::string& duration,
                         std::string& lengthAsGiven) const {
    std::int64_t seconds = start.allDay ? 86400 : 0;
    std::string given;
    if (icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
      const std::optional<Moment> moment = TimeOf(end, event);
      seconds = moment && moment->time > start.time ? (moment->time - start.time).count() : 0;
    } else if (const std::optional<std::int64_t> written = DurationSeconds(duration)) {
      seconds = std::max<std::int64_t>(*written, 0);
      given = " (DURATION " + WrittenText(duration, ShownLength) + ")";
    }
    if (seconds <= LongestEvent.count()) return chrono::seconds(seconds);
    const std::int64_t days = (seconds + 86399) / 86400;
    lengthAsGiven = std::to_string(days) + " days" + given;
    return LongestEvent;
  }

  Expansion Expand(icalcomponent* event, const icaltimetype& written, const Moment& start,
                   std::size_t calendar) {
    Expansion expansion;
    expansion.starts.push_back(start);
    for (icalproperty* p : PropertiesOf(event, ICAL_RRULE_PROPERTY))
      FollowRule(icalproperty_get_rrule(p), written, start, expansion);
    for (icalproperty* p : PropertiesOf(event, ICAL_RDATE_PROPERTY)) {
      expansion.repeats = true;
      if (const auto moment = RepeatDate(event, p, written)) expansion.starts.push_back(*moment);
    }
    std::vector<Moment> exceptions;
    for (icalproperty* p : PropertiesOf(event, ICAL_EXDATE_PROPERTY))
      if (const auto moment = TimeOf(p, event)) exceptions.push_back(*moment);
    const char* uid = icalcomponent_get_uid(event);
    const bool isOverride = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    if (uid != nullptr && !isOverride)
      for (const Override& other : overrides_)
        if (other.calendar == calendar && other.uid == uid) exceptions.push_back(other.moment);
    TakeOut(expansion.starts, exceptions);
    return expansion;
  }

  void FollowRule(const icalrecurrencetype& rule, const icaltimetype& written, const Moment& start,
                  Expansion& expansion) {
    if (rule.freq == ICAL_NO_RECURRENCE) return;
    expansion.repeats = true;
    // The rule's iterator never moves on from an interval of 0.
    if (rule.interval < 1) {
      expansion.badRule = true;
      return;
    }
    expansion.endless |= rule.count == 0 && icaltime_is_null_time(rule.until);
    icalrecur_iterator* steps = icalrecur_iterator_new(rule, written);
    if (steps == nullptr) return;
    const chrono::sys_seconds earliest = chrono::sys_days(options_.range.first) - LongestEvent;
    // A rule without a count can start where the range does, so one that began long ago, or
    // repeats every minute, costs the range and not its whole past; what it skips, the start
    // among it, lies outside the range.
    if (rule.count == 0 && earliest > start.time) {
      icalrecur_iterator_set_start(steps, OnDayOf(earliest, written));
      expansion.outside = true;
    }
    for (long step = 0;; ++step) {
      if (step == MostRuleSteps || expansion.starts.size() == MostOccurrences) {
        expansion.cut = true;
        break;
      }
      const std::optional<Moment> moment =
          MomentOf(icalrecur_iterator_next(steps), options_.localTime);
      if (!moment) break;
      if (chrono::floor<chrono::days>(moment->time) > options_.range.last ||
          moment->time < earliest) {
        expansion.outside = true;
        if (moment->time < earliest) continue;
        break;
      }
      expansion.starts.push_back(*moment);
    }
    icalrecur_iterator_free(steps);
  }

  // A date of RDATE, in the zone its TZID names (the file's own, else the system's).
  std::optional<Moment> RepeatDate(icalcomponent* event, icalproperty* property,
                                   const icaltimetype& written) const {
    const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
    icaltimetype time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
    if (icalparameter* zone = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
      const char* tzid = icalparameter_get_tzid(zone);
      icalcomponent* calendar = icalcomponent_get_parent(event);
      icaltimezone* found = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
      time.zone = found ? found : icaltimezone_get_builtin_timezone(tzid);
    } else if (!icaltime_is_utc(time)) {
      time.zone = written.zone;
    }
    return MomentOf(time, options_.localTime);
  }

  static void TakeOut(std::vector<Moment>& starts, const std::vector<Moment>& exceptions) {
    const auto excepted = [&](const Moment& start) {
      return std::any_of(exceptions.begin(), exceptions.end(), [&](const Moment& exception) {
        return exception.allDay ? chrono::floor<chrono::days>(start.time) == exception.time
                                : start.time == exception.time;
      });
    };
    std::sort(starts.begin(), starts.end(),
              [](const Moment& a, const Moment& b) { return a.time < b.time; });
    starts.erase(std::unique(starts.begin(), starts.end(),
                             [](const Moment& a, const Moment& b) { return a.time == b.time; }),
                 starts.end());
    starts.erase(std::remove_if(starts.begin(), starts.end(), excepted), starts.end());
  }

  void Take(icalcomponent* event, const Expansion& expansion, chrono::seconds length,
            std::string lengthAsGiven) {
    CalendarEvent taken;
    const char* uid = icalcomponent_get_uid(event);
    taken.uid = uid ? uid : "";
    const char* summary = icalcomponent_get_summary(event);
    const char* description = icalcomponent_get_description(event);
    taken.summary = summary ? summary : "";
    taken.description = description ? description : "";
    taken.name = Named(event);
    taken.lengthAsGiven = std::move(lengthAsGiven);
    std::size_t outside = 0;
    const bool limited = expansion.repeats || options_.rangeGiven;
    for (const Moment& start : expansion.starts) {
      const Occurrence occurrence = OccurrenceOf(start, length);
      if (!limited || Within(occurrence, options_.range))
        taken.occurrences.push_back(occurrence);
      else
        ++outside;
    }
    Report(event, expansion, outside);
    if (!taken.occurrences.empty()) take_(taken);
  }

  void Report(icalcomponent* event, const Expansion& expansion, std::size_t outside) {
    const std::string range = RangeText(options_.range);
    if (expansion.endless)
      report_.notices.push_back(Named(event) + ": repeats without end; taken from " + range);
    if (expansion.badRule)
      LeaveOut(event, "its rule has an INTERVAL of 0, which repeats nothing; the rule is left out");
    if (expansion.cut)
      LeaveOut(event, "repeats more often than can be taken; what comes after its first " +
                          std::to_string(MostOccurrences) +
                          " times, or a million steps of its "
                          "rule, is left out");
    if (expansion.endless) return;
    if (expansion.repeats && (outside > 0 || expansion.outside))
      LeaveOut(event, "its times outside " + range + " are left out");
    else if (outside > 0)
      LeaveOut(event, "it falls outside " + range + "; it is left out");
  }

  const ReadOptions& options_;
  const std::function<void(const CalendarEvent&)>& take_;
  ReadReport& report_;
  std::map<std::size_t, Component>& calendars_;  // by number, each holding its time zones
  const std::vector<Override>& overrides_;
};

// The text of a string, as often as it is asked for.
class TextInMemory : public CalendarText {
 public:
  explicit TextInMemory(std::string_view text) : text_(text), rest_(text) {}
  std::size_t Read(std::span<char> into) override {
    const std::size_t count = std::min(into.size(), rest_.size());
    std::memcpy(into.data(), rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
  }
  void Rewind() override { rest_ = text_; }

 private:
  std::string_view text_, rest_;
};

// An event that replaces one time of another: its UID and RECURRENCE-ID as a component of their
// own, for the time it replaces, which depends on the user's zone.
struct Replacing {
  std::size_t calendar;
  std::string text;
};

// What the first pass found, and the text to read again.
struct Surveyed {
  CalendarText* text = nullptr;
  std::unique_ptr<TextInMemory> ownText;
  std::map<std::size_t, Component> calendars;  // by number, each holding its time zones
  std::vector<Replacing> replacing;
};

}  // namespace

struct ParsedCalendar::Tree : Surveyed {};

ParsedCalendar::ParsedCalendar(std::unique_ptr<Tree> tree) : tree_(std::move(tree)) {}
ParsedCalendar::ParsedCalendar(ParsedCalendar&&) noexcept = default;
ParsedCalendar::~ParsedCalendar() = default;

namespace {

// The first pass: the time zones of each calendar into it, the events that replace a time of
// another noted.
std::optional<std::string> Survey(Surveyed& tree) {
  ComponentWalker walker(*tree.text);
  Block block;
  while (walker.Next(block)) {
    if (block.kind == "VTIMEZONE") {
      if (Component zone = Parse(Cleaned(block).text))
        icalcomponent_add_component(CalendarNumbered(tree.calendars, block.calendar),
                                    zone.release());
      continue;
    }
    if (block.kind != "VEVENT") continue;
    const std::string uid = OwnProperty(block, "UID"), id = OwnProperty(block, "RECURRENCE-ID");
    if (!uid.empty() && !id.empty())
      tree.replacing.push_back(
          {block.calendar, "BEGIN:VEVENT\r\n" + uid + "\r\n" + id + "\r\nEND:VEVENT\r\n"});
  }
  if (walker.Problem()) return walker.Problem();
  if (walker.Calendars() == 0) return "it holds no calendar (BEGIN:VCALENDAR)";
  return std::nullopt;
}

std::vector<CalendarReader::Override> Overrides(Surveyed& tree, const ReadOptions& options) {
  std::vector<CalendarReader::Override> overrides;
  for (const Replacing& one : tree.replacing) {
    icalcomponent* calendar = CalendarNumbered(tree.calendars, one.calendar);
    Component parsed = Parse(one.text);
    if (!parsed) continue;
    icalcomponent* event = parsed.get();
    icalcomponent_add_component(calendar, parsed.release());
    icalproperty* id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    const char* uid = icalcomponent_get_uid(event);
    if (id && uid)
      if (const std::optional<Moment> moment =
              MomentOf(icalproperty_get_datetime_with_component(id, event), options.localTime))
        overrides.push_back({one.calendar, uid, *moment});
    icalcomponent_remove_component(calendar, event);
    icalcomponent_free(event);
  }
  return overrides;
}

}  // namespace

Result<ParsedCalendar> ParseICalendar(CalendarText& text) {
  icalerror_set_errors_are_fatal(0);
  auto tree = std::make_unique<ParsedCalendar::Tree>();
  tree->text = &text;
  const QuietStandardError quiet;
  if (std::optional<std::string> why = Survey(*tree))
    return Failure{InvalidFormat, std::move(*why)};
  return ParsedCalendar(std::move(tree));
}

Result<ParsedCalendar> ParseICalendar(std::string_view text) {
  auto owned = std::make_unique<TextInMemory>(text);
  Result<ParsedCalendar> parsed = ParseICalendar(*owned);
  if (parsed) parsed->tree_->ownText = std::move(owned);
  return parsed;
}

ReadReport ParsedCalendar::TakeEvents(const ReadOptions& options,
                                      const std::function<void(const CalendarEvent&)>& take) const {
  ReadReport report;
  const QuietStandardError quiet;
  const std::vector<CalendarReader::Override> overrides = Overrides(*tree_, options);
  CalendarReader reader(options, take, report, tree_->calendars, overrides);
  ComponentWalker walker(*tree_->text);
  Block block;
  while (walker.Next(block)) reader.Read(block);
  report.fileNotices = std::move(walker.CalendarFaults());
  if (walker.CalendarOpenAtTheEnd())
    report.fileNotices.push_back("the file ends before END:VCALENDAR; it may have been cut short");
  return report;
}

std::size_t CalendarFileText::Read(std::span<char> into) {
  try {
    return file_->Read({reinterpret_cast<std::uint8_t*>(into.data()), into.size()});
  } catch (const RuntimeError& error) {
    throw CalendarFileUnreadable{error.reason};
  }
}

void CalendarFileText::Rewind() {
  try {
    file_->Seek(0);
  } catch (const RuntimeError& error) {
    throw CalendarFileUnreadable{error.reason};
  }
}

DateRange DefaultRange(chrono::sys_days today, std::optional<DateRange> held) {
  const chrono::year_month thisMonth =
      chrono::year_month_day(today).year() / chrono::year_month_day(today).month();
  const chrono::year_month lastMonth = thisMonth + chrono::months(11);
  DateRange range{chrono::sys_days(thisMonth / 1), chrono::sys_days(lastMonth / chrono::last)};
  if (held) range = {std::min(range.first, held->first), std::max(range.last, held->last)};
  return range;
}

std::optional<CalendarFile> ReadICalendar(std::string_view text, const ReadOptions& options) {
  const Result<ParsedCalendar> parsed = ParseICalendar(text);
  if (!parsed) return std::nullopt;
  CalendarFile file;
  ReadReport report = parsed->TakeEvents(
      options, [&](const CalendarEvent& event) { file.events.push_back(event); });
  file.problems = std::move(report.leftOut);
  file.problems.insert(file.problems.end(), report.notices.begin(), report.notices.end());
  file.fileProblems = std::move(report.fileNotices);
  return file;
}

}  // namespace temporia
