#include "interchange/note_sync.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "console/padding.h"
#include "interchange/icalendar_writer.h"
#include "interchange/note_file_identity.h"
#include "interchange/note_import.h"
#include "interchange/note_text.h"
#include "interchange/stored_notes.h"
#include "interchange/sync_state.h"
#include "interchange/vdir.h"
#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

using Day = chrono::sys_days;

constexpr int FirstNoteLine = TitleLine + 1;
constexpr std::size_t NoteLines = LinesPerDay - 1;
constexpr int FirstYear = 1, LastYear = 9999;  // the years iCalendar can write
constexpr std::string_view ItemEnding = ".ics";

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

// The note file's days as the sync sees and changes them.
class NoteDays {
 public:
  void Load(NoteFileScan& scan) { months_.Load(scan); }

  void TakeTexts(const std::vector<NoteDay>& days, int& outOfRange) {
    for (const NoteDay& day : days) {
      if (day.year < FirstYear || day.year > LastYear) {
        ++outOfRange;
        continue;
      }
      const chrono::year_month_day date{chrono::year(day.year), chrono::month(day.month),
                                        chrono::day(static_cast<unsigned>(day.day))};
      texts_.emplace(Day(date), DayText{day.title, day.notes, {}});
    }
  }

  const std::map<Day, DayText>& Texts() const { return texts_; }

  DayText TextOf(Day day) const {
    const auto found = texts_.find(day);
    return found == texts_.end() ? DayText{} : found->second;
  }

  void Set(Day day, const DayText& text) {
    const chrono::year_month_day date = DateOf(day);
    const auto year = static_cast<std::uint16_t>(static_cast<int>(date.year()));
    const auto month = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    const int dayNumber = static_cast<int>(static_cast<unsigned>(date.day()));
    ChangedMonths::Month& target = months_.Of(year, month);
    const std::string blank(NoteWidth, ' ');
    target.record.Line(dayNumber, TitleLine) =
        text.title.empty() ? blank : Padded(text.title, TitleWidth);
    for (std::size_t i = 0; i < NoteLines; ++i)
      target.record.Line(dayNumber, FirstNoteLine + static_cast<int>(i)) =
          i < text.notes.size() ? Padded(text.notes[i], NoteWidth) : blank;
    target.changed = true;
    if (IsEmpty(text))
      texts_.erase(day);
    else
      texts_[day] = text;
  }

  // False when the file would need more records than the program can count; nothing is
  // written then.
  bool Write(NoteFileStore& store) {
    if (!months_.Fit()) return false;
    int written = 0;
    // Nothing went into a note file deleted or replaced meanwhile; the months are kept beside it.
    if (const std::optional<NoteFileGone> gone = months_.Write(store, written))
      throw RuntimeError(DiskWriteError, gone->reason);
    return true;
  }

 private:
  ChangedMonths months_;
  std::map<Day, DayText> texts_;  // the days that hold text
};

std::string AbsolutePath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) throw std::runtime_error(path + ": " + std::strerror(errno));
  return resolved.get();
}

class Sync {
 public:
  Sync(NoteFileStore& store, const SyncPlaces& places, std::string_view identity,
       chrono::sys_seconds now, const LocalTimeOfUtc& localTime, SyncReport& report)
      : store_(store),
        places_(places),
        identity_(identity),
        now_(now),
        localTime_(localTime),
        report_(report) {}

  void Run() {
    if (!Prepare()) return;
    ImportForeignItems();
    if (!report_.refusal.empty() || !ScanNotes()) return;
    SyncKnownDays();
    SyncNewDays();
    TakeNewItems();
    Finish();
  }

