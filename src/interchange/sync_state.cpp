#include "interchange/sync_state.h"

#include <charconv>
#include <sstream>
#include <utility>

#include "platform/linux/host/host_files.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

constexpr std::string_view FirstLine = "temporia-notes sync state 2";
constexpr std::string_view EarlierFirstLine = "temporia-notes sync state 1";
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

// day DAYS HASH TAG for an event of the note file's own; IDENTITY NAME after it for another's,
// which the earlier form did not know.
bool TakeDay(SyncState& state, std::string_view rest, bool earlier) {
  int days = 0;
  SyncedDay synced;
  if (!ReadNumber(NextWord(rest), days) || !ReadNumber(NextWord(rest), synced.textHash, 16))
    return false;
  synced.tag = std::string(NextWord(rest));
  if (!earlier && !rest.empty()) {
    synced.identity = NextWord(rest);
    synced.name = std::exchange(rest, {});
    if (synced.name.empty()) return false;
  }
  if (synced.tag.empty() || !rest.empty()) return false;
  state.days[chrono::sys_days(chrono::days(days))] = std::move(synced);
  return true;
}

// placed DAYS LINE TEXT, a line of the item before it; the text may be empty or hold blanks.
bool TakePlacedLine(ForeignItem* item, std::string_view rest) {
  int days = 0, line = 0;
  if (item == nullptr || !ReadNumber(NextWord(rest), days) || !ReadNumber(NextWord(rest), line) ||
      line < TitleLine || line > LinesPerDay)
    return false;
  item->lines.push_back({chrono::sys_days(chrono::days(days)), line, std::string(rest)});
  return true;
}

// Reads the lines of a file one by one, each for the item before it where it belongs to one.
class StateReader {
 public:
  explicit StateReader(bool earlier) : earlier_(earlier) {}

  // False when the line is none of ours. Item names may hold blanks, so they end their lines.
  bool Take(SyncState& state, std::string_view line) {
    const std::string_view kind = NextWord(line);
    if (kind == "directory") {
      state.directory = line;
      return true;
    }
    if (kind == "identity") {
      state.identity = line;
      return true;
    }
    if (kind == "day") return TakeDay(state, line, earlier_);
    if (kind == "foreign") {
      const std::string_view tag = NextWord(line);
      if (tag.empty() || line.empty()) return false;
      item_ = &state.foreign[std::string(line)];
      item_->tag = tag;
      item_->linesKnown = !earlier_;
      return true;
    }
    if (earlier_) return false;
    if (kind == "summary" && item_ != nullptr) {
      item_->summary = line;
      return true;
    }
    if (kind == "content" && item_ != nullptr) return ReadNumber(line, item_->contentHash, 16);
    return kind == "placed" && TakePlacedLine(item_, line);
  }

 private:
  bool earlier_;
  ForeignItem* item_ = nullptr;
};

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
  if (!std::getline(file, line) || (line != FirstLine && line != EarlierFirstLine)) {
    problem = path + " is no sync state of temporia-notes; it is left as it is";
    return std::nullopt;
  }
  StateReader reader(line == EarlierFirstLine);
  for (int number = 2; std::getline(file, line); ++number) {
    if (reader.Take(state, line)) continue;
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
  for (const auto& [day, synced] : state.days) {
    out << "day " << DateText(day) << ' ' << HexText(synced.textHash) << ' ' << synced.tag;
    if (!synced.name.empty()) out << ' ' << synced.identity << ' ' << synced.name;
    out << '\n';
  }
  for (const auto& [name, item] : state.foreign) {
    out << "foreign " << item.tag << ' ' << name << "\nsummary " << item.summary << "\ncontent "
        << HexText(item.contentHash) << '\n';
    for (const PlacedLine& placed : item.lines)
      out << "placed " << DateText(placed.day) << ' ' << placed.line << ' ' << placed.text << '\n';
  }
  return out.str();
}

}  // namespace temporia
