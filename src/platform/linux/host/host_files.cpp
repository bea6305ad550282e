#include "platform/linux/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

namespace fs = std::filesystem;

struct ErrorNumber {
  int host;
  int dos;
};

// Whatever else the host refuses (permissions, a read-only file system, a directory where a file
// was named) DOS would have called access denied.
constexpr std::array<ErrorNumber, 10> DosErrors = {{
    {ENOENT, FileNotFound},
    {EEXIST, FileExists},
    {ENOTDIR, PathNotFound},
    {ENAMETOOLONG, PathNotFound},
    {ELOOP, PathNotFound},
    {EMFILE, TooManyOpenFiles},
    {ENFILE, TooManyOpenFiles},
    {ENOSPC, DiskWriteError},
    {EDQUOT, DiskWriteError},
    {EFBIG, DiskWriteError},
}};

std::string Reason(const std::string& path, int hostError) {
  return path + ": " + std::strerror(hostError);
}

// The program a process runs, by the name the system keeps for it.
std::string ProcessName(const std::string& pid) {
  std::ifstream comm("/proc/" + pid + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

class PosixFile : public HostFile {
 public:
  PosixFile(int fd, std::string path, bool created)
      : fd_(fd), path_(std::move(path)), nameToSync_(created) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::size_t Read(std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t n = ::read(fd_, into.data() + done, into.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw RuntimeError(DiskReadError, Reason(path_, errno));
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  void Write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw RuntimeError(DiskWriteError, Reason(path_, errno));
      done += static_cast<std::size_t>(n);
    }
  }

  void Seek(std::uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
      throw RuntimeError(DosErrorOf(errno), Reason(path_, errno));
  }

  std::uint64_t Size() override {
    struct stat status {};
    if (::fstat(fd_, &status) < 0) throw RuntimeError(DosErrorOf(errno), Reason(path_, errno));
    return static_cast<std::uint64_t>(status.st_size);
  }

  void Flush() override {
    if (::fsync(fd_) < 0 && errno != EINVAL)
      throw RuntimeError(DiskWriteError, Reason(path_, errno));
    if (nameToSync_) SyncDirectory();
  }

  Result<> Truncate(std::uint64_t size) override {
    while (::ftruncate(fd_, static_cast<off_t>(size)) < 0)
      if (errno != EINTR) return Failure{DosErrorOf(errno), Reason(path_, errno)};
    return Done{};
  }

  // The file system says where the next data is; past the last there is only the end.
  void SkipHole() override {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at >= 0 && ::lseek(fd_, at, SEEK_DATA) < 0 && errno == ENXIO) ::lseek(fd_, 0, SEEK_END);
  }

  Result<> TryLock() override {
    while (::flock(fd_, LOCK_EX | LOCK_NB) < 0) {
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK)
        return Failure{LockViolation, path_ + ": locked by another process"};
      // A file system that keeps no locks cannot tell us of another user; the file is then used
      // unlocked, as it always was on DOS.
      break;
    }
    return Done{};
  }

  FileIdentity Identity() override {
    struct stat status {};
    if (::fstat(fd_, &status) < 0) throw RuntimeError(DosErrorOf(errno), Reason(path_, errno));
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  }

  // The directory as the system resolves it, links and all, and the name in it.
  std::string FullName() override {
    const fs::path path(path_);
    std::error_code error;
    const fs::path directory =
        fs::canonical(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error);
    if (error) return fs::absolute(path, error).lexically_normal().string();
    return (directory / path.filename()).string();
  }

  // The system lists every lock with the process that took it; that process's name says which
  // program it is. A file system whose files show another device than their locks (btrfs
  // subvolumes) is matched by the inode alone.
  std::string LockHolder() override {
    struct stat status {};
    if (::fstat(fd_, &status) < 0) return {};
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(status.st_dev), minor(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    const std::string inode = ":" + std::to_string(status.st_ino);
    std::string sameInode;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      std::istringstream words(line);
      std::string number, kind, mandatory, access, pid, lockedFile;
      words >> number >> kind >> mandatory >> access >> pid >> lockedFile;
      if (kind != "FLOCK") continue;
      if (lockedFile == file) return ProcessName(pid);
      if (sameInode.empty() && lockedFile.ends_with(inode)) sameInode = pid;
    }
    return sameInode.empty() ? std::string() : ProcessName(sameInode);
  }

  // Why the file is no file to read and write: a FIFO, a device or a directory.
  std::string NotRegular() const {
    struct stat status {};
    if (::fstat(fd_, &status) < 0) return Reason(path_, errno);
    if (S_ISREG(status.st_mode)) return {};
    if (S_ISDIR(status.st_mode)) return Reason(path_, EISDIR);
    if (S_ISFIFO(status.st_mode)) return path_ + ": a FIFO, not a file";
    return path_ + ": a device, not a file";
  }

  void ClearNonBlocking() const { ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK); }

 private:
  // A new file's name is in its directory, which is written to the disk on its own.
  void SyncDirectory() {
    const std::string directory = fs::path(path_).parent_path().string();
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    if (!synced) throw RuntimeError(DiskWriteError, Reason(directory, error));
    nameToSync_ = false;
  }

  int fd_;
  std::string path_;
  bool nameToSync_;
};

