#include "interchange/sync_state.h"

#include <charconv>
#include <sstream>

#include "platform/linux/host_files.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

constexpr std::string_view FirstLine = "temporia-notes sync state 1";
// Several times the lines of every day the largest note file holds and of a vdir's worth of
// items: a larger file is no state of ours, and is not read.
constexpr std::size_t LargestState = std::size_t{256} << 20;

std::string HexText(std::uint64_t value) {
  char text[17];
  const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
  return std::string(text, end);
}

std::string DateText(chrono::sys_days day) {
  return std::to_string(day.time_since_epoch().count());
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// The next word of line, up to a blank, taken off its front.
std::string_view NextWord(std::string_view& line) {
  const std::size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
  return word;
}

bool TakeDay(SyncState& state, std::string_view rest) {
  int days = 0;
  SyncedDay synced;
  if (!ReadNumber(NextWord(rest), days) || !ReadNumber(NextWord(rest), synced.textHash, 16))
    return false;
  synced.tag = std::string(NextWord(rest));
  if (synced.tag.empty() || !rest.empty()) return false;
  state.days[chrono::sys_days(chrono::days(days))] = std::move(synced);
  return true;
}

// A line of the file, false when it is none of ours. Item names may hold blanks, so they end
// their lines.
bool TakeLine(SyncState& state, std::string_view line) {
  const std::string_view kind = NextWord(line);
  if (kind == "directory") {
    state.directory = line;
    return true;
  }
  if (kind == "identity") {
    state.identity = line;
    return true;
  }
  if (kind == "day") return TakeDay(state, line);
  if (kind == "foreign") {
    const std::string_view tag = NextWord(line);
    if (tag.empty() || line.empty()) return false;
    state.foreign[std::string(line)] = tag;
    return true;
  }
  return false;
}

}  // namespace

std::optional<SyncState> ReadSyncState(const std::string& path, std::string& problem) {
  const std::optional<std::string> text = ReadOwnFile(path, LargestState, problem);
  if (!text) {
    if (problem.empty()) return SyncState{};
    return std::nullopt;
  }
  std::istringstream file(*text);
  SyncState state;
  std::string line;
  if (!std::getline(file, line) || line != FirstLine) {
    problem = path + " is no sync state of temporia-notes; it is left as it is";
    return std::nullopt;
  }
  for (int number = 2; std::getline(file, line); ++number) {
    if (TakeLine(state, line)) continue;
    problem = path + ", line " + std::to_string(number) + ": damaged; it is left as it is";
    return std::nullopt;
  }
  if (file.bad()) {
    problem = path + ": cannot be read to its end";
    return std::nullopt;
  }
  return state;
}

std::string SyncStateText(const SyncState& state) {
  std::ostringstream out;
  out << FirstLine << "\ndirectory " << state.directory << "\nidentity " << state.identity << '\n';
  for (const auto& [day, synced] : state.days)
    out << "day " << DateText(day) << ' ' << HexText(synced.textHash) << ' ' << synced.tag << '\n';
  for (const auto& [name, tag] : state.foreign) out << "foreign " << tag << ' ' << name << '\n';
  return out.str();
}

}  // namespace temporia
