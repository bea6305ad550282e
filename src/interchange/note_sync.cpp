#include "interchange/note_sync.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "console/padding.h"
#include "interchange/icalendar_writer.h"
#include "interchange/note_file_identity.h"
#include "interchange/note_import.h"
#include "interchange/note_text.h"
#include "interchange/own_files.h"
#include "interchange/stored_notes.h"
#include "interchange/sync_state.h"
#include "interchange/vdir.h"
#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

using Day = chrono::sys_days;
// The six lines of a day as it shows them: trimmed, the title cut to its 13 characters.
using Lines = std::array<std::string, LinesPerDay>;

constexpr std::size_t NoteLines = LinesPerDay - 1;
constexpr int FirstYear = 1, LastYear = 9999;  // the years iCalendar can write
constexpr std::string_view ItemEnding = ".ics";
constexpr std::size_t ShownSummary = 60;

constexpr std::uint64_t HashStart = 0xcbf29ce484222325, HashPrime = 0x100000001b3;

// 64-bit FNV-1a, from start on.
std::uint64_t Hashed(std::string_view bytes, std::uint64_t start = HashStart) {
  std::uint64_t hash = start;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * HashPrime;
  return hash;
}

std::uint64_t HashOf(const DayText& text) {
  // A mark after each line, so that the same characters cut into other lines hash otherwise.
  std::uint64_t hash = Hashed(text.title + '\xff');
  for (const std::string& note : text.notes) hash = Hashed(note + '\xff', hash);
  return hash;
}

bool IsEmpty(const DayText& text) {
  return text.title.empty() && text.notes.empty();
}

chrono::year_month_day DateOf(Day day) {
  return chrono::year_month_day(day);
}

std::string IsoDateOf(Day day) {
  const chrono::year_month_day date = DateOf(day);
  return IsoDate(static_cast<std::uint16_t>(static_cast<int>(date.year())),
                 static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
                 static_cast<int>(static_cast<unsigned>(date.day())));
}

// The lines as a day's text: the title and the notes from the first to the last that holds
// text, as the note file's days are exported.
DayText TextOf(const Lines& lines) {
  DayText text{lines[0], {lines.begin() + 1, lines.end()}, {}};
  DropEmptyEnds(text.notes);
  return text;
}

// The note file's days as the sync sees and changes them. Only the months being changed are held
// whole; of the others, which days hold text is noted as the file is read.
class NoteDays {
 public:
  // The warnings about the file.
  std::vector<std::string> Load(NoteFileStore& store) {
    index_ = IndexNoteFile(store);
    months_.Index(store, index_);
    for (const NoteFileIndex::Entry& month : index_.months)
      Look(store.ReadMonthRecord(month.recordNumber));
    withText_.shrink_to_fit();
    return std::move(index_.warnings);
  }
  ChangedMonths& Months() { return months_; }

  // The days of the years iCalendar can write that held text as the file was read, in order,
  // as days since 1970-01-01: the room a hundred thousand days need. The days of other years are
  // counted.
  std::vector<std::int32_t> TakeDaysWithText() { return std::move(withText_); }
  int OutOfRange() const { return outOfRange_; }

  Lines Of(Day day) {
    const chrono::year_month_day date = DateOf(day);
    const auto [year, month] = KeyOf(date);
    if (!months_.Holds(year, month) && index_.Find(year, month) == nullptr) return {};
    if (!months_.InHand(year, month)) LetGo();
    return LinesOf(months_.Of(year, month).record,
                   static_cast<int>(static_cast<unsigned>(date.day())));
  }

  // The months only looked at let go of, the changed ones packed, once there are a few: called
  // where no month is in use.
  void LetGo() {
    constexpr std::size_t MonthsKept = 4;
    if (months_.Taken() >= MonthsKept) months_.LetGo();
  }

  void Set(Day day, const Lines& lines) {
    const chrono::year_month_day date = DateOf(day);
    const auto [year, month] = KeyOf(date);
    if (!months_.InHand(year, month)) LetGo();
    ChangedMonths::Month& target = months_.Of(year, month);
    const int dayNumber = static_cast<int>(static_cast<unsigned>(date.day()));
    for (int line = TitleLine; line <= LinesPerDay; ++line) {
      const std::string& text = lines[static_cast<std::size_t>(line - TitleLine)];
      target.record.Line(dayNumber, line) =
          text.empty() ? std::string(NoteWidth, ' ')
                       : Padded(text, line == TitleLine ? TitleWidth : NoteWidth);
    }
    target.changed = true;
  }

