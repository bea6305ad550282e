/*
 * Chooses the directory the calendar works in and gets it ready for use. FindCalendarDirectory
 * takes the current directory if it holds the setup file, and otherwise derives a home from the
 * environment without touching the disk. The CalendarDirectory it returns carries the path and the
 * named flag on to PrepareHomeDirectory, which makes the directory and decides from that flag and
 * its contents whether to write the seeds. Host errors travel as errno values inside the helpers
 * and become a Failure with a DOS number at the end.
 */
#include "platform/linux/host/home_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/dos_errors.h"
#include "platform/linux/host/host_files.h"

namespace temporia {

namespace {

namespace fs = std::filesystem;

std::string_view Setting(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  // Unset and empty settings look alike to the callers. The view borrows the environment's string.
  return value != nullptr ? value : "";
}

CalendarDirectory Home(fs::path path, bool named = false) {
  // Normalizing works on the text alone, so the directory need not exist: /a/../b becomes /b.
  return {std::move(path).lexically_normal(), true, named};
}

Failure NoHome(std::string problem) {
  return {PathNotFound, std::move(problem)};
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // toupper is undefined for negative values, hence unsigned char for bytes above 127.
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

Failure HostProblem(std::string_view what, const fs::path& path, int error) {
  return {DosErrorOf(error), std::string(what) + " " + path.string() + ": " + std::strerror(error)};
}

// The new file whole, or no file: a half-written CONFIG.TPR would be settings nobody chose.
int WriteNewFile(const fs::path& path, std::string_view contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // O_EXCL refuses a name already taken, even by a dangling link. That counts as success, and the
  // file there stays as it was.
  if (fd < 0) return errno == EEXIST ? 0 : errno;
  int error = 0;
  // A write may take only part: with 4 of 10 bytes written, the next starts at byte 4. After EINTR
  // the same bytes are tried again.
  for (std::size_t done = 0; done < contents.size() && error == 0;) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (::close(fd) < 0 && error == 0) error = errno;
  // Reached only when this call created the file, so an older one is never removed.
  if (error != 0) ::unlink(path.c_str());
  return error;
}

// The program's home made by hand before the first start (empty, with a vdir in it, or with the
// note file a sync made there) is as new as one made here until it holds one of the setup files.
bool HoldsASeed(const fs::path& home, std::span<const SeedFile> seeds) {
  std::error_code failure;
  for (const fs::directory_entry& entry : fs::directory_iterator(home, failure))
    if (std::ranges::any_of(seeds, [&](const SeedFile& seed) {
          return SameNameIgnoringCase(entry.path().filename().string(), seed.name);
        }))
      return true;
  return false;
}

// made tells whether the home is new.
int MakeDirectory(const fs::path& home, bool& made) {
  std::error_code failure;
  // Only the parents are made here; mkdir then makes the home itself, so that its mode is 0700 and
  // made is exact.
  fs::create_directories(home.parent_path(), failure);
  if (failure) return failure.value();
  // The notes are nobody else's business.
  made = ::mkdir(home.c_str(), 0700) == 0;
  return made || errno == EEXIST ? 0 : errno;
}

}  // namespace

Result<CalendarDirectory> FindHomeDirectory(const EnvironmentLookup& environment) {
  const std::string_view own = Setting(environment, "TEMPORIA_HOME");
  if (!own.empty()) {
    // No fallback follows a relative path here, and a tilde is not expanded: ~/cal is refused.
    if (fs::path(own).is_absolute()) return Home(own, true);
    return NoHome("TEMPORIA_HOME is not an absolute path: " + std::string(own));
  }
  // A relative XDG_DATA_HOME is to be ignored, as if it were not set.
  const fs::path data(Setting(environment, "XDG_DATA_HOME"));
  if (data.is_absolute()) return Home(data / "temporia");
  const fs::path user(Setting(environment, "HOME"));
  if (user.is_absolute()) return Home(user / ".local/share/temporia");
  return NoHome("no home directory for the calendar: set HOME or TEMPORIA_HOME");
}

Result<CalendarDirectory> FindCalendarDirectory(const fs::path& current,
                                                const EnvironmentLookup& environment) {
  if (HoldsConfigFile(current)) return CalendarDirectory{current, false};
  return FindHomeDirectory(environment);
}

bool HoldsConfigFile(const fs::path& directory) {
  std::error_code failure;
  // A directory that cannot be opened yields no entries, so the answer is false.
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, failure))
    if (SameNameIgnoringCase(entry.path().filename().string(), "CONFIG.TPR") &&
        entry.is_regular_file(failure))
      return true;
  return false;
}

Result<> PrepareHomeDirectory(const CalendarDirectory& place, std::span<const SeedFile> seeds) {
  const fs::path& home = place.path;
  std::error_code failure;
  // Tested first because mkdir reports EEXIST for a plain file too, which MakeDirectory accepts.
  if (fs::exists(home, failure) && !fs::is_directory(home, failure))
    return Failure{PathNotFound, "the calendar's home " + home.string() + " is not a directory"};
  bool made = false;
  if (const int error = MakeDirectory(home, made))
    return HostProblem("cannot make the calendar's home", home, error);
  if (::access(home.c_str(), W_OK | X_OK) < 0)
    return HostProblem("cannot write in the calendar's home", home, errno);
  if (!made && (place.named || HoldsASeed(home, seeds))) return Done{};
  for (const SeedFile& seed : seeds)
    if (const int error = WriteNewFile(home / seed.name, seed.contents))
      return HostProblem("cannot write", home / seed.name, error);
  return Done{};
}

}  // namespace temporia
