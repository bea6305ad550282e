/*
 * Reads whole files in bounded pieces and hands back the errors of an open file as return values.
 * ReadOwnFileInPieces measures the file against the caller's limit before the first read, and
 * ReadOwnFile gathers the pieces in one string. Guarded stands around the size and read calls and
 * turns a RuntimeError into a Failure; what piece throws passes through to the caller.
 */
#include "interchange/own_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

Result<> Guarded(const std::function<void()>& access) {
  try {
    access();
  } catch (const RuntimeError& error) {
    return Failure{error.code, error.reason};
  }
  return Done{};
}

Failure SaidOf(const std::string& path, std::string_view temporary, Failure failure) {
  const std::string named = std::string(temporary) + ": ";
  // The cut is made at the name alone, so the colon stays: "tmp: No space" said of "state" becomes
  // "state: No space".
  if (failure.reason.starts_with(named))
    failure.reason = path + failure.reason.substr(temporary.size());
  return failure;
}

Result<> ReadOwnFileInPieces(HostFiles& files, const std::string& path, std::size_t mostBytes,
                             const std::function<void(std::string_view)>& piece) {
  Result<std::unique_ptr<HostFile>> opened = files.Open(path, FileMode::ReadOwn);
  if (!opened) return opened.Error();
  HostFile& file = **opened;
  std::uint64_t left = 0;
  if (const Result<> sized = Guarded([&] { left = file.Size(); }); !sized) return sized;
  if (left > mostBytes)
    return Failure{AccessDenied, path + ": larger than the " + std::to_string(mostBytes) +
                                     " bytes it can be; it is left as it is"};
  std::array<std::uint8_t, 65536> buffer;
  while (left > 0) {
    std::size_t count = 0;
    // Bounded by left, so a file that grows meanwhile yields no more than the size measured.
    const std::span<std::uint8_t> into(buffer.data(), std::min<std::uint64_t>(buffer.size(), left));
    if (const Result<> read = Guarded([&] { count = file.Read(into); }); !read) return read;
    if (count == 0) break;
    left -= count;
    // The view lies in buffer, which the next read overwrites: piece must copy what it keeps.
    piece(std::string_view(reinterpret_cast<const char*>(buffer.data()), count));
  }
  return Done{};
}

Result<std::string> ReadOwnFile(HostFiles& files, const std::string& path, std::size_t mostBytes) {
  std::string text;
  const Result<> read = ReadOwnFileInPieces(files, path, mostBytes,
                                            [&](std::string_view piece) { text.append(piece); });
  if (!read) return read.Error();
  return text;
}

}  // namespace temporia
