#include "interchange/note_import.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "interchange/note_text.h"
#include "interchange/stored_notes.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

constexpr std::size_t NoteWidth = 18;
constexpr int FirstNoteLine = TitleLine + 1;
constexpr int NoteLines = LinesPerDay - TitleLine;
constexpr std::uint64_t LastRecordNumber = 32767;  // the program counts records in 16 bits
constexpr int MostDaysOfAnEvent = 366;
constexpr std::size_t ShownLength = 60;  // of text that found no room, in a message

// What an event puts on one day, in code page 437.
struct DayText {
  std::string title;               // empty when the event brings none
  std::vector<std::string> notes;  // each at most 18 characters; an empty one keeps a gap
  std::string overflow;            // what comes after the last note line a day can hold
};

std::string_view TrimLeft(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? "" : text.substr(start);
}

std::string Joined(std::string_view a, std::string_view b) {
  std::string joined(a);
  if (!a.empty() && !b.empty()) joined += ' ';
  return joined.append(b);
}

// The first piece of text that fits width, cut at its last blank when it has one after a word,
// and the rest, which is not copied: wrapping a long text costs its length once.
std::pair<std::string, std::string_view> CutAt(std::string_view text, std::size_t width) {
  if (text.size() <= width) return {std::string(text), ""};
  std::size_t cut = text.substr(0, width + 1).find_last_of(' ');
  if (cut == std::string_view::npos || TrimRight(text.substr(0, cut)).empty()) cut = width;
  return {TrimRight(text.substr(0, cut)), TrimLeft(text.substr(cut))};
}

std::size_t FilledLines(const DayText& text) {
  return static_cast<std::size_t>(std::count_if(
      text.notes.begin(), text.notes.end(), [](const std::string& note) { return !note.empty(); }));
}

// A text that fits stays as it is, leading blanks and all; a longer one is cut into lines. No
// day holds more than five note lines, so what would come after them is kept as it is.
void AppendWrapped(DayText& text, std::string_view line) {
  do {
    if (FilledLines(text) == NoteLines) {
      if (!text.overflow.empty() && !line.empty()) text.overflow += ' ';
      text.overflow.append(TrimLeft(line));
      return;
    }
    auto [piece, rest] = CutAt(line, NoteWidth);
    text.notes.push_back(std::move(piece));
    line = rest;
  } while (!line.empty());
}

std::string ClockText(chrono::minutes time) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(time.count() / 60),
                static_cast<int>(time.count() % 60));
  return text;
}

std::string TimeText(const Occurrence& occurrence) {
  if (!occurrence.startTime) return "";
  std::string text = ClockText(*occurrence.startTime);
  if (occurrence.endTime && *occurrence.endTime != *occurrence.startTime)
    text += "-" + ClockText(*occurrence.endTime);
  return text;
}

std::vector<std::string> DescriptionLines(const std::string& description, bool& replaced) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= description.size()) {
    const std::size_t end = std::min(description.find('\n', start), description.size());
    const Cp437Text line = Utf8ToCp437(std::string_view(description).substr(start, end - start));
    replaced |= line.replaced;
    lines.push_back(TrimRight(line.text));
    start = end + 1;
  }
  DropEmptyEnds(lines);
  return lines;
}

DayText Layout(std::string title, std::string_view noteLead,
               const std::vector<std::string>& description) {
  DayText text{std::move(title), {}, {}};
  if (!noteLead.empty()) AppendWrapped(text, noteLead);
  for (const std::string& line : description) AppendWrapped(text, line);
  return text;
}

bool IsEmpty(const NoteLine& line) {
  return TrimRight(line.View()).empty();
}

