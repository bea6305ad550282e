// What the last sync of a note file with a vdir left in step: for each day of ours the text both
// sides held then and the tag of its item, for each item from elsewhere the tag it had when it
// was imported. A sync compares both sides with it to tell which side changed. It is kept as a
// small text file beside the note file and only ever replaced whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "interchange/vdir.h"

namespace temporia {

struct SyncedDay {
  std::uint64_t textHash = 0;
  ItemTag tag;
  bool operator==(const SyncedDay&) const = default;
};

struct SyncState {
  std::string directory;  // the vdir, as an absolute path
  std::string identity;   // the note file's, which its items are named by
  std::map<std::chrono::sys_days, SyncedDay> days;
  std::map<std::string, ItemTag> foreign;  // by item name
  bool operator==(const SyncState&) const = default;
};

// A state that does not exist yet is an empty one; nothing, with the reason in problem, for a
// file that cannot be read or is no state of ours.
std::optional<SyncState> ReadSyncState(const std::string& path, std::string& problem);

std::string SyncStateText(const SyncState& state);

}  // namespace temporia