 private:
  bool Prepare() {
    directory_ = AbsolutePath(places_.directory);
    std::string problem;
    std::optional<SyncState> state = ReadSyncState(places_.statePath, problem);
    if (!state) {
      report_.refusal = problem + "; nothing is synced";
      return false;
    }
    if (!Belongs(*state)) return false;
    state->directory = directory_;
    state->identity = identity_;
    RemoveLeftovers(places_.statePath);
    RemoveLeftovers(directory_ + "/");
    state_ = *state;
    synced_ = std::move(*state);
    items_ = ListItems(directory_);
    // As vdirsyncer does: a vdir emptied whole is more likely a mistake than the user's wish.
    if (items_.empty() && !state_.days.empty()) {
      report_.refusal = directory_ + " is empty, but the last sync left " +
                        std::to_string(state_.days.size()) +
                        " events there; nothing is synced, no day cleared. To fill it again from "
                        "the note file, move " +
                        places_.statePath + " away";
      return false;
    }
    return true;
  }

  // The state of another vdir, or of the note file under another identity, would take every
  // item of this one for removed, and clear the days.
  bool Belongs(const SyncState& state) {
    const std::string startAgain = "; to sync with " + directory_ + " from the start, move " +
                                   places_.statePath + " away first. Nothing is synced";
    if (!state.directory.empty() && state.directory != directory_)
      report_.refusal = "the note file is synced with " + state.directory + startAgain;
    else if (!state.identity.empty() && state.identity != identity_)
      report_.refusal =
          "the note file's identity is not the one of its last sync, and its "
          "events in the vdir have other names" +
          startAgain;
    return report_.refusal.empty();
  }

  std::string ItemName(Day day) const {
    return EventUid(identity_, DateOf(day)) + std::string(ItemEnding);
  }

  // The day of an item of ours, known by its name; nothing for any other item.
  std::optional<Day> DayOfItem(std::string_view name) const {
    if (!name.ends_with(ItemEnding)) return std::nullopt;
    name.remove_suffix(ItemEnding.size());
    const std::optional<chrono::year_month_day> date = DayOfEventUid(name, identity_);
    if (!date) return std::nullopt;
    return Day(*date);
  }

  void Say(std::string message) { report_.messages.push_back(std::move(message)); }

  std::string InDirectory(const std::string& name) const { return directory_ + "/" + name; }

  // Items are read as import reads a file: repetitions over the twelve months from today.
  ReadOptions ItemReading() const {
    const chrono::sys_days today = chrono::floor<chrono::days>(localTime_(now_));
    return {DefaultRange(today, std::nullopt), false, localTime_};
  }

  // Items of others that are new since the last sync are imported together, before the note
  // file is read, so that the days they fill are synced as days of ours in this same run.
  void ImportForeignItems() {
    std::vector<CalendarEvent> events;
    for (const auto& [name, tag] : items_) {
      if (DayOfItem(name)) continue;
      const auto known = state_.foreign.find(name);
      if (known == state_.foreign.end()) {
        TakeForeignItem(name, events);
        state_.foreign.emplace(name, tag);
      } else if (known->second != tag) {
        Say(InDirectory(name) +
            " changed since it was imported; changes to events from elsewhere are not brought "
            "into the note file");
        known->second = tag;
      }
    }
    std::erase_if(state_.foreign, [&](const auto& known) {
      if (items_.contains(known.first)) return false;
      Say(InDirectory(known.first) +
          " was removed; what it brought into the note file stays there");
      return true;
    });
    if (!events.empty()) Import(events);
  }

  void TakeForeignItem(const std::string& name, std::vector<CalendarEvent>& events) {
    const std::optional<CalendarFile> calendar =
        ReadICalendar(ReadItem(directory_, name), ItemReading());
    if (!calendar) {
      Say(InDirectory(name) + " is not an iCalendar file; it is left alone");
      return;
    }
    for (const std::string& problem : calendar->problems) Say(InDirectory(name) + ": " + problem);
    events.insert(events.end(), calendar->events.begin(), calendar->events.end());
  }

  void Import(const std::vector<CalendarEvent>& events) {
    ImportReport imported = ImportEvents(store_, events);
    if (!imported.refusal.empty()) {
      report_.refusal = imported.refusal;
      return;
    }
    for (std::string& line : imported.eventWarnings) Say(std::move(line));
    for (std::string& line : imported.leftOut) Say(std::move(line));
    report_.eventsImported += imported.eventsPlaced;
  }