bool DayHolds(const MonthRecord& record, int day, const DayText& text) {
  if (!text.overflow.empty()) return false;
  if (!text.title.empty() &&
      TrimRight(record.Line(day, TitleLine).View().substr(0, TitleLength)) != text.title)
    return false;
  return std::all_of(text.notes.begin(), text.notes.end(), [&](const std::string& note) {
    if (note.empty()) return true;
    for (int line = FirstNoteLine; line <= LinesPerDay; ++line)
      if (TrimRight(record.Line(day, line).View()) == note) return true;
    return false;
  });
}

bool HasContent(const DayText& text) {
  return !text.title.empty() || !text.overflow.empty() ||
         std::any_of(text.notes.begin(), text.notes.end(),
                     [](const std::string& note) { return !note.empty(); });
}

std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - std::min(width, text.size()), ' ');
}

struct Placement {
  bool wrote = false;
  std::string unplaced;  // the text that found no empty line
};

bool NotesEmpty(const MonthRecord& record, int day) {
  for (int line = FirstNoteLine; line <= LinesPerDay; ++line)
    if (!IsEmpty(record.Line(day, line))) return false;
  return true;
}

// Into the empty lines of the day, in order. The gaps between the lines keep their place on a
// day without notes; on one that has some, a gap would only take the room of the text after it.
Placement Place(MonthRecord& record, int day, const DayText& text) {
  Placement placement;
  const bool keepGaps = NotesEmpty(record, day);
  if (!text.title.empty() && IsEmpty(record.Line(day, TitleLine))) {
    record.Line(day, TitleLine) = Padded(text.title, TitleLength);
    placement.wrote = true;
  }
  int line = FirstNoteLine;
  for (const std::string& note : text.notes) {
    if (note.empty() && !keepGaps) continue;
    while (line <= LinesPerDay && !IsEmpty(record.Line(day, line))) ++line;
    if (line > LinesPerDay) {
      if (!note.empty()) placement.unplaced = Joined(placement.unplaced, note);
      continue;
    }
    if (!note.empty()) {
      record.Line(day, line) = Padded(note, NoteWidth);
      placement.wrote = true;
    }
    ++line;
  }
  placement.unplaced = Joined(placement.unplaced, text.overflow.substr(0, ShownLength + 1));
  return placement;
}

std::string Shown(const std::string& cp437) {
  return Cp437ToUtf8(cp437.substr(0, ShownLength)) + (cp437.size() > ShownLength ? "..." : "");
}

std::string DateText(chrono::sys_days date) {
  const chrono::year_month_day ymd(date);
  return IsoDate(static_cast<std::uint16_t>(static_cast<int>(ymd.year())),
                 static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month())),
                 static_cast<int>(static_cast<unsigned>(ymd.day())));
}

}  // namespace

struct NoteImport::EventText {
  DayText titleFree;   // for a day whose title is empty
  DayText titleTaken;  // for a day that has a title: the whole summary goes into the notes
};

namespace {

// The summary and description in code page 437, once for all the times of an event.
struct EventWords {
  std::string summary;
  std::vector<std::string> description;
  bool replaced = false;
};

EventWords WordsOf(const CalendarEvent& event) {
  EventWords words;
  const Cp437Text summary = Utf8ToCp437(event.summary);
  words.replaced = summary.replaced;
  words.summary = TrimRight(summary.text);
  words.description = DescriptionLines(event.description, words.replaced);
  return words;
}

}  // namespace

bool NoteImport::Prepare() {
  NoteFileScan scan = ScanNoteFile(file_);
  report_.fileWarnings = std::move(scan.warnings);
  if (scan.trailingBytes > 0) {
    report_.refusal =
        "the note file ends in part of a record, where TEMPORIA would write its next month; "
        "nothing is imported";
    return false;
  }
  recordCount_ = scan.wholeRecords;
  for (StoredMonth& stored : scan.months)
    months_.emplace(std::pair{stored.record.Year, stored.record.Month},
                    MonthTarget{stored.recordNumber, std::move(stored.record)});
  return true;
}

