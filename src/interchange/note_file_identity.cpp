#include "interchange/note_file_identity.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "interchange/own_files.h"
#include "platform/dos_errors.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

// Two digits stand for one byte, so the byte arrays below are half this long: 16 bytes, or 128
// bits.
constexpr std::size_t IdentityDigits = 32;
constexpr std::string_view UidDomain = "@temporia";
constexpr std::size_t DateDigits = 8;

// Each byte gives exactly two lowercase digits, as 5 gives 05, so the length is always twice count
// and IsIdentity accepts the result.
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

// The identity file's text when it holds an identity; a file that is there but holds none, or is
// no file of our own (a link, a file of several names), is a failure that says so, and no file
// is FileNotFound.
Result<std::string> ReadIdentity(HostFiles& files, const std::string& path) {
  Result<std::string> text = ReadOwnFile(files, path, IdentityDigits + 1);
  if (!text) return text;
  if (text->ends_with('\n')) text->pop_back();
  if (IsIdentity(*text)) return text;
  return Failure{AccessDenied, path + " holds no identity; it is left as it is"};
}

// Written whole under a temporary name and then given its own, which is never taken from a file
// there, so the identity file is never seen half-written, and of two exports making it at once
// the second takes the first's.
Result<> MakeIdentity(HostFiles& files, const std::string& path) {
  std::array<std::uint8_t, IdentityDigits / 2> bits{};
  if (::getrandom(bits.data(), bits.size(), 0) != static_cast<ssize_t>(bits.size()))
    return Failure{AccessDenied, std::string("no random bits: ") + std::strerror(errno)};
  const std::string text = HexDigits(bits.data(), bits.size()) + "\n";
  Result<UniqueFile> made = files.CreateUnique(path + ".");
  if (!made) return SaidOf(path, path + ".", made.Error());
  Result<> done = Guarded([&] {
    made->file->Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    made->file->Flush();
  });
  made->file.reset();
  if (done) done = files.Rename(made->dosPath, path);
  if (!done && done.Error().code == FileExists) done = Done{};
  files.Remove(made->dosPath);
  if (!done) return SaidOf(path, made->dosPath, done.Error());
  return Done{};
}

// The note file's name with every link resolved, else as the current directory makes it whole.
std::string AbsolutePath(HostFiles& files, std::string_view path) {
  const std::string given(path);
  if (Result<std::string> resolved = files.FullNameOf(given)) return std::move(*resolved);
  if (given.starts_with('/')) return given;
  const Result<std::string> directory = files.FullNameOf(".");
  return directory ? *directory + "/" + given : given;
}

// Two 64-bit FNV-1a hashes with different starting points: 128 bits that stay the same for the
// same path.
std::string IdentityOfPath(std::string_view path) {
  std::array<std::uint8_t, IdentityDigits / 2> bits{};
  constexpr std::uint64_t Prime = 0x100000001b3;
  constexpr std::array<std::uint64_t, 2> Starts = {0xcbf29ce484222325, 0x84222325cbf29ce4};
  for (std::size_t half = 0; half < Starts.size(); ++half) {
    std::uint64_t hash = Starts[half];
    // The cast keeps bytes above 127 from being sign-extended, and the product is meant to wrap at
    // 64 bits.
    for (const char c : path) hash = (hash ^ static_cast<std::uint8_t>(c)) * Prime;
    // The highest byte comes first; the second hash fills bytes 8 to 15.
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

NoteFileIdentity IdentityOfNoteFile(HostFiles& files, std::string_view noteFilePath) {
  const std::string path = IdentityFilePath(noteFilePath);
  Result<std::string> id = ReadIdentity(files, path);
  if (!id && id.Error().code == FileNotFound) {
    const Result<> made = MakeIdentity(files, path);
    id = made ? ReadIdentity(files, path) : made.Error();
  }
  if (id) return {std::move(*id), ""};
  const std::string reason = id.Error().code == FileNotFound
                                 ? path + " was made but cannot be read back"
                                 : id.Error().reason;
  return {IdentityOfPath(AbsolutePath(files, noteFilePath)),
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
  // The length is compared first, so the substr calls below stay within uid. With a 32-digit
  // identity it must be 8 + 1 + 32 + 9 = 50.
  if (uid.size() != DateDigits + 1 + identity.size() + UidDomain.size() ||
      uid.substr(DateDigits, 1) != "-" || uid.substr(DateDigits + 1, identity.size()) != identity ||
      !uid.ends_with(UidDomain))
    return std::nullopt;
  unsigned digits[DateDigits];
  for (std::size_t i = 0; i < DateDigits; ++i) {
    if (uid[i] < '0' || uid[i] > '9') return std::nullopt;
    digits[i] = static_cast<unsigned>(uid[i] - '0');
  }
  // For 20240305, number(4, 2) reads the digits 0 and 3 and gives month 3.
  const auto number = [&](std::size_t from, std::size_t count) {
    unsigned value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + digits[i];
    return value;
  };
  const chrono::year_month_day day{chrono::year(static_cast<int>(number(0, 4))),
                                   chrono::month(number(4, 2)), chrono::day(number(6, 2))};
  // Eight digits need not be a real date: 20240230 gets this far and is refused here.
  if (!day.ok()) return std::nullopt;
  return day;
}

}  // namespace temporia