  // The changed months the file holds, so that the rest of the sync goes on without them; not
  // while the new ones would need more records than the program can count, as the sync then
  // writes nothing to the note file.
  void SaveHeld(NoteFileStore& store) {
    if (!months_.Fit()) return;
    int written = 0;
    if (const NoteFileSave saved = months_.WriteHeld(store, written); !saved)
      throw RuntimeError(DiskWriteError, saved.Error().reason);
    savedEarlier_ = savedEarlier_ || written > 0;
  }

  // Whether SaveHeld wrote any month.
  bool SavedEarlier() const { return savedEarlier_; }

  // False when the file would need more records than the program can count; nothing is
  // written then.
  bool Write(NoteFileStore& store) {
    if (!months_.Fit()) return false;
    int written = 0;
    // Nothing went into a note file deleted or replaced meanwhile; the months are kept beside it.
    if (const NoteFileSave saved = months_.Write(store, written); !saved)
      throw RuntimeError(DiskWriteError, saved.Error().reason);
    return true;
  }

 private:
  static ChangedMonths::Key KeyOf(chrono::year_month_day date) {
    return {static_cast<std::uint16_t>(static_cast<int>(date.year())),
            static_cast<std::uint16_t>(static_cast<unsigned>(date.month()))};
  }

  void Look(const MonthRecord& record) {
    const int length = MonthLengthOf(record.Month, record.Year);
    for (int day = 1; day <= length; ++day) {
      if (IsEmpty(TextOf(LinesOf(record, day)))) continue;
      if (record.Year < FirstYear || record.Year > LastYear)
        ++outOfRange_;
      else
        withText_.push_back(static_cast<std::int32_t>(
            Day(chrono::year(record.Year) / record.Month / day).time_since_epoch().count()));
    }
  }

  static Lines LinesOf(const MonthRecord& record, int day) {
    Lines lines;
    for (int line = TitleLine; line <= LinesPerDay; ++line) {
      const std::string_view text = record.Line(day, line).View();
      lines[static_cast<std::size_t>(line - TitleLine)] =
          Trimmed(line == TitleLine ? text.substr(0, TitleWidth) : text);
    }
    return lines;
  }

  NoteFileIndex index_;  // which the months are read by
  ChangedMonths months_;
  std::vector<std::int32_t> withText_;
  int outOfRange_ = 0;
  bool savedEarlier_ = false;
};

// A failure of the vdir, of the state or of the conflict copies, which stops the sync where it is,
// deep in its visits of days and items: carried out to SyncNotes, which gives it back. The next
// run finishes what this one left.
struct Stopped {
  Failure failure;
};

template <typename T>
T Must(Result<T> result) {
  if (!result) throw Stopped{result.Error()};
  return std::move(*result);
}

// Text put aside in a file of no name beside the state, until it is read back in the order it
// was put: the items from elsewhere as the next state holds them, in name order, until the state
// is written, and the messages, said once the sync is done. A vdir of many of them would take more
// room than the rest of the sync. They go there in blocks of a few pages.
class Spool {
 public:
  Spool(HostFiles& files, std::string beside) : files_(files), beside_(std::move(beside)) {}

  void Put(std::string_view text) {
    if (!file_) file_ = Must(OpenScratchFile(files_, beside_));
    block_.append(text);
    if (block_.size() >= BlockSize) Must(Guarded([&] { Flush(); }));
  }

  // What was put, in pieces of any length, in the order it was. A failure to read it back throws
  // as the file's reads do, for the write of the state that it is put into to fail.
  void PutBack(const std::function<void(std::string_view)>& put) {
    if (!file_) return;
    Flush();
    file_->Seek(0);
    std::array<std::uint8_t, BlockSize> buffer;
    for (std::size_t count; (count = file_->Read(buffer)) > 0;)
      put(std::string_view(reinterpret_cast<const char*>(buffer.data()), count));
  }

 private:
  static constexpr std::size_t BlockSize = 65536;
  void Flush() {
    file_->Write(std::span(reinterpret_cast<const std::uint8_t*>(block_.data()), block_.size()));
    block_.clear();
  }

  HostFiles& files_;
  std::string beside_;
  std::unique_ptr<HostFile> file_;
  std::string block_;
};

// Messages, each after its length, so that any text comes back as it went.
class MessageSpool {
 public:
  MessageSpool(HostFiles& files, std::string beside) : spool_(files, std::move(beside)) {}

  void Put(std::string_view message) {
    const std::uint64_t length = message.size();
    spool_.Put(std::string_view(reinterpret_cast<const char*>(&length), sizeof length));
    spool_.Put(message);
  }

