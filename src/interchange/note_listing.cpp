/*
 * Turns stored days into UTF-8 listings on a stream. Both text lists go through WriteDay,
 * differing only in whether the weekday is put in. JSON goes through DayListWriter, which keeps no
 * day but only whether one was written, so Finish has to follow the last Write to close the array.
 */
#include "interchange/note_listing.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "calendar/calendar_math.h"
#include "console/padding.h"
#include "interchange/note_text.h"

namespace temporia {

namespace {

constexpr std::size_t DateWidth = 10;     // 2024-03-05
constexpr std::size_t WeekdayWidth = 10;  // " Wednesday"
constexpr std::size_t TitleGap = 2;

// Escapes after the conversion to UTF-8: the bytes of a multibyte character are all 0x80 or above,
// so none is taken for a quote, a backslash or a control character. The cast keeps them from
// comparing as negative where char is signed.
std::string JsonString(std::string_view cp437) {
  std::string out = "\"";
  for (const char c : Cp437ToUtf8(cp437)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string JsonDay(const NoteDay& day) {
  std::string out = "{\"date\": \"" + IsoDate(day.year, day.month, day.day) +
                    "\", \"title\": " + JsonString(day.title) + ", \"notes\": [";
  for (std::size_t i = 0; i < day.notes.size(); ++i)
    out += (i > 0 ? ", " : "") + JsonString(day.notes[i]);
  return out + "]}";
}

std::string WeekdayOf(const NoteDay& day) {
  // c_encoding counts from Sunday as 0, so 2024-03-05, a Tuesday, takes entry 2.
  const std::chrono::weekday weekday{
      std::chrono::sys_days(std::chrono::year(day.year) / static_cast<int>(day.month) / day.day)};
  return " " + std::string(WeekdayNames[weekday.c_encoding()]);
}

// The notes go under the title, past the date (and the weekday).
void WriteDay(std::ostream& out, const NoteDay& day, bool withWeekday) {
  // 12 columns, or 22 with the weekday; the title's line is padded to two less, then given the
  // gap, so title and notes start in the same column.
  const std::string indent(DateWidth + (withWeekday ? WeekdayWidth : 0) + TitleGap, ' ');
  std::string line = IsoDate(day.year, day.month, day.day);
  if (withWeekday) line += WeekdayOf(day);
  if (!day.title.empty())
    line = Padded(line, indent.size() - TitleGap) + std::string(TitleGap, ' ') +
           Cp437ToUtf8(day.title);
  out << line << '\n';
  for (const std::string& note : day.notes) {
    // An empty note still ends its line, which keeps the gap between notes without trailing
    // spaces.
    if (!note.empty()) out << indent << Cp437ToUtf8(note);
    out << '\n';
  }
}

}  // namespace

void WriteTextList(std::ostream& out, const std::vector<NoteDay>& days) {
  for (const NoteDay& day : days) WriteDay(out, day, false);
}

void WriteAgenda(std::ostream& out, const std::vector<NoteDay>& days) {
  for (const NoteDay& day : days) WriteDay(out, day, true);
}

void WriteJsonList(std::ostream& out, const std::vector<NoteDay>& days) {
  DayListWriter writer(out, DayListWriter::Form::Json);
  for (const NoteDay& day : days) writer.Write(day);
  writer.Finish();
}

void DayListWriter::Write(const NoteDay& day) {
  if (form_ == Form::Text) {
    WriteDay(out_, day, false);
    return;
  }
  out_ << (any_ ? ",\n  " : "[\n  ") << JsonDay(day);
  any_ = true;
}

void DayListWriter::Finish() {
  // With no day written the opening bracket is still missing, so both come here.
  if (form_ == Form::Json) out_ << (any_ ? "\n]\n" : "[]\n");
}

}  // namespace temporia
