#include "interchange/icalendar_reader.h"

#include <fcntl.h>
#include <libical/ical.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "interchange/note_text.h"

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

struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct Moment {
  chrono::sys_seconds time;
  bool allDay;
};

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

// Why the text cannot be given to the parser at all, or nothing.
std::optional<std::string> Unreadable(std::string_view text) {
  if (const std::size_t at = text.find('\0'); at != std::string_view::npos)
    return "it holds a NUL byte (at byte " + std::to_string(at) + "), which no text file does";
  std::size_t logical = 0, number = 0, startNumber = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    ++number;
    const bool continues = end > 0 && (text[0] == ' ' || text[0] == '\t');
    logical = continues ? logical + end : end;
    if (!continues) startNumber = number;
    if (logical > LongestLine)
      return "its line " + std::to_string(startNumber) + " is longer than 16 MiB";
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return std::nullopt;
}

// The parser drops the blanks a value begins with, and with them the indent of a title or a note;
// a no-break space for each keeps its place, and becomes a blank again in code page 437.
constexpr std::string_view KeptBlank = "\xC2\xA0";
constexpr std::array<std::string_view, 2> IndentedProperties = {"SUMMARY", "DESCRIPTION"};

bool IsIndentedProperty(std::string_view name) {
  return std::any_of(IndentedProperties.begin(), IndentedProperties.end(), [&](auto known) {
    return known.size() == name.size() &&
           std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
             return a == std::toupper(static_cast<unsigned char>(b));
           });
  });
}

void AppendKeepingIndent(std::string& out, std::string_view line) {
  const std::size_t nameEnd = line.find_first_of(";:");
  if (line.empty() || line[0] == ' ' || line[0] == '\t' || nameEnd == std::string_view::npos ||
      !IsIndentedProperty(line.substr(0, nameEnd))) {
    out.append(line);
    return;
  }
  bool quoted = false;
  std::size_t colon = nameEnd;
  for (; colon < line.size() && (quoted || line[colon] != ':'); ++colon)
    if (line[colon] == '"') quoted = !quoted;
  const std::size_t valueStart = std::min(colon + 1, line.size());
  const std::size_t blanks =
      std::min(line.find_first_not_of(' ', valueStart), line.size()) - valueStart;
  out.append(line.substr(0, valueStart));
  for (std::size_t i = 0; i < blanks; ++i) out.append(KeptBlank);
  out.append(line.substr(valueStart + blanks));
}

std::string KeepingIndents(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size() - 1);
    AppendKeepingIndent(out, text.substr(0, end + 1));
    text.remove_prefix(end + 1);
  }
  return out;
}

void Adopt(Component& root, icalcomponent* component) {
  if (!root) {
    root.reset(component);
    return;
  }
  if (icalcomponent_isa(root.get()) != ICAL_XROOT_COMPONENT) {
    icalcomponent* both = icalcomponent_new(ICAL_XROOT_COMPONENT);
    icalcomponent_add_component(both, root.release());
    root.reset(both);
  }
  icalcomponent_add_component(root.get(), component);
}

// What the text holds, components left open at its end closed and marked by the parser.
Component Parse(std::string_view text) {
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  const std::string kept = KeepingIndents(text);
  Source source{kept};
  icalparser* parser = icalparser_new();
  icalparser_set_gen_data(parser, &source);
  Component root;
  for (;;) {
    char* line = icalparser_get_line(parser, NextPiece);
    if (icalcomponent* done = icalparser_add_line(parser, line)) Adopt(root, done);
    if (line == nullptr) break;
    icalmemory_free_buffer(line);
  }
  // What was left open is closed by the parser, which still owns it and frees it with itself.
  if (icalcomponent* rest = icalparser_clean(parser)) Adopt(root, icalcomponent_new_clone(rest));
  icalparser_free(parser);
  return root;
}

