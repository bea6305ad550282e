/*
 * Lists, reads, writes and removes the .ics files of a directory, and replaces single files whole.
 * A listing is filled in two passes and then sorted, and both the lookup by name and the walk in
 * name order count on that sort. Items whose name follows from the identity and a date are kept as
 * a day number, the others as a slice of one shared string, each with a hash of its file's tag.
 * Writes go to a hidden temporary file in the target's directory, which is then renamed. Item
 * writes leave the flush to a later call for all of them, while the atomic file write flushes at
 * once.
 */
#include "interchange/vdir.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <memory>
#include <span>

#include "interchange/note_file_identity.h"
#include "interchange/own_files.h"
#include "platform/dos_errors.h"

namespace temporia {

namespace {

constexpr std::string_view ItemEnding = ".ics";
constexpr std::string_view TemporaryStart = ".temporia-";

std::string PathOf(const std::string& directory, const std::string& name) {
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// Inode, size and modification time together tell one state of a file from another without reading
// it. A replaced file has the inode of its temporary file, so its tag changes even when size and
// time agree.
ItemTag TagOf(const FileStatus& status) {
  return {status.identity.inode, status.size, status.seconds, status.nanoseconds};
}

// Takes one number off the front of text, and the dot after it unless it is the last, which must
// end the text. From "7.120" the first call leaves "120"; "7" alone fails there for want of a dot,
// and "120x" fails as a last number.
template <typename Number>
bool TakeNumber(std::string_view& text, Number& value, bool last) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (last) return text.empty();
  if (!text.starts_with('.')) return false;
  text.remove_prefix(1);
  return true;
}

// A line end in a name would break the lines of the sync's state; no calendar makes one.
bool IsItemName(std::string_view name) {
  // Hidden names are refused, which also keeps the temporary files of a write under way out of the
  // list.
  return !name.starts_with('.') && name.size() > ItemEnding.size() && name.ends_with(ItemEnding) &&
         name.find('\n') == std::string_view::npos;
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result always names a
// directory that can be opened or flushed.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pieces gathered into blocks of a few pages, each written as it fills.
class BlockWriter {
 public:
  explicit BlockWriter(HostFile& file) : file_(file) { block_.reserve(BlockSize); }
  void Put(std::string_view text) {
    // What is gathered goes out before a text that would not fit, so a large text written directly
    // finds the block empty and the order of the pieces holds.
    if (block_.size() + text.size() > BlockSize) Flush();
    if (text.size() >= BlockSize)
      Write(text);
    else
      block_.append(text);
  }
  // Must be called after the last piece: no destructor writes what is still in the block.
  void Finish() { Flush(); }

 private:
  static constexpr std::size_t BlockSize = 65536;
  void Write(std::string_view text) {
    file_.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  void Flush() {
    Write(block_);
    block_.clear();
  }
  HostFile& file_;
  std::string block_;
};

// The temporary file lies in the directory of path itself, since a rename cannot cross file
// systems.
std::string TemporaryStartOf(const std::string& path) {
  return PathOf(DirectoryOf(path), std::string(TemporaryStart) + NameOf(path) + ".");
}

// The text under a hidden temporary name beside path, then renamed onto it; the temporary file is
// gone again whatever fails.
Result<> Replace(HostFiles& files, const std::string& path, const TextPieces& pieces,
                 bool durable) {
  Result<UniqueFile> made = files.CreateUnique(TemporaryStartOf(path));
  if (!made) return SaidOf(path, TemporaryStartOf(path), made.Error());
  const std::string temporary = made->dosPath;
  Result<> written = Guarded([&] {
    BlockWriter writer(*made->file);
    pieces([&](std::string_view text) { writer.Put(text); });
    writer.Finish();
    // Before the rename, so that after a crash the name cannot stand for contents that never
    // reached the disk.
    if (durable) made->file->Flush();
  });
  // The file is let go before its name is renamed or removed.
  made->file.reset();
  if (written) written = files.Replace(temporary, path);
  if (written) return written;
  files.Remove(temporary);
  return SaidOf(path, temporary, written.Error());
}

// Holds only a view: the text must outlive the pieces made from it.
TextPieces Whole(std::string_view text) {
  return [text](const std::function<void(std::string_view)>& put) { put(text); };
}

}  // namespace

std::string TagText(const ItemTag& tag) {
  return std::to_string(tag.inode) + "." + std::to_string(tag.size) + "." +
         std::to_string(tag.seconds) + "." + std::to_string(tag.nanoseconds);
}

std::optional<ItemTag> TagOfText(std::string_view text) {
  ItemTag tag;
  if (TakeNumber(text, tag.inode, false) && TakeNumber(text, tag.size, false) &&
      TakeNumber(text, tag.seconds, false) && TakeNumber(text, tag.nanoseconds, true))
    return tag;
  return std::nullopt;
}

namespace {

std::uint64_t HashOf(const ItemTag& tag) {
  // Each number mixed on its own (the finisher of splitmix64), so that no two fields cancel.
  const auto mix = [](std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9;
    x = (x ^ (x >> 27)) * 0x94d049bb133111eb;
    return x ^ (x >> 31);
  };
  // Each step takes in the hash so far, so the order of the fields counts. The mix turns 0 into 0;
  // the constant added after it lets a leading field of 0 still move the hash.
  std::uint64_t hash = 0;
  for (const std::uint64_t number : {tag.inode, tag.size, static_cast<std::uint64_t>(tag.seconds),
                                     static_cast<std::uint64_t>(tag.nanoseconds)})
    hash = mix(hash ^ number) + 0x9e3779b97f4a7c15;
  return hash;
}

}  // namespace

std::optional<std::int32_t> ItemList::OwnDay(std::string_view name) const {
  if (!name.ends_with(ItemEnding)) return std::nullopt;
  const std::optional<std::chrono::year_month_day> date =
      DayOfEventUid(name.substr(0, name.size() - ItemEnding.size()), identity_);
  if (!date) return std::nullopt;
  const auto day =
      static_cast<std::int32_t>(std::chrono::sys_days(*date).time_since_epoch().count());
  // Only a name that the day gives back is held as the day.
  if (OwnName(day) != name) return std::nullopt;
  return day;
}

std::string ItemList::OwnName(std::int32_t day) const {
  return EventUid(identity_, std::chrono::sys_days(std::chrono::days(day))) +
         std::string(ItemEnding);
}

void ItemList::Add(std::string_view name, const ItemTag& tag) {
  if (const std::optional<std::int32_t> day = OwnDay(name)) {
    own_.push_back({*day, HashOf(tag)});
    return;
  }
  // Offset and length into names_, not a pointer, as names_ may move while it grows. With "a.ics"
  // already held, "bc.ics" is kept as 5 and 6. Sorting moves these records only, never the text.
  others_.push_back({static_cast<std::uint32_t>(names_.size()),
                     static_cast<std::uint32_t>(name.size()), HashOf(tag)});
  names_.append(name);
}

// Sorts names into the two kinds by the same test as Add, so that Reserve makes room for what Add
// will put there.
void ItemList::Expect(std::string_view name) {
  if (OwnDay(name)) {
    ++expectedOwn_;
  } else {
    ++expectedOthers_;
    expectedBytes_ += name.size();
  }
}

void ItemList::Reserve() {
  own_.reserve(expectedOwn_);
  others_.reserve(expectedOthers_);
  names_.reserve(expectedBytes_);
}

void ItemList::Sort() {
  std::sort(others_.begin(), others_.end(),
            [&](const Other& a, const Other& b) { return NameOf(a) < NameOf(b); });
  std::sort(own_.begin(), own_.end(), [](const Own& a, const Own& b) { return a.day < b.day; });
}

// Merges the two sorted lists: each call compares their heads, gives the smaller name and moves
// position past that one alone. Nothing is returned once both are used up.
std::optional<std::string> ItemList::NextName(Position& position) const {
  // The names of the days sort as their dates do: the date comes first, in digits of one width.
  const bool other = position.other < others_.size();
  if (position.own < own_.size()) {
    std::string own = OwnName(own_[position.own].day);
    if (!other || !(NameOf(others_[position.other]) < own)) {
      ++position.own;
      return own;
    }
  }
  if (!other) return std::nullopt;
  return std::string(NameOf(others_[position.other++]));
}

std::optional<ItemTag> ItemList::Find(std::string_view name, const ItemTag* expected) const {
  std::uint64_t tagHash = 0;
  if (const std::optional<std::int32_t> day = OwnDay(name)) {
    const auto found = std::lower_bound(own_.begin(), own_.end(), *day,
                                        [](const Own& a, std::int32_t d) { return a.day < d; });
    if (found == own_.end() || found->day != *day) return std::nullopt;
    tagHash = found->tagHash;
  } else {
    const auto found =
        std::lower_bound(others_.begin(), others_.end(), name,
                         [&](const Other& a, std::string_view b) { return NameOf(a) < b; });
    if (found == others_.end() || NameOf(*found) != name) return std::nullopt;
    tagHash = found->tagHash;
  }
  // The list holds only the hash, so a tag can be given back without asking the file system only
  // when the caller's own hashes to the same. Otherwise the file is asked now, and the answer may
  // be newer than the listing.
  if (expected != nullptr && HashOf(*expected) == tagHash) return *expected;
  const std::optional<FileStatus> status = files_->StatusOf(PathOf(directory_, std::string(name)));
  if (!status) return std::nullopt;
  return TagOf(*status);
}

Result<ItemList> ListItems(HostFiles& files, const std::string& directory,
                           const std::string& identity) {
  ItemList items(files, directory, identity);
  // Counted first, so that the list is made at its size and never grows by copying itself.
  const Result<> counted = files.ListDirectory(directory, [&](std::string_view name) {
    if (IsItemName(name)) items.Expect(name);
  });
  if (!counted) return counted.Error();
  items.Reserve();
  // The directory may change between the passes: an item that came since only makes the list grow
  // past its reserve, and one gone before its status is read is left out.
  const Result<> listed = files.ListDirectory(directory, [&](std::string_view name) {
    if (!IsItemName(name)) return;
    if (const std::optional<FileStatus> status =
            files.StatusOf(PathOf(directory, std::string(name))))
      items.Add(name, TagOf(*status));
  });
  if (!listed) return listed.Error();
  items.Sort();
  return items;
}

void RemoveLeftovers(HostFiles& files, const std::string& path) {
  const std::string directory = DirectoryOf(path);
  const std::string start = std::string(TemporaryStart) + NameOf(path);
  // Gathered first, so that the directory is not changed while it is being listed.
  std::vector<std::string> leftovers;
  files.ListDirectory(directory, [&](std::string_view name) {
    if (name.starts_with(start)) leftovers.emplace_back(name);
  });
  for (const std::string& name : leftovers) files.Remove(PathOf(directory, name));
}

Result<std::string> ReadItem(HostFiles& files, const std::string& directory,
                             const std::string& name) {
  Result<std::unique_ptr<HostFile>> opened = files.Open(PathOf(directory, name), FileMode::Read);
  if (!opened) return opened.Error();
  std::string text;
  std::array<std::uint8_t, 16384> buffer;
  const Result<> read = Guarded([&] {
    for (std::size_t count; (count = (*opened)->Read(buffer)) > 0;)
      text.append(reinterpret_cast<const char*>(buffer.data()), count);
  });
  if (!read) return read.Error();
  return text;
}

// Not on the disk yet: a run may write many, and SyncItems puts them there together before the
// state that counts on them is written.
Result<ItemTag> WriteItem(HostFiles& files, const std::string& directory, const std::string& name,
                          std::string_view text) {
  const std::string path = PathOf(directory, name);
  if (const Result<> written = Replace(files, path, Whole(text), false); !written)
    return written.Error();
  // Asked after the rename, so the tag is that of the file under its final name and a later
  // listing finds the same one while nobody touches the item.
  const std::optional<FileStatus> status = files.StatusOf(path);
  if (!status) return Failure{FileNotFound, path + ": gone as soon as it was written"};
  return TagOf(*status);
}

Result<> RemoveItem(HostFiles& files, const std::string& directory, const std::string& name) {
  const Result<> removed = files.Remove(PathOf(directory, name));
  // An item already gone is what the caller wanted, so it counts as removed.
  if (!removed && removed.Error().code == FileNotFound) return Done{};
  return removed;
}

// Beyond a few files one sync of the whole file system is cheaper than a sync of each.
Result<> SyncItems(HostFiles& files, const std::string& directory,
                   const std::vector<std::string>& written) {
  if (written.size() > ItemsSyncedOneByOne)
    return files.FlushDirectory(directory, DirectoryFlush::WholeFileSystem);
  for (const std::string& name : written) {
    Result<std::unique_ptr<HostFile>> item = files.Open(PathOf(directory, name), FileMode::Read);
    if (!item) return item.Error();
    if (const Result<> flushed = Guarded([&] { (*item)->Flush(); }); !flushed) return flushed;
  }
  // The flushes above cover the contents; the names that the renames made belong to the directory
  // and need this one. With nothing written, it is the only flush.
  return files.FlushDirectory(directory);
}

Result<> WriteFileAtomically(HostFiles& files, const std::string& path, std::string_view text) {
  return WriteFileAtomically(files, path, Whole(text));
}

Result<> WriteFileAtomically(HostFiles& files, const std::string& path, const TextPieces& pieces) {
  if (const Result<> written = Replace(files, path, pieces, true); !written) return written;
  // A failure here comes after the rename: path already holds the new text, though it may not
  // outlast a crash.
  return files.FlushDirectory(DirectoryOf(path));
}

Result<std::unique_ptr<HostFile>> OpenScratchFile(HostFiles& files, const std::string& path) {
  Result<UniqueFile> made = files.CreateUnique(TemporaryStartOf(path));
  if (!made) return SaidOf(path, TemporaryStartOf(path), made.Error());
  // The name goes at once and the file is reached through the open handle alone, so an early end
  // of the run leaves no name to clear up. Nothing is ever put at path itself; it only says where
  // the file is made.
  files.Remove(made->dosPath);
  return std::move(made->file);
}

}  // namespace temporia
