/*
 * Opens files under DOS-style names through POSIX calls and turns errno values into DOS error
 * numbers. Open returns the number through its error argument, while an open file throws it as a
 * RuntimeError. Reads, writes, seeks and size queries all act on the descriptor's single position.
 */
#include "platform/linux/host_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/runtime_error.h"

namespace temporia {

namespace {

int DosErrorOf(int hostError) {
  switch (hostError) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case ENOSPC:
    case EDQUOT:
      return 101;
    // Whatever has no case of its own reads as 5, so EACCES and EIO look alike to the caller.
    default:
      return 5;
  }
}

class PosixFile : public HostFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  // One read may return fewer bytes than asked, so it repeats; a count below the span's size means
  // end of file.
  std::size_t Read(std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t n = ::read(fd_, into.data() + done, into.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw RuntimeError(DosErrorOf(errno));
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
      if (n < 0) throw RuntimeError(DosErrorOf(errno));
      done += static_cast<std::size_t>(n);
    }
  }

  void Seek(std::uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
      throw RuntimeError(DosErrorOf(errno));
  }

  // Leaves the position at the end, so Seek must come before reading earlier bytes.
  std::uint64_t Size() override {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) throw RuntimeError(DosErrorOf(errno));
    return static_cast<std::uint64_t>(end);
  }

  void Flush() override {
    // EINVAL means the descriptor cannot be synced, as with a pipe, and is not a failure.
    if (::fsync(fd_) < 0 && errno != EINVAL) throw RuntimeError(DosErrorOf(errno));
  }

 private:
  int fd_;
};

std::string HostPath(std::string_view dosPath) {
  std::string path(dosPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

int OpenFlags(FileMode mode) {
  switch (mode) {
    case FileMode::Read:
      return O_RDONLY;
    case FileMode::ReadWrite:
      return O_RDWR;
    case FileMode::Create:
      return O_RDWR | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

}  // namespace

std::unique_ptr<HostFile> LinuxHostFiles::Open(std::string_view dosPath, FileMode mode,
                                               int& error) {
  // The 0644 matters only when Create makes a new file, and the umask narrows it.
  const int fd = ::open(HostPath(dosPath).c_str(), OpenFlags(mode) | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = DosErrorOf(errno);
    return nullptr;
  }
  error = 0;
  return std::make_unique<PosixFile>(fd);
}

}  // namespace temporia