void NoteImport::Take(const CalendarEvent& event) {
  const std::string name = "\"" + ShownText(event.summary.substr(0, 4 * ShownLength)) + "\"";
  const EventWords words = WordsOf(event);
  // The time goes on the first day of each occurrence only; the days after it carry the text.
  const auto textOf = [&](const std::string& time) {
    auto [title, titleRest] = CutAt(words.summary, TitleLength);
    return EventText{Layout(std::move(title), Joined(time, titleRest), words.description),
                     Layout("", Joined(time, words.summary), words.description)};
  };
  std::map<std::string, EventText> textsByTime;
  const auto textAt = [&](const std::string& time) -> const EventText& {
    auto found = textsByTime.find(time);
    if (found == textsByTime.end()) found = textsByTime.emplace(time, textOf(time)).first;
    return found->second;
  };
  const EventText& laterDayText = textAt("");
  bool placed = false, present = true;
  for (const Occurrence& occurrence : event.occurrences) {
    const int days = static_cast<int>((occurrence.lastDay - occurrence.firstDay).count()) + 1;
    if (days > MostDaysOfAnEvent)
      report_.eventWarnings.push_back(name + " " + DateText(occurrence.firstDay) + " lasts " +
                                      std::to_string(days) + " days; only its first " +
                                      std::to_string(MostDaysOfAnEvent) + " are imported");
    const EventText& firstDayText = textAt(TimeText(occurrence));
    for (int n = 0; n < std::min(days, MostDaysOfAnEvent); ++n) {
      const DayResult result = TakeDay(occurrence.firstDay + chrono::days(n),
                                       n == 0 ? firstDayText : laterDayText, name);
      placed |= result == DayResult::Placed;
      present &= result == DayResult::Present;
    }
  }
  if (words.replaced)
    report_.eventWarnings.push_back(name + " has characters that code page 437 lacks; they "
                                           "became ?");
  if (placed) ++report_.eventsPlaced;
  if (present) ++report_.eventsPresent;
}

// Months the file holds are written at their records; new ones are appended in date order.
void NoteImport::Write() {
  std::uint64_t next = recordCount_;
  for (auto& [key, month] : months_)
    if (month.changed && !month.recordNumber) month.recordNumber = next++;
  if (next > LastRecordNumber + 1) {
    report_.refusal = "the note file would need more than 32768 records; nothing is imported";
    return;
  }
  for (const auto& [key, month] : months_) {
    if (!month.changed) continue;
    file_.Seek(*month.recordNumber * MonthRecordSize);
    file_.Write(EncodeMonthRecord(month.record));
    ++report_.recordsWritten;
  }
  file_.Flush();
}

NoteImport::MonthTarget& NoteImport::MonthOf(std::uint16_t year, std::uint16_t month) {
  auto [it, added] = months_.try_emplace({year, month});
  if (added) {
    ClearMonthRecord(it->second.record);
    it->second.record.Month = month;
    it->second.record.Year = year;
  }
  return it->second;
}

NoteImport::DayResult NoteImport::TakeDay(chrono::sys_days date, const EventText& text,
                                          const std::string& name) {
  const chrono::year_month_day ymd(date);
  if (!HasContent(text.titleFree)) return DayResult::Present;
  MonthTarget& month = MonthOf(static_cast<std::uint16_t>(static_cast<int>(ymd.year())),
                               static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month())));
  const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  MonthRecord& record = month.record;
  if (DayHolds(record, day, text.titleFree) || DayHolds(record, day, text.titleTaken))
    return DayResult::Present;
  const bool titleFree = IsEmpty(record.Line(day, TitleLine));
  const Placement placement = Place(record, day, titleFree ? text.titleFree : text.titleTaken);
  if (!placement.unplaced.empty())
    report_.leftOut.push_back(name + " " + DateText(date) + ": no room for \"" +
                              Shown(placement.unplaced) + "\"");
  month.changed |= placement.wrote;
  return placement.wrote ? DayResult::Placed : DayResult::NoRoom;
}

}  // namespace temporia
