#include "interchange/note_listing.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "interchange/note_text.h"

namespace temporia {

namespace {

constexpr std::string_view NoteIndent = "            ";  // under the title, past the date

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

}  // namespace

void WriteTextList(std::ostream& out, const std::vector<NoteDay>& days) {
  for (const NoteDay& day : days) {
    out << IsoDate(day.year, day.month, day.day);
    if (!day.title.empty()) out << "  " << Cp437ToUtf8(day.title);
    out << '\n';
    for (const std::string& note : day.notes) {
      if (!note.empty()) out << NoteIndent << Cp437ToUtf8(note);
      out << '\n';
    }
  }
}

void WriteJsonList(std::ostream& out, const std::vector<NoteDay>& days) {
  out << '[';
  for (std::size_t i = 0; i < days.size(); ++i)
    out << (i > 0 ? ",\n  " : "\n  ") << JsonDay(days[i]);
  out << (days.empty() ? "]\n" : "\n]\n");
}

}  // namespace temporia