// A component keeps one place for walking its properties and one for its components, which
// every lookup inside the library moves too; so each walk is taken whole before anything is done
// with what it found.
std::vector<icalproperty*> PropertiesOf(icalcomponent* component, icalproperty_kind kind) {
  std::vector<icalproperty*> properties;
  for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
       p = icalcomponent_get_next_property(component, kind))
    properties.push_back(p);
  return properties;
}

std::vector<icalcomponent*> ComponentsOf(icalcomponent* component, icalcomponent_kind kind) {
  std::vector<icalcomponent*> components;
  for (icalcomponent* c = icalcomponent_get_first_component(component, kind); c;
       c = icalcomponent_get_next_component(component, kind))
    components.push_back(c);
  return components;
}

// The calendars of the file, and the file itself when an END out of place has left events outside
// any calendar: they are read all the same.
std::vector<icalcomponent*> CalendarsIn(icalcomponent* root) {
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) return {root};
  std::vector<icalcomponent*> calendars = ComponentsOf(root, ICAL_VCALENDAR_COMPONENT);
  if (!calendars.empty() &&
      icalcomponent_count_components(root, ICAL_ANY_COMPONENT) > static_cast<int>(calendars.size()))
    calendars.push_back(root);
  return calendars;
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

// Text from the file as a message may show it.
std::string Shortened(std::string_view utf8) {
  return ShownText(utf8, ShownLength);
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

// A duration in whole seconds; each of its parts fits 32 bits, so their sum cannot overflow.
chrono::seconds LengthOf(const icaldurationtype& duration) {
  if (duration.is_neg) return chrono::seconds(0);
  const std::int64_t seconds =
      std::int64_t{duration.weeks} * 604800 + std::int64_t{duration.days} * 86400 +
      std::int64_t{duration.hours} * 3600 + std::int64_t{duration.minutes} * 60 + duration.seconds;
  return std::min(chrono::seconds(seconds), LongestEvent);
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

// The events of one calendar, with what every override and exception there says about them.
class CalendarReader {
 public:
  CalendarReader(icalcomponent* calendar, const ReadOptions& options,
                 const std::function<void(const CalendarEvent&)>& take, ReadReport& report)
      : calendar_(calendar), options_(options), take_(take), report_(report) {}

  void Read() {
    NoteCalendarErrors();
    CollectOverrides();
    for (icalcomponent* c : ComponentsOf(calendar_, ICAL_ANY_COMPONENT)) {
      const icalcomponent_kind kind = icalcomponent_isa(c);
      if (kind == ICAL_VEVENT_COMPONENT)
        ReadEvent(c);
      else if (kind != ICAL_VTIMEZONE_COMPONENT && kind != ICAL_VCALENDAR_COMPONENT)
        LeaveOut(c, KindName(kind) + " is no appointment; it is left out");
    }
  }

 private:
  // A component of a kind the library has no name for is one it does not know.
  static std::string KindName(icalcomponent_kind kind) {
    const char* name = icalcomponent_kind_to_string(kind);
    return name && *name ? std::string("a ") + name : "a component of an unknown kind";
  }

  void NoteCalendarErrors() {
    for (icalproperty* p : PropertiesOf(calendar_, ICAL_XLICERROR_PROPERTY))
      report_.notices.push_back(NotWhole(p)
                                    ? "the file ends before END:VCALENDAR; it may have "
                                      "been cut short"
                                    : "the calendar: " + Shortened(icalproperty_get_xlicerror(p)));
  }

  // The parser's mark on a component it had to close itself at the end of the file.
  static bool NotWhole(icalproperty* error) {
    icalparameter* type = icalproperty_get_first_parameter(error, ICAL_XLICERRORTYPE_PARAMETER);
    return type && icalparameter_get_xlicerrortype(type) == ICAL_XLICERRORTYPE_COMPONENTPARSEERROR;
  }

  void CollectOverrides() {
    for (icalcomponent* c : ComponentsOf(calendar_, ICAL_VEVENT_COMPONENT)) {
      icalproperty* id = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
      const char* uid = icalcomponent_get_uid(c);
      if (id == nullptr || uid == nullptr) continue;
      if (const auto moment = TimeOf(id, c)) overrides_[uid].push_back(*moment);
    }
  }

  std::optional<Moment> TimeOf(icalproperty* property, icalcomponent* component) const {
    return MomentOf(icalproperty_get_datetime_with_component(property, component),
                    options_.localTime);
  }

  // "summary" 2024-03-05, for the lines that name an event.
  std::string Named(icalcomponent* component) const {
    const char* summary = icalcomponent_get_summary(component);
    std::string name =
        summary && *summary ? "\"" + Shortened(summary) + "\"" : "an event without a summary";
    icalproperty* start = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (start == nullptr) start = icalcomponent_get_first_property(component, ICAL_DUE_PROPERTY);
    if (start == nullptr) return name + " (no date)";
    const icaltimetype time = icalproperty_get_datetime_with_component(start, component);
    if (const auto moment = MomentOf(time, options_.localTime))
      return name + " " + DateText(chrono::floor<chrono::days>(moment->time));
    const char* written = icalproperty_get_value_as_string(start);
    return name + " " + (written ? Shortened(written) : "(no date)");
  }

  void LeaveOut(icalcomponent* component, const std::string& why) {
    report_.leftOut.push_back(Named(component) + ": " + why);
  }

  // The parser's word on what it could not read: a component that is not whole is left out, a
  // property it could not read is named.
  bool ReadWhole(icalcomponent* event) {
    bool whole = true;
    for (icalproperty* p : PropertiesOf(event, ICAL_XLICERROR_PROPERTY)) {
      if (NotWhole(p)) {
        LeaveOut(event, "the file ends before END:VEVENT, so it may not be whole; it is left out");
        whole = false;
      } else {
        LeaveOut(event, "a line of it cannot be read and is left out (" +
                            Shortened(icalproperty_get_xlicerror(p)) + ")");
      }
    }
    return whole;
  }

  void ReadEvent(icalcomponent* event) {
    if (!ReadWhole(event)) return;
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
      return LeaveOut(event, "it is cancelled; it is left out");
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (startProperty == nullptr) return LeaveOut(event, "it has no start; it is left out");
    const icaltimetype written = icalproperty_get_datetime_with_component(startProperty, event);
    const std::optional<Moment> start = MomentOf(written, options_.localTime);
    if (!start)
      return LeaveOut(event, "its start is no date of the years 1 to 9999; it is left out");
    NoteUnknownZone(event, startProperty, written);
    const Expansion expansion = Expand(event, written, *start);
    Take(event, expansion, Length(event, *start));
  }

  void NoteUnknownZone(icalcomponent* event, icalproperty* start, const icaltimetype& written) {
    icalparameter* zone = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER);
    if (zone == nullptr || written.zone != nullptr) return;
    report_.notices.push_back(Named(event) + ": the time zone \"" +
                              Shortened(icalparameter_get_tzid(zone)) +
                              "\" is known neither to the file nor to the system; the time is "
                              "taken as written");
  }

  chrono::seconds Length(icalcomponent* event, const Moment& start) const {
    if (icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
      const std::optional<Moment> moment = TimeOf(end, event);
      if (!moment || moment->time <= start.time) return chrono::seconds(0);
      return std::min(chrono::duration_cast<chrono::seconds>(moment->time - start.time),
                      LongestEvent);
    }
    if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
      return LengthOf(icalproperty_get_duration(duration));
    return start.allDay ? chrono::seconds(chrono::days(1)) : chrono::seconds(0);
  }

  Expansion Expand(icalcomponent* event, const icaltimetype& written, const Moment& start) {
    Expansion expansion;
    expansion.starts.push_back(start);
    for (icalproperty* p : PropertiesOf(event, ICAL_RRULE_PROPERTY))
      FollowRule(icalproperty_get_rrule(p), written, start, expansion);
    for (icalproperty* p : PropertiesOf(event, ICAL_RDATE_PROPERTY)) {
      expansion.repeats = true;
      if (const auto moment = RepeatDate(p, written)) expansion.starts.push_back(*moment);
    }
    std::vector<Moment> exceptions;
    for (icalproperty* p : PropertiesOf(event, ICAL_EXDATE_PROPERTY))
      if (const auto moment = TimeOf(p, event)) exceptions.push_back(*moment);
    const char* uid = icalcomponent_get_uid(event);
    const bool isOverride = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    if (const auto found = uid ? overrides_.find(uid) : overrides_.end();
        !isOverride && found != overrides_.end())
      exceptions.insert(exceptions.end(), found->second.begin(), found->second.end());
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
    // repeats every minute, costs the range and not its whole past.
    if (rule.count == 0 && earliest > start.time)
      icalrecur_iterator_set_start(steps, OnDayOf(earliest, written));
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
  std::optional<Moment> RepeatDate(icalproperty* property, const icaltimetype& written) const {
    const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
    icaltimetype time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
    if (icalparameter* zone = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
      const char* tzid = icalparameter_get_tzid(zone);
      icaltimezone* found = icalcomponent_get_timezone(calendar_, tzid);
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

  void Take(icalcomponent* event, const Expansion& expansion, chrono::seconds length) {
    CalendarEvent taken;
    const char* uid = icalcomponent_get_uid(event);
    taken.uid = uid ? uid : "";
    const char* summary = icalcomponent_get_summary(event);
    const char* description = icalcomponent_get_description(event);
    taken.summary = summary ? summary : "";
    taken.description = description ? description : "";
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

  icalcomponent* calendar_;
  const ReadOptions& options_;
  const std::function<void(const CalendarEvent&)>& take_;
  ReadReport& report_;
  std::map<std::string, std::vector<Moment>> overrides_;  // by UID
};

}  // namespace

struct ParsedCalendar::Tree {
  Component root;
  std::vector<icalcomponent*> calendars;
};

ParsedCalendar::ParsedCalendar(std::unique_ptr<Tree> tree) : tree_(std::move(tree)) {}
ParsedCalendar::ParsedCalendar(ParsedCalendar&&) noexcept = default;
ParsedCalendar::~ParsedCalendar() = default;

std::optional<ParsedCalendar> ParseICalendar(std::string_view text, std::string& problem) {
  icalerror_set_errors_are_fatal(0);
  if (const std::optional<std::string> why = Unreadable(text)) {
    problem = *why;
    return std::nullopt;
  }
  auto tree = std::make_unique<ParsedCalendar::Tree>();
  const QuietStandardError quiet;
  tree->root = Parse(text);
  if (tree->root) tree->calendars = CalendarsIn(tree->root.get());
  if (tree->calendars.empty()) {
    problem = "it holds no calendar (BEGIN:VCALENDAR)";
    return std::nullopt;
  }
  return ParsedCalendar(std::move(tree));
}

ReadReport ParsedCalendar::TakeEvents(const ReadOptions& options,
                                      const std::function<void(const CalendarEvent&)>& take) const {
  ReadReport report;
  const QuietStandardError quiet;
  for (icalcomponent* calendar : tree_->calendars)
    CalendarReader(calendar, options, take, report).Read();
  return report;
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
  std::string problem;
  const std::optional<ParsedCalendar> parsed = ParseICalendar(text, problem);
  if (!parsed) return std::nullopt;
  CalendarFile file;
  ReadReport report = parsed->TakeEvents(
      options, [&](const CalendarEvent& event) { file.events.push_back(event); });
  file.problems = std::move(report.leftOut);
  file.problems.insert(file.problems.end(), report.notices.begin(), report.notices.end());
  return file;
}

}  // namespace temporia