  void PutBack(const SyncMessages& say) {
    std::string pending;
    spool_.PutBack([&](std::string_view piece) {
      pending.append(piece);
      std::size_t at = 0;
      std::uint64_t length = 0;
      while (pending.size() - at >= sizeof length) {
        std::memcpy(&length, pending.data() + at, sizeof length);
        if (pending.size() - at - sizeof length < length) break;
        say(pending.substr(at + sizeof length, length));
        at += sizeof length + length;
      }
      pending.erase(0, at);
    });
  }

 private:
  Spool spool_;
};

// A line of a day that an item's text went into, as the day's own text is told from it: a vdir of
// many items from elsewhere has a hundred thousand of them.
struct ImportedLine {
  std::int32_t day;  // since 1970-01-01
  std::uint8_t line;
  std::uint64_t textHash;
  static bool Earlier(const ImportedLine& a, const ImportedLine& b) { return a.day < b.day; }
};

// An item in the vdir that is some note file's event of a day, ours or another's.
struct DayItem {
  std::string name;
  ItemTag tag;
  std::string identity;
};

class Sync {
 public:
  Sync(HostFiles& files, NoteFileStore& store, const SyncPlaces& places, std::string_view identity,
       chrono::sys_seconds now, const LocalTimeOfUtc& localTime, SyncReport& report)
      : files_(files),
        store_(store),
        places_(places),
        identity_(identity),
        now_(now),
        localTime_(localTime),
        report_(report),
        import_(notes_.Months(), {[this](std::string warning) { eventWarnings_.Put(warning); },
                                  [this](std::string message) { leftOut_.Put(message); }}),
        spool_(files, places.statePath),
        said_(files, places.statePath),
        eventWarnings_(files, places.statePath),
        leftOut_(files, places.statePath) {}

  // Why nothing was done, once Run refused; a failure that stops it is thrown (Stopped).
  std::optional<Failure> Run() {
    if (Prepare() && ScanNotes()) {
      FollowItems();
      notes_.SaveHeld(store_);
      SyncDays();
      TakeImportReport();
      Finish();
    }
    return std::move(refusal_);
  }

 private:
  bool Refuse(int code, std::string reason) {
    refusal_ = Failure{code, std::move(reason)};
    return false;
  }

  bool Prepare() {
    directory_ = Must(files_.FullNameOf(places_.directory));
    Result<SyncState> state = ReadSyncState(files_, places_.statePath);
    if (!state) return Refuse(state.Error().code, state.Error().reason + "; nothing is synced");
    if (!Belongs(*state)) return false;
    stateChanged_ = state->directory != directory_ || state->identity != identity_;
    state->directory = directory_;
    state->identity = identity_;
    RemoveLeftovers(files_, places_.statePath);
    RemoveLeftovers(files_, directory_ + "/");
    state_ = std::move(*state);
    state_.days.ForEach([&](Day, const SyncedDay& synced) {
      if (synced.other) adoptedItems_.insert(synced.other->name);
    });
    items_ = Must(ListItems(files_, directory_, identity_));
    // As vdirsyncer does: a vdir emptied whole is more likely a mistake than the user's wish.
    const std::size_t left = state_.days.size() + state_.foreignCount;
    if (items_.empty() && left > 0)
      return Refuse(FileNotFound, directory_ + " is empty, but the last sync left " +
                                      std::to_string(left) +
                                      " events there; nothing is synced, no day cleared. To fill "
                                      "it again from the note file, move " +
                                      places_.statePath + " away");
    return true;
  }

  // The state of another vdir, or of the note file under another identity, would take every
  // item of this one for removed, and clear the days.
  bool Belongs(const SyncState& state) {
    const std::string startAgain = "; to sync with " + directory_ + " from the start, move " +
                                   places_.statePath + " away first. Nothing is synced";
    if (!state.directory.empty() && state.directory != directory_)
      return Refuse(AccessDenied, "the note file is synced with " + state.directory + startAgain);
    if (!state.identity.empty() && state.identity != identity_)
      return Refuse(AccessDenied,
                    "the note file's identity is not the one of its last sync, and its "
                    "events in the vdir have other names" +
                        startAgain);
    return true;
  }

  bool ScanNotes() {
    for (std::string& warning : notes_.Load(store_)) Say("the note file: " + std::move(warning));
    if (store_.TrailingBytes() > 0)
      return Refuse(AccessDenied,
                    "the note file ends in part of a record, where TEMPORIA would write its next "
                    "month; nothing is synced");
    return true;
  }

  std::string OwnItemName(Day day) const {
    return EventUid(identity_, DateOf(day)) + std::string(ItemEnding);
  }

  // The item of a day's event as the state keeps it: no name for the note file's own.
  DayItem ItemOf(Day day, const SyncedDay& synced) const {
    if (!synced.other) return {OwnItemName(day), synced.tag, identity_};
    return {synced.other->name, synced.tag, synced.other->identity};
  }

