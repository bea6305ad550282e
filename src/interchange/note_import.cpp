#include "interchange/note_import.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "console/padding.h"
#include "interchange/note_text.h"
#include "interchange/stored_notes.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

constexpr std::size_t NoteWidth = 18;
constexpr int FirstNoteLine = TitleLine + 1;
constexpr int MostDaysOfAnEvent = 366;

using MonthKey = std::pair<std::uint16_t, std::uint16_t>;  // year, month

// A month of the note file as the import changes it.
struct MonthTarget {
  std::optional<std::uint64_t> recordNumber;  // none for a month the file does not hold yet
  MonthRecord record;
  bool changed = false;
};

struct EventText {
  DayText titleFree;   // for a day whose title is empty
  DayText titleTaken;  // for a day that has a title: the whole summary goes into the notes
};

std::string Joined(const std::string& a, const std::string& b) {
  return a.empty() || b.empty() ? a + b : a + " " + b;
}

// The first piece of text that fits width, cut at its last blank when it has one after a word,
// and the rest.
std::pair<std::string, std::string> CutAt(std::string_view text, std::size_t width) {
  if (text.size() <= width) return {std::string(text), ""};
  std::size_t cut = text.substr(0, width + 1).find_last_of(' ');
  if (cut == std::string_view::npos || Trimmed(text.substr(0, cut)).empty()) cut = width;
  return {Trimmed(text.substr(0, cut)), Trimmed(text.substr(cut), Side::Left)};
}

// A text that fits stays as it is, leading blanks and all; a longer one is cut into lines.
void AppendWrapped(std::vector<std::string>& lines, std::string text) {
  do {
    auto [line, rest] = CutAt(text, NoteWidth);
    lines.push_back(std::move(line));
    text = std::move(rest);
  } while (!text.empty());
}

std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text = Joined(text, line);
  return text;
}

std::string ClockText(chrono::minutes time) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(time.count() / 60),
                static_cast<int>(time.count() % 60));
  return text;
}

std::string TimeText(const CalendarEvent& event) {
  if (!event.startTime) return "";
  std::string text = ClockText(*event.startTime);
  if (event.endTime && *event.endTime != *event.startTime) text += "-" + ClockText(*event.endTime);
  return text;
}

std::vector<std::string> DescriptionLines(const std::string& description, bool& replaced) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= description.size()) {
    const std::size_t end = std::min(description.find('\n', start), description.size());
    const Cp437Text line = Utf8ToCp437(std::string_view(description).substr(start, end - start));
    replaced |= line.replaced;
    lines.push_back(Trimmed(line.text));
    start = end + 1;
  }
  DropEmptyEnds(lines);
  return lines;
}

DayText Layout(const std::string& title, const std::string& noteLead,
               const std::vector<std::string>& description) {
  DayText text{title, {}};
  if (!noteLead.empty()) AppendWrapped(text.notes, noteLead);
  for (const std::string& line : description) AppendWrapped(text.notes, line);
  return text;
}

// The time is written on the first day only; the days after it carry the event's text alone.
EventText TextOf(const CalendarEvent& event, bool firstDay, bool& replaced) {
  const Cp437Text summaryText = Utf8ToCp437(event.summary);
  replaced |= summaryText.replaced;
  const std::string summary = Trimmed(summaryText.text);
  const std::string time = firstDay ? TimeText(event) : "";
  const std::vector<std::string> description = DescriptionLines(event.description, replaced);
  auto [title, titleRest] = CutAt(summary, TitleWidth);
  return {Layout(title, Joined(time, titleRest), description),
          Layout("", Joined(time, summary), description)};
}

bool IsEmpty(const NoteLine& line) {
  return Trimmed(line.View()).empty();
}

bool DayHolds(const MonthRecord& record, int day, const DayText& text) {
  if (!text.title.empty() &&
      Trimmed(record.Line(day, TitleLine).View().substr(0, TitleWidth)) != text.title)
    return false;
  return std::all_of(text.notes.begin(), text.notes.end(), [&](const std::string& note) {
    if (note.empty()) return true;
    for (int line = FirstNoteLine; line <= LinesPerDay; ++line)
      if (Trimmed(record.Line(day, line).View()) == note) return true;
    return false;
  });
}

bool HasContent(const DayText& text) {
  return !text.title.empty() || std::any_of(text.notes.begin(), text.notes.end(),
                                            [](const std::string& note) { return !note.empty(); });
}

