// What the last sync of a note file with a vdir left in step: for each day the event of ours that
// carries its own text (its item, the tag the item had and the text it held then), and for each
// item from elsewhere the tag it had and which lines of which days its text went into, with the
// text they got. A sync compares both sides with it to tell which side changed. It is kept as a
// small text file beside the note file and only ever replaced whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/note_import.h"
#include "interchange/vdir.h"

namespace temporia {

struct SyncedDay {
  std::uint64_t textHash = 0;  // of the day's own text, as both sides held it
  ItemTag tag;
  // Of another note file's event: its item and the identity in its UID. Both are empty for the
  // note file's own, named after its identity and the date.
  std::string name;
  std::string identity;
  bool operator==(const SyncedDay&) const = default;
};

struct ForeignItem {
  ItemTag tag;
  std::string summary;            // as a message shows it
  std::vector<PlacedLine> lines;  // in the note file
  bool linesKnown = true;         // false for an item of the earlier form, imported before
  std::uint64_t contentHash = 0;  // of what it brings into the days
  bool operator==(const ForeignItem&) const = default;
};

struct SyncState {
  std::string directory;  // the vdir, as an absolute path
  std::string identity;   // the note file's, which the events it makes are named by
  std::map<std::chrono::sys_days, SyncedDay> days;
  std::map<std::string, ForeignItem> foreign;  // by item name
  bool operator==(const SyncState&) const = default;
};

// A state that does not exist yet is an empty one; nothing, with the reason in problem, for a
// file that cannot be read or is no state of ours. A state of the earlier form, which knew only
// the note file's own events of days and not the lines of the others, is read as such.
std::optional<SyncState> ReadSyncState(const std::string& path, std::string& problem);

std::string SyncStateText(const SyncState& state);

}  // namespace temporia