// The words for what an own file cannot be, where the system's own would mislead.
std::string OwnFileRefusal(const std::string& path, int error) {
  switch (error) {
    case ELOOP:
      return path + ": a link, which is not followed to a file of TEMPORIA's own";
    case EEXIST:
      return path + ": there already";
    case EMLINK:
      return path + ": a file of more than one name (a hard link), not taken as one of TEMPORIA's";
    case EPERM:
      return path + ": another user's file, not taken as one of TEMPORIA's";
    case EISDIR:
      return path + ": not a plain file, not taken as one of TEMPORIA's";
    default:
      return Reason(path, error);
  }
}

// The host's error number for what makes the open file no own file to read, 0 when it is one.
int OwnFileFault(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) < 0) return errno;
  if (!S_ISREG(status.st_mode)) return EISDIR;
  if (status.st_nlink != 1) return EMLINK;
  if (status.st_uid != ::geteuid()) return EPERM;
  return 0;
}

int OpenFlags(FileMode mode) {
  switch (mode) {
    case FileMode::Read:
      return O_RDONLY;
    case FileMode::ReadWrite:
      return O_RDWR;
    case FileMode::Create:
      return O_RDWR | O_CREAT | O_TRUNC;
    case FileMode::OpenOrCreate:
      return O_RDWR | O_CREAT;
    case FileMode::CreateNew:
      return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    case FileMode::ReadOwn:
      return O_RDONLY | O_NOFOLLOW;
  }
  return O_RDONLY;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDriveLetter(char c) {
  return Upper(c) >= 'A' && Upper(c) <= 'Z';
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Upper(x) == Upper(y); });
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> names;
  while (!path.empty()) {
    const auto end = std::find_if(path.begin(), path.end(), IsSeparator);
    const auto length = static_cast<std::size_t>(end - path.begin());
    if (length > 0) names.push_back(path.substr(0, length));
    path.remove_prefix(std::min(length + 1, path.size()));
  }
  return names;
}

// What a directory holds under a name: the name itself when it is there, else the one entry that
// differs from it only in case. Where several do and none matches exactly, guessing could show
// one directory's notes and save them into another, so none is taken.
struct Entry {
  std::optional<std::string> name;
  std::vector<std::string> variants;  // the entries that matched, when more than one did
};

