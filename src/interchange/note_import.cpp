#include "interchange/note_import.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "codepage/utf8.h"
#include "console/padding.h"
#include "interchange/note_text.h"
#include "interchange/stored_notes.h"
#include "platform/dos_errors.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

constexpr int FirstNoteLine = TitleLine + 1;
constexpr int NoteLines = LinesPerDay - TitleLine;
constexpr int MostDaysOfAnEvent = 366;
constexpr std::size_t ShownLength = 60;    // of text that found no room, in a message
constexpr std::size_t MostDaysNamed = 10;  // of one event's days that found no room
// Months taken in hand before the unchanged ones are let go of and the changed ones packed.
constexpr std::size_t MostMonthsInHand = 64;

// A view, not a copy as Trimmed gives: the rest of a long text is passed on many times.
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
  if (cut == std::string_view::npos || Trimmed(text.substr(0, cut)).empty()) cut = width;
  return {Trimmed(text.substr(0, cut)), TrimLeft(text.substr(cut))};
}

std::size_t FilledLines(const DayText& text) {
  return static_cast<std::size_t>(std::count_if(
      text.notes.begin(), text.notes.end(), [](const std::string& note) { return !note.empty(); }));
}

// A text that fits stays as it is, leading blanks and all; a longer one is cut into lines. No
// day holds more than five note lines, so what would come after them is not cut.
void AppendWrapped(DayText& text, std::string_view line) {
  do {
    if (FilledLines(text) == NoteLines) {
      // Kept only as far as a message shows it: an event of many times holds it once a time.
      if (text.overflow.size() > ShownLength) return;
      if (!text.overflow.empty() && !line.empty()) text.overflow += ' ';
      text.overflow.append(TrimLeft(line).substr(0, ShownLength + 1));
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

void NoteChanges(NoteImport::EventWords& words, const Cp437Text& text) {
  words.replaced |= text.replaced;
  for (const char32_t c : text.lacked)
    if (words.lacked.find(c) == std::u32string::npos) words.lacked += c;
  for (const char32_t c : text.plain)
    if (words.plain.find(c) == std::u32string::npos) words.plain += c;
}

std::vector<std::string> DescriptionLines(const std::string& description,
                                          NoteImport::EventWords& words) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= description.size()) {
    const std::size_t end = std::min(description.find('\n', start), description.size());
    const Cp437Text line = Utf8ToCp437(std::string_view(description).substr(start, end - start));
    NoteChanges(words, line);
    lines.push_back(Trimmed(line.text));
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
  return Trimmed(line.View()).empty();
}

std::string LineText(const MonthRecord& record, int day, int line) {
  const std::string_view text = record.Line(day, line).View();
  return Trimmed(line == TitleLine ? text.substr(0, TitleWidth) : text);
}

// The lines of the day that hold the text, in the order of the text; nothing when some of it is
// not there.
std::optional<std::vector<int>> LinesHolding(const MonthRecord& record, int day,
                                             const DayText& text) {
  if (!text.overflow.empty()) return std::nullopt;
  std::vector<int> lines;
  if (!text.title.empty()) {
    if (LineText(record, day, TitleLine) != text.title) return std::nullopt;
    lines.push_back(TitleLine);
  }
  for (const std::string& note : text.notes) {
    if (note.empty()) continue;
    int line = FirstNoteLine;
    while (line <= LinesPerDay && LineText(record, day, line) != note) ++line;
    if (line > LinesPerDay) return std::nullopt;
    lines.push_back(line);
  }
  return lines;
}

bool HasContent(const DayText& text) {
  return !text.title.empty() || !text.overflow.empty() ||
         std::any_of(text.notes.begin(), text.notes.end(),
                     [](const std::string& note) { return !note.empty(); });
}

struct Placement {
  bool wrote = false;
  std::vector<int> lines;  // written, in the order of the text
  std::string unplaced;    // the text that found no empty line
};

bool NotesEmpty(const MonthRecord& record, int day) {
  for (int line = FirstNoteLine; line <= LinesPerDay; ++line)
    if (!IsEmpty(record.Line(day, line))) return false;
  return true;
}

// Into the empty lines of the day, in order. The gaps between the lines keep their place on a
// day without notes when all of the text fits; otherwise a gap would only take the room of the
// text after it, and would be left empty for the same text to fill again at the next import.
Placement Place(MonthRecord& record, int day, const DayText& text) {
  Placement placement;
  const bool keepGaps = NotesEmpty(record, day) && text.overflow.empty() &&
                        text.notes.size() <= static_cast<std::size_t>(NoteLines);
  if (!text.title.empty() && IsEmpty(record.Line(day, TitleLine))) {
    record.Line(day, TitleLine) = Padded(text.title, TitleWidth);
    placement.wrote = true;
    placement.lines.push_back(TitleLine);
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
      placement.lines.push_back(line);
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

namespace {

NoteImport::EventWords WordsOf(const CalendarEvent& event) {
  NoteImport::EventWords words;
  const Cp437Text summary = Utf8ToCp437(event.summary);
  NoteChanges(words, summary);
  words.summary = Trimmed(summary.text);
  words.description = DescriptionLines(event.description, words);
  return words;
}

std::string Utf8Of(const std::u32string& characters, std::string_view between) {
  std::string text;
  for (const char32_t c : characters) {
    if (!text.empty()) text += between;
    AppendUtf8(text, c);
  }
  return text;
}

std::string PlainForms(const std::u32string& characters) {
  std::string text;
  for (const char32_t c : characters)
    text += (text.empty() ? "" : " ") + std::string(PlainFormOf(c));
  return text;
}

}  // namespace

// The store's open took off any part record a save cut short had left at the end.
void NoteImport::Prepare() {
  index_ = IndexNoteFile(*store_);
  report_.fileWarnings = std::move(index_.warnings);
  months_.Index(*store_, index_);
  for (const NoteFileIndex::Entry& entry : index_.months) {
    if (entry.year < 1 || entry.year > 9999) continue;
    const chrono::year_month month = chrono::year(entry.year) / static_cast<int>(entry.month);
    const DateRange range{chrono::sys_days(month / 1), chrono::sys_days(month / chrono::last)};
    held_ = held_
                ? DateRange{std::min(held_->first, range.first), std::max(held_->last, range.last)}
                : range;
  }
}

NoteImport::EventText NoteImport::TextOf(const EventWords& words, const std::string& time) {
  auto [title, titleRest] = CutAt(words.summary, TitleWidth);
  return {Layout(std::move(title), Joined(time, titleRest), words.description),
          Layout("", Joined(time, words.summary), words.description)};
}

std::optional<DateRange> NoteImport::HeldMonths() const {
  return held_;
}

void NoteImport::Take(const CalendarEvent& event, std::vector<PlacedLine>* placed,
                      Placing placing) {
  // An event made by a caller that names nothing is named by its summary and its first day.
  const std::string name = !event.name.empty() ? event.name
                           : event.occurrences.empty()
                               ? "\"" + WrittenText(event.summary, ShownLength) + "\""
                               : "\"" + WrittenText(event.summary, ShownLength) + "\" " +
                                     DateText(event.occurrences.front().firstDay);
  const EventWords words = WordsOf(event);
  // The time goes on the first day of each occurrence only; the days after it carry the text.
  std::map<std::string, EventText> textsByTime;
  const auto textAt = [&](const std::string& time) -> const EventText& {
    auto found = textsByTime.find(time);
    if (found == textsByTime.end()) found = textsByTime.emplace(time, TextOf(words, time)).first;
    return found->second;
  };
  const EventText& laterDayText = textAt("");
  bool anyPlaced = false, present = true, cutShort = false;
  for (const Occurrence& occurrence : event.occurrences) {
    const int days = static_cast<int>((occurrence.lastDay - occurrence.firstDay).count()) + 1;
    if (days > MostDaysOfAnEvent && !cutShort) {
      cutShort = true;  // said once for all the times of the event
      const std::string length =
          event.lengthAsGiven.empty() ? std::to_string(days) + " days" : event.lengthAsGiven;
      WarnAbout(name + ": lasts " + length + "; only its first " +
                std::to_string(MostDaysOfAnEvent) + " days are imported");
    }
    const EventText& firstDayText = textAt(TimeText(occurrence));
    for (int n = 0; n < std::min(days, MostDaysOfAnEvent); ++n) {
      const DayResult result = TakeDay(occurrence.firstDay + chrono::days(n),
                                       n == 0 ? firstDayText : laterDayText, name, placed, placing);
      anyPlaced |= result == DayResult::Placed;
      present &= result == DayResult::Present;
    }
  }
  ReportNoRoom(name);
  ReportChanges(name, words);
  if (anyPlaced) ++report_.eventsPlaced;
  if (present) ++report_.eventsPresent;
  // Only the months of its own note file: a caller's months are the caller's to keep.
  if (&months_ == &own_ && months_.Taken() > MostMonthsInHand) months_.LetGo();
}

void NoteImport::ReportChanges(const std::string& name, const EventWords& words) {
  if (!words.lacked.empty())
    WarnAbout(name + ": code page 437 has no " + Utf8Of(words.lacked, ", ") + "; written as \"?\"");
  if (!words.plain.empty())
    WarnAbout(name + ": " + Utf8Of(words.plain, " ") + " written as their plain forms " +
              PlainForms(words.plain));
}

// Months the file holds are written at their records; new ones are appended in date order.
Result<> NoteImport::Write() {
  if (!months_.Fit())
    return Failure{DiskWriteError,
                   "the note file would need more than 32768 records; nothing is imported"};
  if (const NoteFileSave saved = months_.Write(*store_, report_.recordsWritten); !saved)
    return Failure{saved.Error().code, saved.Error().reason};
  return Done{};
}

void NoteImport::WarnAbout(std::string warning) {
  if (messages_.eventWarning)
    messages_.eventWarning(std::move(warning));
  else
    report_.eventWarnings.push_back(std::move(warning));
}

void NoteImport::LeaveOut(std::string message) {
  if (messages_.leftOut)
    messages_.leftOut(std::move(message));
  else
    report_.leftOut.push_back(std::move(message));
}

// A repeating event that finds full days is named for its first few, and the rest are counted.
void NoteImport::ReportNoRoom(const std::string& name) {
  const std::size_t named = std::min(noRoom_.size(), MostDaysNamed);
  for (std::size_t i = 0; i < named; ++i) LeaveOut(std::move(noRoom_[i]));
  if (noRoom_.size() > named)
    LeaveOut(name + ": no room either on " + std::to_string(noRoom_.size() - named) + " days more");
  noRoom_.clear();
}

NoteImport::DayResult NoteImport::TakeDay(chrono::sys_days date, const EventText& text,
                                          const std::string& name, std::vector<PlacedLine>* placed,
                                          Placing placing) {
  const chrono::year_month_day ymd(date);
  if (!HasContent(text.titleFree)) return DayResult::Present;
  ChangedMonths::Month& month =
      months_.Of(static_cast<std::uint16_t>(static_cast<int>(ymd.year())),
                 static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month())));
  const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  MonthRecord& record = month.record;
  const auto note = [&](const std::vector<int>& lines) {
    if (placed)
      for (const int line : lines) placed->push_back({date, line, LineText(record, day, line)});
  };
  std::optional<std::vector<int>> held = LinesHolding(record, day, text.titleFree);
  if (!held) held = LinesHolding(record, day, text.titleTaken);
  if (held) note(*held);
  if (held || placing == Placing::Finding) return DayResult::Present;
  const bool titleFree = IsEmpty(record.Line(day, TitleLine));
  const Placement placement = Place(record, day, titleFree ? text.titleFree : text.titleTaken);
  note(placement.lines);
  if (!placement.unplaced.empty())
    noRoom_.push_back(name + ": on " + DateText(date) + " no room for \"" +
                      Shown(placement.unplaced) + "\"");
  month.changed |= placement.wrote;
  return placement.wrote ? DayResult::Placed : DayResult::NoRoom;
}

DayText FirstDayText(const CalendarEvent& event, bool& replaced) {
  const NoteImport::EventWords words = WordsOf(event);
  replaced |= words.replaced;
  const std::string time = event.occurrences.empty() ? "" : TimeText(event.occurrences.front());
  DayText text = NoteImport::TextOf(words, time).titleFree;
  if (!text.overflow.empty()) text.notes.push_back(std::exchange(text.overflow, {}));
  return text;
}

Result<ImportReport> ImportEvents(NoteFileStore& store, const std::vector<CalendarEvent>& events) {
  NoteImport import(store);
  import.Prepare();
  for (const CalendarEvent& event : events) import.Take(event);
  if (const Result<> written = import.Write(); !written) return written.Error();
  return import.Report();
}

}  // namespace temporia