struct Placement {
  bool wrote = false;
  std::vector<std::string> unplaced;  // the text that found no empty line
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
    record.Line(day, TitleLine) = Padded(text.title, TitleWidth);
    placement.wrote = true;
  }
  int line = FirstNoteLine;
  for (const std::string& note : text.notes) {
    if (note.empty() && !keepGaps) continue;
    while (line <= LinesPerDay && !IsEmpty(record.Line(day, line))) ++line;
    if (line > LinesPerDay) {
      if (!note.empty()) placement.unplaced.push_back(note);
      continue;
    }
    if (!note.empty()) {
      record.Line(day, line) = Padded(note, NoteWidth);
      placement.wrote = true;
    }
    ++line;
  }
  return placement;
}

class Import {
 public:
  Import(NoteFileStore& store, ImportReport& report) : store_(store), report_(report) {}

  // The store's open took off any part record a save cut short had left at the end.
  void Prepare() {
    NoteFileScan scan = ScanNoteFile(store_);
    report_.fileWarnings = std::move(scan.warnings);
    recordCount_ = scan.wholeRecords;
    for (StoredMonth& stored : scan.months)
      months_.emplace(MonthKey{stored.record.Year, stored.record.Month},
                      MonthTarget{stored.recordNumber, std::move(stored.record)});
  }

  void Take(const CalendarEvent& event) {
    const std::string name = "event \"" + ShownText(event.summary) + "\"";
    if (event.repeats)
      report_.eventWarnings.push_back(name + " repeats; only its first day, " +
                                      DateText(event.firstDay) + ", is imported");
    const int days = static_cast<int>((event.lastDay - event.firstDay).count()) + 1;
    if (days > MostDaysOfAnEvent)
      report_.eventWarnings.push_back(name + " lasts " + std::to_string(days) +
                                      " days; only its first " + std::to_string(MostDaysOfAnEvent) +
                                      " are imported");
    bool placed = false, present = true, replaced = false;
    const EventText firstDayText = TextOf(event, true, replaced);
    const EventText laterDayText = TextOf(event, false, replaced);
    for (int n = 0; n < std::min(days, MostDaysOfAnEvent); ++n) {
      const chrono::sys_days date = event.firstDay + chrono::days(n);
      switch (TakeDay(date, n == 0 ? firstDayText : laterDayText)) {
        case DayResult::Placed:
          placed = true;
          present = false;
          break;
        case DayResult::NoRoom:
          present = false;
          break;
        case DayResult::Present:
          break;
      }
    }
    if (replaced)
      report_.eventWarnings.push_back(name +
                                      " has characters that code page 437 lacks; they became ?");
    if (placed) ++report_.eventsPlaced;
    if (present) ++report_.eventsPresent;
  }

  // Months the file holds are written at their records; new ones are appended in date order.
  void Write() {
    std::uint64_t next = recordCount_;
    for (auto& [key, month] : months_)
      if (month.changed && !month.recordNumber) month.recordNumber = next++;
    if (next > static_cast<std::uint64_t>(LastRecordNumber) + 1) {
      report_.refusal = "the note file would need more than 32768 records; nothing is imported";
      return;
    }
    std::vector<NumberedRecord> changed;
    for (const auto& [key, month] : months_)
      if (month.changed) changed.push_back({*month.recordNumber, month.record});
    if (const std::optional<NoteFileGone> gone = store_.WriteMonthRecords(changed)) {
      report_.refusal = gone->reason;
      return;
    }
    report_.recordsWritten = static_cast<int>(changed.size());
  }

 private:
  enum class DayResult { Placed, NoRoom, Present };

  static std::string DateText(chrono::sys_days date) {
    const chrono::year_month_day ymd(date);
    return IsoDate(static_cast<std::uint16_t>(static_cast<int>(ymd.year())),
                   static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day())));
  }

  MonthTarget& MonthOf(std::uint16_t year, std::uint16_t month) {
    auto [it, added] = months_.try_emplace({year, month});
    if (added) {
      ClearMonthRecord(it->second.record);
      it->second.record.Month = month;
      it->second.record.Year = year;
    }
    return it->second;
  }

  DayResult TakeDay(chrono::sys_days date, const EventText& text) {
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
      report_.leftOut.push_back(DateText(date) + ": no room for \"" +
                                Cp437ToUtf8(JoinedLines(placement.unplaced)) + "\"");
    month.changed |= placement.wrote;
    return placement.wrote ? DayResult::Placed : DayResult::NoRoom;
  }

  NoteFileStore& store_;
  ImportReport& report_;
  std::uint64_t recordCount_ = 0;
  std::map<MonthKey, MonthTarget> months_;
};

}  // namespace

DayText FirstDayText(const CalendarEvent& event, bool& replaced) {
  return TextOf(event, true, replaced).titleFree;
}

ImportReport ImportEvents(NoteFileStore& store, const std::vector<CalendarEvent>& events) {
  ImportReport report;
  Import import(store, report);
  import.Prepare();
  for (const CalendarEvent& event : events) import.Take(event);
  import.Write();
  return report;
}

}  // namespace temporia