Entry EntryFor(const fs::path& directory, std::string_view name) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(directory / name, error))) return {std::string(name), {}};
  std::vector<std::string> found;
  for (fs::directory_iterator it(directory, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    std::string candidate = it->path().filename().string();
    if (SameIgnoringCase(candidate, name)) found.push_back(std::move(candidate));
  }
  if (found.size() == 1) return {found.front(), {}};
  std::sort(found.begin(), found.end());
  return {std::nullopt, std::move(found)};
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string Ambiguous(const fs::path& directory, std::string_view name,
                      const std::vector<std::string>& variants) {
  return (directory / name).string() + ": " + std::to_string(variants.size()) +
         " names differ from it only in case (" + Joined(variants) +
         "), so none is taken; rename all but one";
}

FileStatus StatusOfStat(const struct stat& status) {
  return {{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
          static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec),
          static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

// What a file made by open gets, where mkstemp makes it readable by its owner alone.
mode_t CreationMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

struct DirectoryCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

int DosErrorOf(int hostError) {
  for (const auto& [host, dos] : DosErrors)
    if (host == hostError) return dos;
  return AccessDenied;
}

Result<int> OpenOwnFile(const std::string& hostPath, OwnFileUse use) {
  const FileMode mode = use == OwnFileUse::CreateNew ? FileMode::CreateNew : FileMode::ReadOwn;
  const int fd = ::open(hostPath.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return Failure{DosErrorOf(errno), OwnFileRefusal(hostPath, errno)};
  if (const int fault = use == OwnFileUse::Read ? OwnFileFault(fd) : 0; fault != 0) {
    ::close(fd);
    return Failure{DosErrorOf(fault), OwnFileRefusal(hostPath, fault)};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

DriveDirectories DrivesFromEnvironment() {
  DriveDirectories drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string setting = std::string("TEMPORIA_DRIVE_") + letter;
    if (const char* directory = std::getenv(setting.c_str()))
      drives[static_cast<std::size_t>(letter - 'A')] = directory;
  }
  return drives;
}

Result<std::string> LinuxHostFiles::Resolve(std::string_view dosPath) const {
  // A NUL would end the host's name early and open another file than the one named.
  if (dosPath.find('\0') != std::string_view::npos)
    return Failure{PathNotFound, "a file name with a NUL character in it"};
  // The system takes no longer path; a shorter one made of it would name another file.
  if (dosPath.size() >= PATH_MAX)
    return Failure{PathNotFound,
                   std::string(dosPath.substr(0, 40)) + "...: " + std::to_string(dosPath.size()) +
                       " characters, longer than the " + std::to_string(PATH_MAX - 1) +
                       " a path can have on this system"};
  if (naming_ == Naming::Host) {
    if (dosPath.empty()) return Failure{FileNotFound, "a file name with no characters in it"};
    return std::string(dosPath);
  }
  fs::path at = ".";
  if (dosPath.size() >= 2 && dosPath[1] == ':' && IsDriveLetter(dosPath[0])) {
    const char letter = Upper(dosPath[0]);
    const std::string& root = drives_[static_cast<std::size_t>(letter - 'A')];
    if (root.empty())
      return Failure{PathNotFound, std::string(1, letter) + ": is no drive (TEMPORIA_DRIVE_" +
                                       letter + " is not set)"};
    std::error_code error;
    if (!fs::is_directory(root, error))
      return Failure{PathNotFound,
                     root + ": " + std::string(1, letter) + ": stands for no directory"};
    at = root;
    dosPath.remove_prefix(2);
  } else if (!dosPath.empty() && IsSeparator(dosPath.front())) {
    at = "/";
  }
  const std::vector<std::string_view> names = Components(dosPath);
  if (names.empty() || IsSeparator(dosPath.back()))
    return Failure{PathNotFound, std::string(dosPath) + ": names a directory, not a file"};
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    // The directory itself, as in a data path of ".\": it would only lengthen the names shown.
    if (names[i] == ".") continue;
    const Entry directory = EntryFor(at, names[i]);
    if (!directory.name && !directory.variants.empty())
      return Failure{AccessDenied, Ambiguous(at, names[i], directory.variants)};
    if (!directory.name) return Failure{PathNotFound, Reason((at / names[i]).string(), ENOENT)};
    at /= *directory.name;
  }
  const Entry file = EntryFor(at, names.back());
  if (!file.name && !file.variants.empty())
    return Failure{AccessDenied, Ambiguous(at, names.back(), file.variants)};
  // A file that is not there yet is created under the name the program gives it.
  at /= file.name.value_or(std::string(names.back()));
  return at.string();
}

Result<std::unique_ptr<HostFile>> LinuxHostFiles::Open(std::string_view dosPath, FileMode mode) {
  const Result<std::string> host = Resolve(dosPath);
  if (!host) return host.Error();
  // Without O_NONBLOCK a FIFO named here would hang the open; only regular files are taken.
  const bool creates =
      mode == FileMode::Create || mode == FileMode::OpenOrCreate || mode == FileMode::CreateNew;
  const bool existed = creates && mode != FileMode::CreateNew && ::access(host->c_str(), F_OK) == 0;
  int fd = -1;
  if (mode == FileMode::CreateNew || mode == FileMode::ReadOwn) {
    const Result<int> own =
        OpenOwnFile(*host, mode == FileMode::CreateNew ? OwnFileUse::CreateNew : OwnFileUse::Read);
    if (!own) return own.Error();
    fd = *own;
  } else if ((fd = ::open(host->c_str(), OpenFlags(mode) | O_CLOEXEC | O_NONBLOCK, 0666)) < 0) {
    return Failure{DosErrorOf(errno), Reason(*host, errno)};
  }
  auto file = std::make_unique<PosixFile>(fd, *host, creates && !existed);
  if (std::string notRegular = file->NotRegular(); !notRegular.empty())
    return Failure{AccessDenied, std::move(notRegular)};
  file->ClearNonBlocking();
  const FileIdentity identity = file->Identity();
  if (naming_ == Naming::Dos && !OpenedAs(identity))
    opened_.push_back({identity, std::string(dosPath)});
  return std::unique_ptr<HostFile>(std::move(file));
}

std::optional<std::string> LinuxHostFiles::OpenedAs(const FileIdentity& identity) const {
  for (const OpenedFile& file : opened_)
    if (file.identity == identity) return file.dosPath;
  return std::nullopt;
}

std::optional<std::string> LinuxHostFiles::HostPathOf(std::string_view dosPath) const {
  Result<std::string> host = Resolve(dosPath);
  if (!host) return std::nullopt;
  return std::move(*host);
}

Result<> LinuxHostFiles::Remove(std::string_view dosPath) {
  const Result<std::string> host = Resolve(dosPath);
  if (!host) return host.Error();
  if (::unlink(host->c_str()) != 0) return Failure{DosErrorOf(errno), Reason(*host, errno)};
  return Done{};
}

// The system's rename would put the file over one already at the new name; the name is taken
// only when it is free. A file system without that kind of rename gets a link and an unlink,
// which also never replace.
Result<> LinuxHostFiles::Rename(std::string_view from, std::string_view to) {
  const Result<std::string> source = Resolve(from), target = Resolve(to);
  if (!source) return source.Error();
  if (!target) return target.Error();
  if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0)
    return Done{};
  if ((errno == EINVAL || errno == ENOSYS) && ::link(source->c_str(), target->c_str()) == 0) {
    if (::unlink(source->c_str()) == 0) return Done{};
    return Failure{DosErrorOf(errno), Reason(*source, errno)};
  }
  return Failure{DosErrorOf(errno), Reason(*target, errno)};
}

std::optional<FileIdentity> LinuxHostFiles::IdentityOf(std::string_view dosPath) {
  const Result<std::string> host = Resolve(dosPath);
  struct stat status {};
  if (!host || ::stat(host->c_str(), &status) < 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

Result<std::string> LinuxHostFiles::FullNameOf(std::string_view dosPath) {
  const Result<std::string> host = Resolve(dosPath);
  if (!host) return host.Error();
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(host->c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return Failure{DosErrorOf(errno), Reason(*host, errno)};
  return std::string(resolved.get());
}

Result<> LinuxHostFiles::MakeDirectory(std::string_view dosPath) {
  const Result<std::string> host = Resolve(dosPath);
  if (!host) return host.Error();
  if (::mkdir(host->c_str(), 0777) == 0) return Done{};
  struct stat status {};
  const int error = errno;
  if (error == EEXIST && ::lstat(host->c_str(), &status) == 0 && S_ISDIR(status.st_mode))
    return Done{};
  if (error != EEXIST) return Failure{DosErrorOf(error), Reason(*host, error)};
  return Failure{AccessDenied, S_ISLNK(status.st_mode) ? OwnFileRefusal(*host, ELOOP)
                                                       : *host + ": not a directory"};
}

Result<> LinuxHostFiles::ListDirectory(std::string_view dosPath,
                                       const std::function<void(std::string_view)>& visit) {
  const Result<std::string> host = Resolve(dosPath);
  if (!host) return host.Error();
  const std::unique_ptr<DIR, DirectoryCloser> dir(::opendir(host->c_str()));
  if (!dir) return Failure{DosErrorOf(errno), Reason(*host, errno)};
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(name);
    errno = 0;
  }
  if (errno != 0) return Failure{DosErrorOf(errno), Reason(*host, errno)};
  return Done{};
}

std::optional<FileStatus> LinuxHostFiles::StatusOf(std::string_view dosPath) {
  const Result<std::string> host = Resolve(dosPath);
  struct stat status {};
  if (!host || ::lstat(host->c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  return StatusOfStat(status);
}

Result<UniqueFile> LinuxHostFiles::CreateUnique(std::string_view start) {
  const Result<std::string> host = Resolve(std::string(start) + "XXXXXX");
  if (!host) return host.Error();
  std::string path = *host;
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return Failure{DosErrorOf(errno), Reason(std::string(start), errno)};
  if (::fchmod(fd, CreationMode()) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return Failure{DosErrorOf(error), Reason(path, error)};
  }
  // The name as it was given, with the characters the host chose.
  std::string given = std::string(start) + path.substr(path.size() - 6);
  return UniqueFile{std::move(given), std::make_unique<PosixFile>(fd, path, true)};
}

Result<> LinuxHostFiles::Replace(std::string_view from, std::string_view to) {
  const Result<std::string> source = Resolve(from), target = Resolve(to);
  if (!source) return source.Error();
  if (!target) return target.Error();
  if (::rename(source->c_str(), target->c_str()) != 0)
    return Failure{DosErrorOf(errno), Reason(*target, errno)};
  return Done{};
}

Result<> LinuxHostFiles::FlushDirectory(std::string_view dosPath, DirectoryFlush what) {
  const Result<std::string> host = Resolve(dosPath);
  if (!host) return host.Error();
  const int fd = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failure{DosErrorOf(errno), Reason(*host, errno)};
  const bool synced = (what == DirectoryFlush::Names ? ::fsync(fd) : ::syncfs(fd)) == 0;
  const int error = errno;
  ::close(fd);
  if (!synced) return Failure{DiskWriteError, Reason(*host, error)};
  return Done{};
}

}  // namespace temporia
