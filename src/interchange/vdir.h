// A vdir: a directory of iCalendar files, one item each, as vdirsyncer keeps it in step with a
// server. Items are written whole under a hidden temporary name and renamed into place, so that
// neither vdirsyncer nor an interrupted run ever sees half an item. Everything goes through the
// machine's files; a failure comes back as a failed Result naming the file and the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace temporia {

// What tells a changed item from an unchanged one without reading it: inode, size and time of
// the last change. Every write by rename, ours and vdirsyncer's, gives the file a new inode.
// Held as numbers, not as its text: a sync keeps one for every item of a large vdir.
struct ItemTag {
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const ItemTag&) const = default;
};

// INODE.SIZE.SECONDS.NANOSECONDS; nothing for a text that is no tag.
std::string TagText(const ItemTag& tag);
std::optional<ItemTag> TagOfText(std::string_view text);

// The items of a directory (files ending in .ics), by name, each with a hash of its tag. The events
// of days of the note file of identity, most items of a large vdir, are held as their day; the
// names of the others end to end in one block.
class ItemList {
 public:
  ItemList() = default;
  ItemList(HostFiles& files, std::string directory, std::string identity)
      : files_(&files), directory_(std::move(directory)), identity_(std::move(identity)) {}

  // Each name told first, in a pass of its own, so that the list is made at its size and never
  // grows by copying itself.
  void Expect(std::string_view name);
  void Reserve();
  void Add(std::string_view name, const ItemTag& tag);
  void Sort();  // before any look-up

  bool empty() const { return others_.empty() && own_.empty(); }
  // Where NextName is among the names.
  struct Position {
    std::size_t own = 0, other = 0;
  };
  // The names one at a time, in order, from position on, which moves past it; nothing after the
  // last.
  std::optional<std::string> NextName(Position& position) const;
  // Nothing for an item not listed. The tag is expected when the item was listed with that tag,
  // else it is looked up again, the one the item has now: one changed since is read as changed,
  // one gone since as not listed.
  std::optional<ItemTag> Find(std::string_view name, const ItemTag* expected = nullptr) const;

 private:
  struct Other {
    std::uint32_t nameStart;
    std::uint32_t nameLength;
    std::uint64_t tagHash;
  };
  struct Own {
    std::int32_t day;  // since 1970-01-01
    std::uint64_t tagHash;
  };
  std::string_view NameOf(const Other& item) const {
    return std::string_view(names_).substr(item.nameStart, item.nameLength);
  }
  std::optional<std::int32_t> OwnDay(std::string_view name) const;
  std::string OwnName(std::int32_t day) const;

  HostFiles* files_ = nullptr;
  std::string directory_;
  std::string identity_;
  std::string names_;
  std::vector<Other> others_;
  std::vector<Own> own_;
  std::size_t expectedOwn_ = 0, expectedOthers_ = 0, expectedBytes_ = 0;
};

// Hidden files, among them the temporary ones of a write, are not items. identity is the note
// file's.
Result<ItemList> ListItems(HostFiles& files, const std::string& directory,
                           const std::string& identity);

// What writes cut short left behind: the temporary files of every item when path is a directory
// with a slash at its end, else those of the file path. The caller is the only one to write there.
void RemoveLeftovers(HostFiles& files, const std::string& path);

Result<std::string> ReadItem(HostFiles& files, const std::string& directory,
                             const std::string& name);

// The tag of the item now in place.
Result<ItemTag> WriteItem(HostFiles& files, const std::string& directory, const std::string& name,
                          std::string_view text);

// An item that is gone already is no failure.
Result<> RemoveItem(HostFiles& files, const std::string& directory, const std::string& name);

// The items written since, and the removals, are on the disk when this returns. Beyond this many
// items written, their names are not needed: the whole file system is synced at once.
inline constexpr std::size_t ItemsSyncedOneByOne = 32;
Result<> SyncItems(HostFiles& files, const std::string& directory,
                   const std::vector<std::string>& written);

// Any other file replaced whole the same way, and on the disk when this returns.
Result<> WriteFileAtomically(HostFiles& files, const std::string& path, std::string_view text);

// The same for a text made in pieces, each passed to put, so that a large one is never held
// whole.
using TextPieces = std::function<void(const std::function<void(std::string_view)>& put)>;
Result<> WriteFileAtomically(HostFiles& files, const std::string& path, const TextPieces& pieces);

// A file of no name beside path, open to write and read back, for a text too large to hold: gone
// when it is closed. A run cut short leaves at most a leftover of path (RemoveLeftovers).
Result<std::unique_ptr<HostFile>> OpenScratchFile(HostFiles& files, const std::string& path);

}  // namespace temporia