  bool IsKnownDayItem(std::string_view name) const {
    if (adoptedItems_.contains(std::string(name))) return true;
    if (!name.ends_with(ItemEnding)) return false;
    name.remove_suffix(ItemEnding.size());
    const std::optional<chrono::year_month_day> date = DayOfEventUid(name, identity_);
    if (!date) return false;
    const SyncedDay* synced = state_.days.Find(Day(*date));
    return synced != nullptr && !synced->other;
  }

  // The state changed only through these, so that a run that changes nothing writes nothing.
  void Record(Day day, std::uint64_t textHash, const ItemTag& tag, const DayItem& item) {
    const bool own = item.identity == identity_ && item.name == OwnItemName(day);
    const SyncedDay synced{textHash, tag,
                           own ? nullptr : state_.days.Keep(OtherEvent{item.name, item.identity})};
    stateChanged_ |= state_.days.Set(day, synced);
  }
  void Forget(Day day) { stateChanged_ |= state_.days.Erase(day); }
  // An item from elsewhere as the next state holds it; each is given once, in name order.
  void Remember(const std::string& name, const ForeignItem& item, const ForeignItem* before) {
    if (before == nullptr || !(*before == item)) stateChanged_ = true;
    for (const KeptLine& line : item.lines)
      imported_.push_back({line.day, line.line, Hashed(line.text.View())});
    PutForeignItem(name, item, [&](std::string_view text) { spool_.Put(text); });
  }

  void Say(const std::string& message) { said_.Put(message); }

  std::string InDirectory(const std::string& name) const { return directory_ + "/" + name; }

  // Items are read as import reads a file: repetitions over the twelve months from today.
  ReadOptions ItemReading() const {
    const chrono::sys_days today = chrono::floor<chrono::days>(localTime_(now_));
    return {DefaultRange(today, std::nullopt), false, localTime_};
  }

  std::optional<CalendarFile> ReadCalendarItem(const std::string& name) const {
    return ReadICalendar(Must(ReadItem(files_, directory_, name)), ItemReading());
  }

  // The items of the vdir that the last sync did not know, and those from elsewhere that changed
  // or went since, each followed into the note file; the days' events are taken in SyncDays. The
  // state's items from elsewhere are met in name order beside the vdir's names, never all held.
  void FollowItems() {
    imported_.reserve(state_.placedCount);
    ItemList::Position at;
    std::optional<std::string> listed = items_.NextName(at);
    Must(
        ForEachForeignItem(files_, state_, [&](const std::string& name, const ForeignItem& before) {
          for (; listed && *listed < name; listed = items_.NextName(at))
            FollowListed(*listed, nullptr);
          if (!listed || *listed != name) return;
          FollowListed(name, &before);
          listed = items_.NextName(at);
        }));
    for (; listed; listed = items_.NextName(at)) FollowListed(*listed, nullptr);
    Must(ForEachForeignItem(files_, state_, [&](const std::string& name, const ForeignItem& item) {
      if (items_.Find(name, &item.tag)) return;
      FollowRemovedItem(item);
      notes_.LetGo();
      stateChanged_ = true;
    }));
    state_.foreign.clear();  // the spool holds them now
  }

  // before is what the state holds of the item.
  void FollowListed(const std::string& name, const ForeignItem* before) {
    if (IsKnownDayItem(name)) {
      if (before != nullptr) Remember(name, *before, before);
      return;
    }
    const std::optional<ItemTag> tag = items_.Find(name, before ? &before->tag : nullptr);
    if (!tag) return;  // gone since it was listed
    if (before == nullptr)
      TakeNewItem(name, *tag);
    else if (before->tag != *tag || !before->linesKnown)
      FollowChangedItem(name, *tag, *before);
    else
      Remember(name, *before, before);
    notes_.LetGo();
  }

  // An event of a day, of this note file or of another on the same calendar, when the item is
  // one.
  static std::optional<std::pair<Day, std::string>> DayEventIn(const CalendarFile& calendar) {
    if (calendar.events.empty()) return std::nullopt;
    const std::optional<DayEvent> event = DayEventOfUid(calendar.events.front().uid);
    if (!event) return std::nullopt;
    return std::pair{Day(event->day), event->identity};
  }

  void TakeNewItem(const std::string& name, const ItemTag& tag) {
    const std::optional<CalendarFile> calendar = ReadCalendarItem(name);
    if (!calendar) {
      Say(InDirectory(name) + " is not an iCalendar file; it is left alone");
      Remember(name, {tag, "", {}, true, 0}, nullptr);
      return;
    }
    if (const auto event = DayEventIn(*calendar)) {
      newDayItems_[event->first].push_back({name, tag, event->second});
      return;
    }
    ImportItem(name, tag, *calendar);
  }

