/*
 * Streams note days to an output as a single VCALENDAR, holding one event in memory at a time. The
 * constructor writes the calendar's head with its closing line cut off, Write turns a day into a
 * VEVENT and sends it out at once, and Finish supplies the closing line. That order is the
 * caller's to keep, as WriteICalendar does. Titles and notes go from code page 437 to UTF-8 on the
 * way.
 */
#include "interchange/icalendar_writer.h"

#include <libical/ical.h>

#include <cstdio>
#include <memory>
#include <string>

#include "interchange/note_file_identity.h"
#include "interchange/note_text.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

constexpr int LastYear = 9999;
constexpr const char* ProductId = "-//TEMPORIA//temporia-notes " TEMPORIA_VERSION "//EN";

struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Made from its text: libical's own date values stop at the year 3000, its reader does not.
icalproperty* DateProperty(std::string_view name, chrono::year_month_day date) {
  // Eight digits and the terminating null fit, as Write lets no year past 9999 through: 2024-03-05
  // becomes DTSTART;VALUE=DATE:20240305.
  char value[16];
  std::snprintf(value, sizeof value, "%04d%02u%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return icalproperty_new_from_string((std::string(name) + ";VALUE=DATE:" + value).c_str());
}

// The line break goes between notes only, so an empty note in the middle stays as a blank line:
// "A", "", "B" gives "A\n\nB".
std::string Description(const NoteDay& day) {
  std::string text;
  for (std::size_t i = 0; i < day.notes.size(); ++i)
    text += (i > 0 ? "\n" : "") + Cp437ToUtf8(day.notes[i]);
  return text;
}

// The caller owns the event returned and must free it; the properties added belong to the event
// and go with it.
icalcomponent* EventOf(const NoteDay& day, const icaltimetype& stamp, std::string_view identity) {
  const chrono::year_month_day date{chrono::year(day.year), chrono::month(day.month),
                                    chrono::day(static_cast<unsigned>(day.day))};
  // DTEND is exclusive, so a one-day event ends on the next day. Going through sys_days carries
  // over month ends: 2024-02-29 gives 2024-03-01.
  const chrono::year_month_day next{chrono::sys_days(date) + chrono::days(1)};
  icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  icalcomponent_add_property(event, icalproperty_new_uid(EventUid(identity, date).c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
  icalcomponent_add_property(event, DateProperty("DTSTART", date));
  // The last day of 9999 has no day after it to end on; without an end, a date is one day.
  if (static_cast<int>(next.year()) <= LastYear)
    icalcomponent_add_property(event, DateProperty("DTEND", next));
  if (!day.title.empty())
    icalcomponent_add_property(event, icalproperty_new_summary(Cp437ToUtf8(day.title).c_str()));
  if (!day.notes.empty())
    icalcomponent_add_property(event, icalproperty_new_description(Description(day).c_str()));
  return event;
}

// The text libical makes of a component, which owns it until it is freed.
void WriteComponent(std::ostream& out, icalcomponent* component, std::string_view cutEnd = {}) {
  // The _r form hands its buffer to the caller, so it is freed here, once the view into it has
  // been written.
  char* text = icalcomponent_as_ical_string_r(component);
  std::string_view written(text);
  // An empty cutEnd matches every text and removes nothing, so events go out whole.
  if (written.ends_with(cutEnd)) written.remove_suffix(cutEnd.size());
  out << written;
  icalmemory_free_buffer(text);
}

// Both cut from the head and written by Finish, so it must match libical's output to the byte,
// line end included; otherwise the head would keep its end and the events would follow a closed
// calendar.
constexpr std::string_view CalendarEnd = "END:VCALENDAR\r\n";

}  // namespace

// The calendar's properties as libical writes them, without the end, which comes after the
// events.
ICalendarWriter::ICalendarWriter(std::ostream& out, chrono::sys_seconds stamp,
                                 std::string_view identity)
    : out_(out), stamp_(stamp), identity_(identity) {
  const Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(ProductId));
  icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
  WriteComponent(out_, calendar.get(), CalendarEnd);
}

void ICalendarWriter::Write(const NoteDay& day, std::vector<std::string>& warnings) {
  if (day.year == 0 || day.year > LastYear) {
    warnings.push_back(IsoDate(day.year, day.month, day.day) +
                       ": iCalendar has no such year; this day is left out");
    return;
  }
  // The 0 makes it a date with a time, not a bare date.
  const icaltimetype stamp = icaltime_from_timet_with_zone(stamp_.time_since_epoch().count(), 0,
                                                           icaltimezone_get_utc_timezone());
  const Component event(EventOf(day, stamp, identity_));
  WriteComponent(out_, event.get());
}

void ICalendarWriter::Finish() {
  out_ << CalendarEnd;
}

void WriteICalendar(std::ostream& out, const std::vector<NoteDay>& days, chrono::sys_seconds stamp,
                    std::string_view identity, std::vector<std::string>& warnings) {
  ICalendarWriter writer(out, stamp, identity);
  for (const NoteDay& day : days) writer.Write(day, warnings);
  writer.Finish();
}

}  // namespace temporia