  bool ScanNotes() {
    NoteFileScan scan = ScanNoteFile(store_);
    for (std::string& warning : scan.warnings) Say("the note file: " + std::move(warning));
    if (scan.trailingBytes > 0) {
      report_.refusal =
          "the note file ends in part of a record, where TEMPORIA would write its next month; "
          "nothing is synced";
      return false;
    }
    int outOfRange = 0;
    notes_.TakeTexts(DaysWithNotes(scan), outOfRange);
    notes_.Load(scan);
    if (outOfRange > 0)
      Say("the note file: " + std::to_string(outOfRange) +
          " days of years before 1 or after 9999 are not synced; iCalendar has no such years");
    return true;
  }

  // The days of the last sync: whichever side changed since gives its text to the other.
  void SyncKnownDays() {
    for (auto it = state_.days.begin(); it != state_.days.end();) {
      const std::string name = ItemName(it->first);
      const auto item = items_.find(name);
      std::optional<ItemTag> tag;
      if (item != items_.end()) {
        tag = item->second;
        items_.erase(item);
      }
      const std::optional<SyncedDay> settled = Settle(it->first, name, tag, it->second);
      if (settled)
        (it++)->second = *settled;
      else
        it = state_.days.erase(it);
    }
  }

  // The day as both sides hold it once they agree; nothing when neither holds it any more.
  std::optional<SyncedDay> Settle(Day day, const std::string& name,
                                  const std::optional<ItemTag>& tag, const SyncedDay& synced) {
    const DayText here = notes_.TextOf(day);
    const bool hereChanged = HashOf(here) != synced.textHash;
    const bool thereChanged = !tag || *tag != synced.tag;
    if (!thereChanged) return hereChanged ? Publish(day, name, here) : synced;
    if (!tag) {
      if (!hereChanged) {
        if (!IsEmpty(here)) Change(day, {});
        return std::nullopt;
      }
      if (IsEmpty(here)) return std::nullopt;
      Say(IsoDateOf(day) + ": removed from " + directory_ +
          " but changed in the note file since the last sync; the note file's day stays");
      return Publish(day, name, here);
    }
    const std::optional<DayText> theirs = ReadOurItem(day, name);
    if (theirs && *theirs == here) return SyncedDay{HashOf(here), *tag};
    if (theirs && !hereChanged) {
      Change(day, *theirs);
      return SyncedDay{HashOf(*theirs), *tag};
    }
    KeepConflictCopy(day, name,
                     theirs
                         ? "changed in the note file and in " + directory_ + " since the last sync"
                         : "the event in " + directory_ + " holds nothing a day can take");
    return Publish(day, name, here);
  }

  // Days that came into the note file since the last sync. An item of ours that is there
  // already, from a run cut short or from another machine, is taken as it is when it says the
  // same, else it is a conflict.
  void SyncNewDays() {
    for (const auto& [day, here] : notes_.Texts()) {
      if (state_.days.contains(day)) continue;
      const std::string name = ItemName(day);
      const auto item = items_.find(name);
      if (item == items_.end()) {
        if (std::optional<SyncedDay> published = Publish(day, name, here))
          state_.days.emplace(day, *published);
        continue;
      }
      const ItemTag tag = item->second;
      items_.erase(item);
      if (ReadOurItem(day, name) == here) {
        state_.days.emplace(day, SyncedDay{HashOf(here), tag});
        continue;
      }
      KeepConflictCopy(day, name,
                       "new in the note file and in " + directory_ + ", and not the same");
      if (std::optional<SyncedDay> published = Publish(day, name, here))
        state_.days.emplace(day, *published);
    }
  }

  // Items of ours for days the note file leaves empty and the last sync did not know: a note
  // file filled from its vdir, on a new machine or after its state was lost.
  void TakeNewItems() {
    for (const auto& [name, tag] : items_) {
      const std::optional<Day> day = DayOfItem(name);
      if (!day || state_.days.contains(*day)) continue;
      const std::optional<DayText> theirs = ReadOurItem(*day, name);
      if (!theirs) continue;
      Change(*day, *theirs);
      state_.days.emplace(*day, SyncedDay{HashOf(*theirs), tag});
    }
  }

