#include "interchange/icalendar_writer.h"

#include <cstdio>
#include <string_view>

#include "interchange/note_file_identity.h"
#include "interchange/note_text.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

constexpr std::string_view LineEnd = "\r\n";
constexpr std::size_t FoldWidth = 75;  // octets of a content line before it is folded
constexpr std::uint16_t LastYear = 9999;

bool StartsCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// A line of more than 75 octets goes on in continuation lines that start with a blank, each cut
// before a character, never inside one.
std::string Folded(std::string_view line) {
  std::string out;
  std::size_t room = FoldWidth;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && !StartsCharacter(line[cut])) --cut;
    out.append(line.substr(0, cut)).append(LineEnd).append(" ");
    line.remove_prefix(cut);
    room = FoldWidth - 1;
  }
  return out.append(line).append(LineEnd);
}

std::string EscapedText(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\\' || c == ';' || c == ',') out += '\\';
    out += c;
  }
  return out;
}

std::string DateValue(chrono::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::string StampValue(chrono::sys_seconds stamp) {
  const chrono::sys_days day = chrono::floor<chrono::days>(stamp);
  const chrono::hh_mm_ss time(stamp - day);
  char text[16];
  std::snprintf(text, sizeof text, "T%02d%02d%02dZ", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return DateValue(chrono::year_month_day(day)) + text;
}

std::string Description(const NoteDay& day) {
  std::string text;
  for (std::size_t i = 0; i < day.notes.size(); ++i)
    text += (i > 0 ? "\n" : "") + Cp437ToUtf8(day.notes[i]);
  return text;
}

void WriteEvent(std::ostream& out, const NoteDay& day, const std::string& stamp,
                std::string_view identity) {
  const chrono::year_month_day date{chrono::year(day.year), chrono::month(day.month),
                                    chrono::day(static_cast<unsigned>(day.day))};
  const chrono::year_month_day next{chrono::sys_days(date) + chrono::days(1)};
  out << Folded("BEGIN:VEVENT") << Folded("UID:" + EventUid(identity, date))
      << Folded("DTSTAMP:" + stamp) << Folded("DTSTART;VALUE=DATE:" + DateValue(date))
      << Folded("DTEND;VALUE=DATE:" + DateValue(next));
  if (!day.title.empty()) out << Folded("SUMMARY:" + EscapedText(Cp437ToUtf8(day.title)));
  if (!day.notes.empty()) out << Folded("DESCRIPTION:" + EscapedText(Description(day)));
  out << Folded("END:VEVENT");
}

}  // namespace

void WriteICalendar(std::ostream& out, const std::vector<NoteDay>& days, chrono::sys_seconds stamp,
                    std::string_view identity, std::vector<std::string>& warnings) {
  const std::string stampValue = StampValue(stamp);
  out << Folded("BEGIN:VCALENDAR") << Folded("VERSION:2.0")
      << Folded("PRODID:-//TEMPORIA//temporia-notes " TEMPORIA_VERSION "//EN")
      << Folded("CALSCALE:GREGORIAN");
  for (const NoteDay& day : days) {
    if (day.year == 0 || day.year > LastYear) {
      warnings.push_back(IsoDate(day.year, day.month, day.day) +
                         ": iCalendar has no such year; this day is left out");
      continue;
    }
    WriteEvent(out, day, stampValue, identity);
  }
  out << Folded("END:VCALENDAR");
}

}  // namespace temporia
