#include "interchange/note_file_identity.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/linux/host/host_files.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

constexpr std::size_t IdentityDigits = 32;
constexpr std::string_view UidDomain = "@temporia";
constexpr std::size_t DateDigits = 8;

std::string HexDigits(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  char pair[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", unsigned{bytes[i]});
    text += pair;
  }
  return text;
}

bool IsIdentity(std::string_view text) {
  return text.size() == IdentityDigits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string SystemReason() {
  return std::strerror(errno);
}

// The identity file's text when it holds an identity, nothing when there is no file; a file
// that is there but holds none, or is no file of our own (a link, a file of several names), is a
// problem, named in reason.
std::optional<std::string> ReadIdentity(const std::string& path, std::string& reason) {
  std::optional<std::string> text = ReadOwnFile(path, IdentityDigits + 1, reason);
  if (!text) return std::nullopt;
  if (text->ends_with('\n')) text->pop_back();
  if (IsIdentity(*text)) return text;
  reason = path + " holds no identity; it is left as it is";
  return std::nullopt;
}

// Written whole under a temporary name and then linked into place, so the identity file is
// never seen half-written, and of two exports making it at once the second takes the first's.
bool MakeIdentity(const std::string& path, std::string& reason) {
  std::array<std::uint8_t, IdentityDigits / 2> bits{};
  if (::getrandom(bits.data(), bits.size(), 0) != static_cast<ssize_t>(bits.size())) {
    reason = "no random bits: " + SystemReason();
    return false;
  }
  const std::string text = HexDigits(bits.data(), bits.size()) + "\n";
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    reason = path + ": " + SystemReason();
    return false;
  }
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  const bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  if (!linked) reason = path + ": " + SystemReason();
  ::unlink(temporary.c_str());
  return linked;
}

std::string AbsolutePath(std::string_view path) {
  const std::string given(path);
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(given.c_str(), nullptr),
                                                             &std::free);
  if (resolved) return resolved.get();
  if (given.starts_with('/')) return given;
  char directory[4096];
  return ::getcwd(directory, sizeof directory) ? std::string(directory) + "/" + given : given;
}

// Two 64-bit FNV-1a hashes with different starting points: 128 bits that stay the same for the
// same path.
std::string IdentityOfPath(std::string_view path) {
  std::array<std::uint8_t, IdentityDigits / 2> bits{};
  constexpr std::uint64_t Prime = 0x100000001b3;
  constexpr std::array<std::uint64_t, 2> Starts = {0xcbf29ce484222325, 0x84222325cbf29ce4};
  for (std::size_t half = 0; half < Starts.size(); ++half) {
    std::uint64_t hash = Starts[half];
    for (const char c : path) hash = (hash ^ static_cast<std::uint8_t>(c)) * Prime;
    for (std::size_t i = 0; i < 8; ++i)
      bits[half * 8 + i] = static_cast<std::uint8_t>(hash >> (56 - 8 * i));
  }
  return HexDigits(bits.data(), bits.size());
}

std::string DateValue(chrono::year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

}  // namespace

std::string IdentityFilePath(std::string_view noteFilePath) {
  return std::string(noteFilePath) + ".id";
}

NoteFileIdentity IdentityOfNoteFile(std::string_view noteFilePath) {
  const std::string path = IdentityFilePath(noteFilePath);
  std::string reason;
  if (std::optional<std::string> id = ReadIdentity(path, reason)) return {std::move(*id), ""};
  if (reason.empty() && MakeIdentity(path, reason))
    if (std::optional<std::string> id = ReadIdentity(path, reason)) return {std::move(*id), ""};
  if (reason.empty()) reason = path + " was made but cannot be read back";
  return {IdentityOfPath(AbsolutePath(noteFilePath)),
          reason +
              "; the UIDs are made from the note file's path this time, and change when it "
              "moves"};
}

std::string EventUid(std::string_view identity, chrono::year_month_day day) {
  return DateValue(day) + "-" + std::string(identity) + std::string(UidDomain);
}

std::optional<DayEvent> DayEventOfUid(std::string_view uid) {
  if (uid.size() <= DateDigits + 1) return std::nullopt;
  const std::string_view identity = uid.substr(DateDigits + 1, IdentityDigits);
  if (!IsIdentity(identity)) return std::nullopt;
  const std::optional<chrono::year_month_day> day = DayOfEventUid(uid, identity);
  if (!day) return std::nullopt;
  return DayEvent{*day, std::string(identity)};
}

std::optional<chrono::year_month_day> DayOfEventUid(std::string_view uid,
                                                    std::string_view identity) {
  if (uid.size() != DateDigits + 1 + identity.size() + UidDomain.size() ||
      uid.substr(DateDigits, 1) != "-" || uid.substr(DateDigits + 1, identity.size()) != identity ||
      !uid.ends_with(UidDomain))
    return std::nullopt;
  unsigned digits[DateDigits];
  for (std::size_t i = 0; i < DateDigits; ++i) {
    if (uid[i] < '0' || uid[i] > '9') return std::nullopt;
    digits[i] = static_cast<unsigned>(uid[i] - '0');
  }
  const auto number = [&](std::size_t from, std::size_t count) {
    unsigned value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + digits[i];
    return value;
  };
  const chrono::year_month_day day{chrono::year(static_cast<int>(number(0, 4))),
                                   chrono::month(number(4, 2)), chrono::day(number(6, 2))};
  if (!day.ok()) return std::nullopt;
  return day;
}

}  // namespace temporia
