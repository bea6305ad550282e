// What the last sync of a note file with a vdir left in step: for each day the event of ours that
// carries its own text (its item, the tag the item had and the text it held then), and for each
// item from elsewhere the tag it had and which lines of which days its text went into, with the
// text they got. A sync compares both sides with it to tell which side changed. It is kept as a
// small text file beside the note file and only ever replaced whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/month_record.h"
#include "interchange/note_import.h"
#include "interchange/vdir.h"
#include "platform/host_files.h"

namespace temporia {

// Another note file's event of a day: its item and the identity in its UID.
struct OtherEvent {
  std::string name;
  std::string identity;
  bool operator==(const OtherEvent&) const = default;
};

struct SyncedDay {
  std::uint64_t textHash = 0;  // of the day's own text, as both sides held it
  ItemTag tag;
  // None for the note file's own event, named after its identity and the date: the most days
  // of a large note file, which are kept without the room of two names. The days it is one of
  // keep it (SyncedDays::Keep).
  const OtherEvent* other = nullptr;
  bool operator==(const SyncedDay& that) const {
    return textHash == that.textHash && tag == that.tag &&
           (other && that.other ? *other == *that.other : other == that.other);
  }
};

// A line of a day that an item's text went into, with the text it got, as a state of a large vdir
// keeps a hundred thousand of them: in the room of the line itself.
struct KeptLine {
  std::int32_t day;  // since 1970-01-01
  std::uint8_t line;
  NoteLine text;
  bool operator==(const KeptLine& that) const {
    return day == that.day && line == that.line && text.View() == that.text.View();
  }
};

KeptLine KeptOf(const PlacedLine& placed);
PlacedLine PlacedOf(const KeptLine& kept);

struct ForeignItem {
  ItemTag tag;
  std::string summary;            // as a message shows it
  std::vector<KeptLine> lines;    // in the note file
  bool linesKnown = true;         // false for an item of the earlier form, imported before
  std::uint64_t contentHash = 0;  // of what it brings into the days
  bool operator==(const ForeignItem&) const = default;
};

// The days of a state by date: those read from the file in one sorted block, which a large note
// file needs to keep small, and those a sync adds beside them.
class SyncedDays {
 public:
  using Day = std::chrono::sys_days;

  SyncedDays() = default;
  // Moved, never copied: the days point to the events they keep.
  SyncedDays(SyncedDays&&) = default;
  SyncedDays& operator=(SyncedDays&&) = default;

  // Another note file's event, for the days it is the event of, as long as these are kept.
  const OtherEvent* Keep(OtherEvent other) { return &others_.emplace_back(std::move(other)); }

  // Room for count days in all, before they are read or added: the days a sync adds in date
  // order after the last held join them in the block, and a day found stays where it is while
  // others are added.
  void Reserve(std::size_t count) { read_.reserve(count); }
  // As the file gives them; a day given again is the later one.
  void Read(Day day, SyncedDay synced) { read_.push_back({Number(day), false, synced}); }
  void EndReading();

  // Nothing for a day the state does not hold. The day stays where it is until it is erased.
  const SyncedDay* Find(Day day) const;
  // Whether anything changed.
  bool Set(Day day, SyncedDay synced);
  bool Erase(Day day);
  std::size_t size() const;

  // In date order.
  void ForEach(const std::function<void(Day, const SyncedDay&)>& visit) const;

 private:
  struct Entry {
    std::int32_t day;  // since 1970-01-01
    bool erased;
    SyncedDay synced;
  };
  static std::int32_t Number(Day day) {
    return static_cast<std::int32_t>(day.time_since_epoch().count());
  }
  // Where the day is among those read, or their count.
  std::size_t ReadIndex(Day day) const;

  std::vector<Entry> read_;
  std::map<Day, SyncedDay> added_;
  std::deque<OtherEvent> others_;
};

struct SyncState {
  std::string directory;  // the vdir, as an absolute path
  std::string identity;   // the note file's, which the events it makes are named by
  SyncedDays days;
  // By item name. A state file that gives its items in that order, as ours do, keeps them there
  // and is read again for them (ForEachForeignItem): a vdir of many items from elsewhere would
  // take more room than the rest of the sync.
  std::map<std::string, ForeignItem> foreign;
  std::string itemsIn;   // the file, when the items stay there
  bool earlier = false;  // read in the earlier form
  std::size_t foreignCount = 0;
  std::size_t placedCount = 0;  // the lines of all of them
};

// A state that does not exist yet is an empty one; a file that cannot be read or is no state of
// ours is a failure that says why. A state of the earlier form, which knew only the note file's
// own events of days and not the lines of the others, is read as such.
Result<SyncState> ReadSyncState(HostFiles& files, const std::string& path);

// The items from elsewhere in name order, each whole; a failure when the file they stay in cannot
// be read again.
using ForeignVisit = std::function<void(const std::string& name, const ForeignItem& item)>;
Result<> ForEachForeignItem(HostFiles& files, const SyncState& state, const ForeignVisit& visit);

// The state as its file holds it, line by line to put: the items from elsewhere of the map, and
// after them those of moreItems, which puts each with PutForeignItem.
void PutSyncState(const SyncState& state, const std::function<void(std::string_view)>& put,
                  const std::function<void()>& moreItems = {});
void PutForeignItem(const std::string& name, const ForeignItem& item,
                    const std::function<void(std::string_view)>& put);

}  // namespace temporia