  void Change(Day day, const DayText& text) {
    notes_.Set(day, text);
    ++report_.daysChanged;
  }

  // The day's text into its item, or the item removed when the day is empty.
  std::optional<SyncedDay> Publish(Day day, const std::string& name, const DayText& text) {
    directoryChanged_ = true;
    if (IsEmpty(text)) {
      RemoveItem(directory_, name);
      ++report_.itemsRemoved;
      return std::nullopt;
    }
    const chrono::year_month_day date = DateOf(day);
    const NoteDay noteDay{static_cast<std::uint16_t>(static_cast<int>(date.year())),
                          static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
                          static_cast<int>(static_cast<unsigned>(date.day())), text.title,
                          text.notes};
    std::ostringstream out;
    std::vector<std::string> warnings;
    WriteICalendar(out, {noteDay}, now_, identity_, warnings);
    ++report_.itemsWritten;
    written_.push_back(name);
    return SyncedDay{HashOf(text), WriteItem(directory_, name, out.str())};
  }

  // The day as an item of ours tells it, cut to what a day holds; nothing when the item holds
  // no event.
  std::optional<DayText> ReadOurItem(Day day, const std::string& name) {
    const std::optional<CalendarFile> calendar =
        ReadICalendar(ReadItem(directory_, name), ItemReading());
    if (!calendar || calendar->events.empty()) return std::nullopt;
    bool replaced = false;
    DayText text = FirstDayText(calendar->events.front(), replaced);
    DropEmptyEnds(text.notes);
    if (text.notes.size() > NoteLines) {
      std::string rest;
      for (std::size_t i = NoteLines; i < text.notes.size(); ++i)
        rest += (rest.empty() ? "" : " ") + text.notes[i];
      Say(IsoDateOf(day) + ": the event in " + InDirectory(name) +
          " has more lines than a day holds; \"" + Cp437ToUtf8(rest) +
          "\" stays there and is left out of the note file");
      text.notes.resize(NoteLines);
      DropEmptyEnds(text.notes);
    }
    return text;
  }

  // The vdir's version of a day the note file's text wins over, kept outside the vdir under a
  // name made from its text, so that a run cut short and run again keeps it once.
  void KeepConflictCopy(Day day, const std::string& name, const std::string& why) {
    const std::string text = ReadItem(directory_, name);
    if (::mkdir(places_.conflictDirectory.c_str(), 0777) != 0 && errno != EEXIST)
      throw std::runtime_error(places_.conflictDirectory + ": " + std::strerror(errno));
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hashed(text)));
    const std::string stem = name.substr(0, name.size() - ItemEnding.size());
    const std::string copy =
        std::filesystem::absolute(places_.conflictDirectory) / (stem + "." + hash + ".ics");
    WriteFileAtomically(copy, text);
    ++report_.conflicts;
    Say(IsoDateOf(day) + ": " + why + "; the note file's day stays, the other version is kept in " +
        copy);
  }

  // The note file first, then the items on the disk, then the state that counts on both.
  void Finish() {
    if (!notes_.Write(store_)) {
      report_.refusal =
          "the note file would need more than 32768 records; the note file is left as it was";
      return;
    }
    if (directoryChanged_) SyncItems(directory_, written_);
    if (state_ != synced_) WriteFileAtomically(places_.statePath, SyncStateText(state_));
  }

  NoteFileStore& store_;
  const SyncPlaces& places_;
  std::string identity_;
  chrono::sys_seconds now_;
  const LocalTimeOfUtc& localTime_;
  SyncReport& report_;
  std::string directory_;
  SyncState state_, synced_;
  std::unordered_map<std::string, ItemTag> items_;
  NoteDays notes_;
  bool directoryChanged_ = false;
  std::vector<std::string> written_;
};

}  // namespace

SyncReport SyncNotes(NoteFileStore& store, const SyncPlaces& places, std::string_view identity,
                     chrono::sys_seconds now, const LocalTimeOfUtc& localTime) {
  SyncReport report;
  Sync(store, places, identity, now, localTime, report).Run();
  return report;
}

}  // namespace temporia