  // The events of an item from elsewhere into the days, and where their lines went.
  // Finding, for an item the earlier form imported: where its text went is looked up.
  // The lines it went into.
  std::vector<KeptLine> ImportItem(const std::string& name, const ItemTag& tag,
                                   const CalendarFile& calendar,
                                   NoteImport::Placing placing = NoteImport::Placing::IntoFreeLines,
                                   const ForeignItem* before = nullptr) {
    ForeignItem item{tag, Summary(calendar), {}, true, ContentHash(calendar)};
    // Each names the event by its summary and date already; the rest are named by the item.
    for (const std::string& problem : calendar.problems) Say(problem);
    for (const std::string& problem : calendar.fileProblems)
      Say(InDirectory(name) + ": " + problem);
    std::vector<PlacedLine> placed;
    for (const CalendarEvent& event : calendar.events) import_.Take(event, &placed, placing);
    item.lines.reserve(placed.size());
    for (const PlacedLine& line : placed) item.lines.push_back(KeptOf(line));
    Remember(name, item, before);
    return std::move(item.lines);
  }

  // What of an item comes into the days: a phone that saves an event again unchanged, with only
  // a new stamp, changes nothing in them.
  static std::uint64_t ContentHash(const CalendarFile& calendar) {
    std::uint64_t hash = HashStart;
    const auto add = [&](std::int64_t number) {
      hash = Hashed(std::to_string(number) + ' ', hash);
    };
    for (const CalendarEvent& event : calendar.events) {
      hash = Hashed(event.summary + '\xff' + event.description + '\xff', hash);
      for (const Occurrence& occurrence : event.occurrences) {
        add(occurrence.firstDay.time_since_epoch().count());
        add(occurrence.lastDay.time_since_epoch().count());
        add(occurrence.startTime ? occurrence.startTime->count() : -1);
        add(occurrence.endTime ? occurrence.endTime->count() : -1);
      }
      hash = Hashed("\xfe", hash);
    }
    return hash;
  }

  static std::string Summary(const CalendarFile& calendar) {
    return calendar.events.empty()
               ? std::string()
               : "\"" + ShownText(calendar.events.front().summary, ShownSummary) + "\"";
  }

  // "Lunch" 2025-03-04, as the user knows the appointment.
  static std::string Named(const ForeignItem& item, Day day) {
    return (item.summary.empty() ? "an event" : item.summary) + " " + IsoDateOf(day);
  }

  void Clear(Day day, int line) {
    Lines lines = notes_.Of(day);
    lines[static_cast<std::size_t>(line - TitleLine)].clear();
    notes_.Set(day, lines);
  }

  // The lines an item put into the days: those that still hold its text cleared, the others
  // returned, which the calendar changed and which stay as the days' own text.
  std::vector<PlacedLine> ClearLinesOf(const ForeignItem& item) {
    std::vector<PlacedLine> edited;
    for (const KeptLine& kept : item.lines) {
      const PlacedLine placed = PlacedOf(kept);
      const std::string now = notes_.Of(placed.day)[static_cast<std::size_t>(placed.line - 1)];
      if (now == placed.text) {
        Clear(placed.day, placed.line);
        changedDays_.insert(placed.day);
      } else if (!now.empty()) {
        edited.push_back({placed.day, placed.line, now});
      }
    }
    return edited;
  }

  // The item's new text replaces the lines nobody edited since; where the calendar edited some,
  // those stay, and the new version is also kept as a conflict copy.
  void FollowChangedItem(const std::string& name, const ItemTag& tag, const ForeignItem& before) {
    const std::optional<CalendarFile> calendar = ReadCalendarItem(name);
    if (!calendar) {
      Say(InDirectory(name) + " is not an iCalendar file any more; what it brought stays");
      Remember(name, {tag, before.summary, before.lines, true, before.contentHash}, &before);
      return;
    }
    if (const auto event = DayEventIn(*calendar)) {
      // Imported as an event from elsewhere by the earlier form: a day's event after all.
      stateChanged_ = true;
      newDayItems_[event->first].push_back({name, tag, event->second});
      return;
    }
    if (before.linesKnown && ContentHash(*calendar) == before.contentHash) {
      Remember(name, {tag, before.summary, before.lines, true, before.contentHash}, &before);
      return;
    }
    const std::vector<PlacedLine> edited = ClearLinesOf(before);
    // What the earlier form imported and the calendar cleared since does not come back.
    const std::vector<KeptLine> now =
        ImportItem(name, tag, *calendar,
                   before.linesKnown || before.tag != tag ? NoteImport::Placing::IntoFreeLines
                                                          : NoteImport::Placing::Finding,
                   &before);
    std::vector<PlacedLine> stay;
    for (const PlacedLine& line : edited)
      if (std::find(now.begin(), now.end(), KeptOf(line)) == now.end()) stay.push_back(line);
    if (stay.empty() || !before.linesKnown) return;
    const std::string copy = KeepCopy(name);
    for (const PlacedLine& line : stay)
      Say(Named(before, line.day) + ": changed elsewhere, but \"" + Cp437ToUtf8(line.text) +
          "\" was edited in the calendar since the last sync and stays; the other version is "
          "kept in " +
          copy);
  }

