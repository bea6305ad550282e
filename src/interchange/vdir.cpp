#include "interchange/vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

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
  return std::to_string(status.st_ino) + "." + std::to_string(status.st_size) + "." +
         std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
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

// The text under a hidden temporary name beside path, then renamed onto it; the temporary file is
// gone again whatever fails.
void Replace(const std::string& path, std::string_view text, bool durable) {
  std::string temporary =
      PathOf(DirectoryOf(path), std::string(TemporaryStart) + NameOf(path) + ".XXXXXX");
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) Throw(path, errno);
  const bool written =
      ::fchmod(fd, CreationMode()) == 0 && WriteAll(fd, text) && (!durable || ::fsync(fd) == 0);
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

struct DirectoryCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::unordered_map<std::string, ItemTag> ListItems(const std::string& directory) {
  const std::unique_ptr<DIR, DirectoryCloser> dir(::opendir(directory.c_str()));
  if (!dir) Throw(directory, errno);
  std::unordered_map<std::string, ItemTag> items;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    struct stat status {};
    if (IsItemName(entry->d_name) &&
        ::fstatat(::dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode))
      items.emplace(entry->d_name, TagOf(status));
    errno = 0;
  }
  if (errno != 0) Throw(directory, errno);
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
  Replace(path, text, false);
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
  constexpr std::size_t FilesSyncedOneByOne = 32;
  if (written.size() > FilesSyncedOneByOne) {
    Synced(directory, O_RDONLY | O_DIRECTORY, ::syncfs);
    return;
  }
  for (const std::string& name : written) Synced(PathOf(directory, name), O_RDONLY, ::fsync);
  Synced(directory, O_RDONLY | O_DIRECTORY, ::fsync);
}

void WriteFileAtomically(const std::string& path, std::string_view text) {
  Replace(path, text, true);
  Synced(DirectoryOf(path), O_RDONLY | O_DIRECTORY, ::fsync);
}

}  // namespace temporia
