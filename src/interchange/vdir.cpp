#include "interchange/vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "interchange/note_file_identity.h"

namespace temporia {

namespace {

constexpr std::string_view ItemEnding = ".ics";
constexpr std::string_view TemporaryStart = ".temporia-";

[[noreturn]] void Throw(const std::string& path, int error) {
  throw std::runtime_error(path + ": " + std::strerror(error));
}

std::string PathOf(const std::string& directory, const std::string& name) {
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

ItemTag TagOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_ino), static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec),
          static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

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
  return !name.starts_with('.') && name.size() > ItemEnding.size() && name.ends_with(ItemEnding) &&
         name.find('\n') == std::string_view::npos;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::write(fd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a file made by open gets, where mkstemp makes it readable by its owner alone.
mode_t CreationMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The pieces gathered into blocks of a few pages, each written as it fills.
class BlockWriter {
 public:
  explicit BlockWriter(int fd) : fd_(fd) { block_.reserve(BlockSize); }
  void Put(std::string_view text) {
    if (block_.size() + text.size() > BlockSize) Flush();
    if (text.size() >= BlockSize)
      ok_ = ok_ && WriteAll(fd_, text);
    else
      block_.append(text);
  }
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  static constexpr std::size_t BlockSize = 65536;
  void Flush() {
    ok_ = ok_ && WriteAll(fd_, block_);
    block_.clear();
  }
  int fd_;
  std::string block_;
  bool ok_ = true;
};

// The text under a hidden temporary name beside path, then renamed onto it; the temporary file is
// gone again whatever fails.
void Replace(const std::string& path, const TextPieces& pieces, bool durable) {
  std::string temporary =
      PathOf(DirectoryOf(path), std::string(TemporaryStart) + NameOf(path) + ".XXXXXX");
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) Throw(path, errno);
  const auto write = [&] {
    BlockWriter writer(fd);
    pieces([&](std::string_view text) { writer.Put(text); });
    return writer.Finish();
  };
  const bool written =
      ::fchmod(fd, CreationMode()) == 0 && write() && (!durable || ::fsync(fd) == 0);
  const int error = errno;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int reason = written ? errno : error;
    ::unlink(temporary.c_str());
    Throw(path, reason);
  }
}

// The file or directory opened with flags and put on the disk by sync (fsync or syncfs).
void Synced(const std::string& path, int flags, int (*sync)(int)) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) Throw(path, errno);
  const bool synced = sync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!synced) Throw(path, error);
}

TextPieces Whole(std::string_view text) {
  return [text](const std::function<void(std::string_view)>& put) { put(text); };
}

struct DirectoryCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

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
  others_.push_back({static_cast<std::uint32_t>(names_.size()),
                     static_cast<std::uint32_t>(name.size()), HashOf(tag)});
  names_.append(name);
}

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
  if (expected != nullptr && HashOf(*expected) == tagHash) return *expected;
  struct stat status {};
  const std::string path = PathOf(directory_, std::string(name));
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return TagOf(status);
}

ItemList ListItems(const std::string& directory, const std::string& identity) {
  const std::unique_ptr<DIR, DirectoryCloser> dir(::opendir(directory.c_str()));
  if (!dir) Throw(directory, errno);
  ItemList items(directory, identity);
  // Counted first, so that the list is made at its size and never grows by copying itself.
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get()))
    if (IsItemName(entry->d_name)) items.Expect(entry->d_name);
  if (errno != 0) Throw(directory, errno);
  items.Reserve();
  ::rewinddir(dir.get());
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    struct stat status {};
    if (IsItemName(entry->d_name) &&
        ::fstatat(::dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode))
      items.Add(entry->d_name, TagOf(status));
    errno = 0;
  }
  if (errno != 0) Throw(directory, errno);
  items.Sort();
  return items;
}

void RemoveLeftovers(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  const std::string start = std::string(TemporaryStart) + NameOf(path);
  const std::unique_ptr<DIR, DirectoryCloser> dir(::opendir(directory.c_str()));
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get()))
    if (std::string_view(entry->d_name).starts_with(start))
      ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
}

std::string ReadItem(const std::string& directory, const std::string& name) {
  const std::string path = PathOf(directory, name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) Throw(path, errno);
  std::string text;
  char buffer[16384];
  ssize_t count = 0;
  while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(count));
  const int error = errno;
  ::close(fd);
  if (count < 0) Throw(path, error);
  return text;
}

// Not on the disk yet: a run may write many, and SyncItems puts them there together before the
// state that counts on them is written.
ItemTag WriteItem(const std::string& directory, const std::string& name, std::string_view text) {
  const std::string path = PathOf(directory, name);
  Replace(path, Whole(text), false);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) Throw(path, errno);
  return TagOf(status);
}

void RemoveItem(const std::string& directory, const std::string& name) {
  const std::string path = PathOf(directory, name);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) Throw(path, errno);
}

// Beyond a few files one sync of the whole file system is cheaper than a sync of each.
void SyncItems(const std::string& directory, const std::vector<std::string>& written) {
  if (written.size() > ItemsSyncedOneByOne) {
    Synced(directory, O_RDONLY | O_DIRECTORY, ::syncfs);
    return;
  }
  for (const std::string& name : written) Synced(PathOf(directory, name), O_RDONLY, ::fsync);
  Synced(directory, O_RDONLY | O_DIRECTORY, ::fsync);
}

void WriteFileAtomically(const std::string& path, std::string_view text) {
  WriteFileAtomically(path, Whole(text));
}

void WriteFileAtomically(const std::string& path, const TextPieces& pieces) {
  Replace(path, pieces, true);
  Synced(DirectoryOf(path), O_RDONLY | O_DIRECTORY, ::fsync);
}

int OpenScratchFile(const std::string& path) {
  std::string scratch =
      PathOf(DirectoryOf(path), std::string(TemporaryStart) + NameOf(path) + ".XXXXXX");
  const int fd = ::mkstemp(scratch.data());
  if (fd < 0) Throw(path, errno);
  ::unlink(scratch.c_str());
  return fd;
}

}  // namespace temporia