  void FollowRemovedItem(const ForeignItem& item) {
    for (const PlacedLine& line : ClearLinesOf(item))
      Say(Named(item, line.day) + ": removed elsewhere, but \"" + Cp437ToUtf8(line.text) +
          "\" was edited in the calendar since the last sync and stays");
  }

  Lines OwnLines(Day day) {
    Lines lines = notes_.Of(day);
    const std::int32_t number = static_cast<std::int32_t>(day.time_since_epoch().count());
    const auto [first, last] = std::equal_range(imported_.begin(), imported_.end(),
                                                ImportedLine{number, 0, 0}, ImportedLine::Earlier);
    for (auto imported = first; imported != last; ++imported)
      if (Hashed(lines[static_cast<std::size_t>(imported->line - 1)]) == imported->textHash)
        lines[static_cast<std::size_t>(imported->line - 1)].clear();
    return lines;
  }

  DayText OwnText(Day day) { return TextOf(OwnLines(day)); }

  // The day's own text replaced by text; the lines of items stay where they are.
  void ChangeOwn(Day day, const DayText& text) {
    const Lines own = OwnLines(day);
    Lines lines = notes_.Of(day);
    bool shared = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      shared |= !lines[i].empty() && own[i].empty();
      if (!own[i].empty()) lines[i].clear();
    }
    std::vector<std::string> rest;
    if (!shared) {
      lines[0] = text.title;
      for (std::size_t i = 0; i < text.notes.size(); ++i)
        (i < NoteLines ? lines[i + 1] : rest.emplace_back()) = text.notes[i];
    } else {
      // Around the items' lines, as import fills a day: into the lines that are free.
      std::vector<std::string> pieces;
      if (!text.title.empty() && !lines[0].empty()) pieces.push_back(text.title);
      if (!text.title.empty() && lines[0].empty()) lines[0] = text.title;
      for (const std::string& note : text.notes)
        if (!note.empty()) pieces.push_back(note);
      std::size_t free = 1;
      for (const std::string& piece : pieces) {
        while (free < lines.size() && !lines[free].empty()) ++free;
        (free < lines.size() ? lines[free] : rest.emplace_back()) = piece;
      }
    }
    notes_.Set(day, lines);
    changedDays_.insert(day);
    if (!rest.empty()) {
      std::string shown;
      for (const std::string& piece : rest) shown += (shown.empty() ? "" : " ") + piece;
      Say(IsoDateOf(day) + ": no room in the day for \"" + Cp437ToUtf8(shown) +
          "\"; it stays in the event and is left out of the note file");
    }
  }

  // Every day that has an event or own text now or had one at the last sync.
  void SyncDays() {
    std::sort(imported_.begin(), imported_.end(), ImportedLine::Earlier);
    const int outOfRange = notes_.OutOfRange();
    std::vector<std::int32_t> days = notes_.TakeDaysWithText();
    if (outOfRange > 0)
      Say("the note file: " + std::to_string(outOfRange) +
          " days of years before 1 or after 9999 are not synced; iCalendar has no such years");
    const auto add = [&](Day day) {
      days.push_back(static_cast<std::int32_t>(day.time_since_epoch().count()));
    };
    days.reserve(days.size() + state_.days.size() + newDayItems_.size());
    state_.days.ForEach([&](Day day, const SyncedDay&) { add(day); });
    for (const auto& [day, items] : newDayItems_) add(day);
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // A first sync adds every day in date order into the state's block; a later one adds a few
    // beside it, and never copies the block to make room for days that hold only items' lines.
    if (state_.days.size() == 0) state_.days.Reserve(days.size());
    for (const std::int32_t day : days) SyncDay(Day(chrono::days(day)));
    report_.daysChanged += static_cast<int>(changedDays_.size());
  }

  void SyncDay(Day day) {
    const DayText own = OwnText(day);
    const SyncedDay* synced = state_.days.Find(day);
    const bool known = synced != nullptr;
    const bool hereChanged = known ? HashOf(own) != synced->textHash : !IsEmpty(own);
    std::vector<DayItem> events;
    if (const auto found = newDayItems_.find(day); found != newDayItems_.end())
      events = found->second;
    if (known) {
      DayItem item = ItemOf(day, *synced);
      if (const std::optional<ItemTag> found = items_.Find(item.name, &item.tag)) {
        item.tag = *found;
        events.push_back(std::move(item));
      }
    }
    std::sort(events.begin(), events.end(),
              [](const DayItem& a, const DayItem& b) { return a.name < b.name; });
    if (events.empty()) {
      if (known)
        SettleRemoved(day, own, hereChanged, *synced);
      else if (!IsEmpty(own))
        Publish(day, {OwnItemName(day), {}, identity_}, own);
      return;
    }
    SettleEvents(day, own, hereChanged, synced, events);
  }

  // The day's event removed from the vdir since the last sync.
  void SettleRemoved(Day day, const DayText& own, bool hereChanged, const SyncedDay synced) {
    if (!hereChanged || IsEmpty(own)) {
      if (!IsEmpty(own)) ChangeOwn(day, {});
      Forget(day);
      return;
    }
    Say(IsoDateOf(day) + ": removed from " + directory_ +
        " but changed in the note file since the last sync; the note file's day stays");
    Publish(day, ItemOf(day, synced), own);
  }

  // One or more events of the day, of this note file or another: the one of the first name
  // stays and carries the text all agree on, the others go. A text changed on both sides keeps
  // the note file's, and the other versions are kept as conflict copies.
  void SettleEvents(Day day, const DayText& own, bool hereChanged, const SyncedDay* synced,
                    const std::vector<DayItem>& events) {
    struct Version {
      const DayItem* item;
      std::optional<DayText> text;
    };
    std::vector<Version> changed;
    const std::optional<DayItem> known =
        synced ? std::optional<DayItem>(ItemOf(day, *synced)) : std::nullopt;
    for (const DayItem& event : events)
      if (!known || event.name != known->name || event.tag != known->tag)
        changed.push_back({&event, ReadDayItem(day, event.name)});
    DayText kept = own;
    if (!hereChanged)
      for (const Version& version : changed)
        if (version.text && *version.text != own) {
          kept = *version.text;
          break;
        }
    for (const Version& version : changed)
      if (!version.text || *version.text != kept)
        KeepConflictCopy(
            day, version.item->name,
            version.text ? "changed in the note file and in " + directory_ + " since the last sync"
                         : "the event in " + directory_ + " holds nothing a day can take");
    if (kept != own) ChangeOwn(day, kept);
    for (std::size_t i = 1; i < events.size(); ++i) Remove(events[i].name);
    const DayItem& target = events.front();
    if (IsEmpty(kept)) {
      Remove(target.name);
      Forget(day);
      return;
    }
    const auto targetChanged = std::find_if(changed.begin(), changed.end(), [&](const Version& v) {
      return v.item->name == target.name;
    });
    const bool holds = targetChanged != changed.end() ? targetChanged->text == kept
                                                      : synced->textHash == HashOf(kept);
    if (holds)
      Record(day, HashOf(OwnText(day)), target.tag, target);
    else
      Publish(day, target, kept);
  }

  void Remove(const std::string& name) {
    Must(RemoveItem(files_, directory_, name));
    directoryChanged_ = true;
    ++report_.itemsRemoved;
  }

  // The day's own text into the item, under the UID it has, and the day synced with it.
  void Publish(Day day, const DayItem& item, const DayText& text) {
    const chrono::year_month_day date = DateOf(day);
    const NoteDay noteDay{static_cast<std::uint16_t>(static_cast<int>(date.year())),
                          static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
                          static_cast<int>(static_cast<unsigned>(date.day())), text.title,
                          text.notes};
    std::ostringstream out;
    std::vector<std::string> warnings;
    WriteICalendar(out, {noteDay}, now_, item.identity, warnings);
    directoryChanged_ = true;
    ++report_.itemsWritten;
    if (written_.size() <= ItemsSyncedOneByOne) written_.push_back(item.name);
    Record(day, HashOf(OwnText(day)), Must(WriteItem(files_, directory_, item.name, out.str())),
           item);
  }

  // The day as an event of a day tells it, cut to what a day holds; nothing when the item holds
  // no event.
  std::optional<DayText> ReadDayItem(Day day, const std::string& name) {
    const std::optional<CalendarFile> calendar = ReadCalendarItem(name);
    if (!calendar || calendar->events.empty()) return std::nullopt;
    bool replaced = false;
    DayText text = FirstDayText(calendar->events.front(), replaced);
    DropEmptyEnds(text.notes);
    if (text.notes.size() > NoteLines) {
      std::string rest;
      for (std::size_t i = NoteLines; i < text.notes.size(); ++i)
        rest += (rest.empty() ? "" : " ") + text.notes[i];
      Say(IsoDateOf(day) + ": the event \"" + Cp437ToUtf8(text.title) +
          "\" has more lines than a day holds; \"" + Cp437ToUtf8(rest) +
          "\" stays there and is left out of the note file");
      text.notes.resize(NoteLines);
      DropEmptyEnds(text.notes);
    }
    return text;
  }

  // A version of an item kept outside the vdir under a name made from its text, so that a run cut
  // short and run again keeps it once; the path of the copy.
  std::string KeepCopy(const std::string& name) {
    const std::string text = Must(ReadItem(files_, directory_, name));
    Must(files_.MakeDirectory(places_.conflictDirectory));
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hashed(text)));
    const std::string stem = name.substr(0, name.size() - ItemEnding.size());
    const std::string copy =
        FullDirectory(places_.conflictDirectory) + "/" + stem + "." + hash + ".ics";
    Must(WriteFileAtomically(files_, copy, text));
    ++report_.conflicts;
    return copy;
  }

  // The directory as the current one makes it whole, for a message to name a copy wherever the
  // user reads it.
  std::string FullDirectory(const std::string& directory) {
    if (directory.starts_with('/')) return directory;
    return Must(files_.FullNameOf(".")) + "/" + directory;
  }

  // The vdir's version of a day the note file's text wins over.
  void KeepConflictCopy(Day day, const std::string& name, const std::string& why) {
    const std::string copy = KeepCopy(name);
    Say(IsoDateOf(day) + ": " + why + "; the note file's day stays, the other version is kept in " +
        copy);
  }

  void TakeImportReport() { report_.eventsImported += import_.Report().eventsPlaced; }

 public:
  // What the sync said, once it is done or refused: its own messages, then those of the events
  // it imported.
  void SayAll(const SyncMessages& say) {
    said_.PutBack(say);
    eventWarnings_.PutBack(say);
    leftOut_.PutBack(say);
  }

 private:
  // The note file first, then the items on the disk, then the state that counts on both.
  void Finish() {
    if (!notes_.Write(store_)) {
      // The months the file holds may have been saved before the days that needed new ones.
      Refuse(DiskWriteError,
             "the note file would need more than 32768 records; " +
                 std::string(notes_.SavedEarlier()
                                 ? "only the changes to months it already held are saved"
                                 : "the note file is left as it was"));
      return;
    }
    if (directoryChanged_) Must(SyncItems(files_, directory_, written_));
    if (stateChanged_)
      Must(WriteFileAtomically(files_, places_.statePath,
                               [&](const std::function<void(std::string_view)>& put) {
                                 PutSyncState(state_, put, [&] { spool_.PutBack(put); });
                               }));
  }

  HostFiles& files_;
  NoteFileStore& store_;
  const SyncPlaces& places_;
  std::string identity_;
  chrono::sys_seconds now_;
  const LocalTimeOfUtc& localTime_;
  SyncReport& report_;
  std::string directory_;
  SyncState state_;
  bool stateChanged_ = false;
  std::unordered_set<std::string> adoptedItems_;  // events of days from other note files
  ItemList items_;
  NoteDays notes_;
  NoteImport import_;
  std::map<Day, std::vector<DayItem>> newDayItems_;  // by the day they are events of
  Spool spool_;
  MessageSpool said_, eventWarnings_, leftOut_;  // the import's said after the sync's own
  std::vector<ImportedLine> imported_;  // of the items from elsewhere, by day once followed
  std::set<Day> changedDays_;
  bool directoryChanged_ = false;
  std::vector<std::string> written_;  // as many as SyncItems needs
  std::optional<Failure> refusal_;
};

}  // namespace

Result<SyncReport, SyncFailure> SyncNotes(HostFiles& files, NoteFileStore& store,
                                          const SyncPlaces& places, std::string_view identity,
                                          chrono::sys_seconds now, const LocalTimeOfUtc& localTime,
                                          const SyncMessages& say) {
  SyncReport report;
  try {
    Sync sync(files, store, places, identity, now, localTime, report);
    std::optional<Failure> refused = sync.Run();
    Must(Guarded([&] { sync.SayAll(say); }));
    if (refused) return SyncFailure{std::move(*refused)};
  } catch (const Stopped& stopped) {
    return SyncFailure{stopped.failure};
  }
  return report;
}

}  // namespace temporia
