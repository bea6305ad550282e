#include "interchange/sync_state.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "interchange/own_files.h"
#include "platform/dos_errors.h"

namespace temporia {

namespace {

namespace chrono = std::chrono;

constexpr std::string_view FirstLine = "temporia-notes sync state 2";
constexpr std::string_view EarlierFirstLine = "temporia-notes sync state 1";
// Several times the lines of every day the largest note file holds and of a vdir's worth of
// items: a larger file is no state of ours, and is not read.
constexpr std::size_t LargestState = std::size_t{256} << 20;

std::string HexText(std::uint64_t value) {
  // 64 bits take at most 16 hexadecimal digits; to_chars adds no terminating zero, so the end is
  // passed on.
  char text[17];
  const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
  return std::string(text, end);
}

// Days since 1970-01-01: 2024-03-05 is written as 19787.
std::string DateText(chrono::sys_days day) {
  return std::to_string(day.time_since_epoch().count());
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops at the first character it cannot use, so the end is compared as well: "12x"
  // is refused, as is an empty word.
  return error == std::errc() && end == text.data() + text.size();
}

// The next word of line, up to a blank, taken off its front.
std::string_view NextWord(std::string_view& line) {
  const std::size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  // Without a blank the rest of the line is the word, and line becomes empty.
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
  const std::string_view tag = NextWord(rest);
  // A tag that is none of ours matches no item, which is then read again.
  synced.tag = TagOfText(tag).value_or(ItemTag{});
  if (!earlier && !rest.empty()) {
    OtherEvent other{"", std::string(NextWord(rest))};
    other.name = std::exchange(rest, {});
    if (other.name.empty()) return false;
    synced.other = state.days.Keep(std::move(other));
  }
  if (tag.empty() || !rest.empty()) return false;
  state.days.Read(chrono::sys_days(chrono::days(days)), synced);
  return true;
}

// placed DAYS LINE TEXT, a line of the item before it; the text may be empty or hold blanks.
bool TakePlacedLine(ForeignItem* item, std::string_view rest) {
  int days = 0, line = 0;
  if (item == nullptr || !ReadNumber(NextWord(rest), days) || !ReadNumber(NextWord(rest), line) ||
      line < TitleLine || line > LinesPerDay || rest.size() > NoteLine().chars.size())
    return false;
  item->lines.push_back({days, static_cast<std::uint8_t>(line), NoteLine(rest)});
  return true;
}

// Reads the lines of a file one by one, each for the item before it where it belongs to one. The
// items from elsewhere go into the state's map, or each to visit once it is whole.
class StateReader {
 public:
  StateReader(bool earlier, const ForeignVisit* visit) : earlier_(earlier), visit_(visit) {}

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
      if (visit_ != nullptr) {
        End();
        item_ = &current_.emplace(std::string(line), ForeignItem{}).second;
      } else {
        item_ = &state.foreign[std::string(line)];
      }
      item_->tag = TagOfText(tag).value_or(ItemTag{});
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

  // The item being read, to visit.
  void End() {
    if (!current_) return;
    item_ = nullptr;
    (*visit_)(current_->first, current_->second);
    current_.reset();
  }

 private:
  bool earlier_;
  const ForeignVisit* visit_;
  std::optional<std::pair<std::string, ForeignItem>> current_;
  ForeignItem* item_ = nullptr;
};

// The lines of the file to take, never the whole file at once.
Result<> ReadLines(HostFiles& files, const std::string& path,
                   const std::function<void(std::string_view)>& take) {
  std::string partial;  // a line that goes on in the next piece
  const auto lines = [&](std::string_view piece) {
    for (std::size_t end; (end = piece.find('\n')) != std::string_view::npos;) {
      if (partial.empty()) {
        take(piece.substr(0, end));
      } else {
        take(partial.append(piece.substr(0, end)));
        partial.clear();
      }
      piece.remove_prefix(end + 1);
    }
    partial.append(piece);
  };
  if (Result<> read = ReadOwnFileInPieces(files, path, LargestState, lines); !read) return read;
  if (!partial.empty()) take(partial);
  return Done{};
}

Failure Damaged(const std::string& problem) {
  return {AccessDenied, problem};
}

// The state of the file, its items from elsewhere held when hold says so; sorted tells whether
// they are in name order, each once.
Result<SyncState> ReadState(HostFiles& files, const std::string& path, bool hold, bool& sorted) {
  // Read twice in pieces, never whole: once to count the days, so that they are held at their
  // size, then line by line.
  std::size_t days = 0;
  char last = '\n';
  const auto count = [&](std::string_view piece) {
    for (const char c : piece) {
      days += last == '\n' && c == 'd';
      last = c;
    }
  };
  if (const Result<> counted = ReadOwnFileInPieces(files, path, LargestState, count); !counted) {
    if (counted.Error().code == FileNotFound) return SyncState{};
    return counted.Error();
  }
  SyncState state;
  state.days.Reserve(days);
  std::string lastName;
  const ForeignVisit check = [&](const std::string& name, const ForeignItem& item) {
    sorted &= state.foreignCount == 0 || lastName < name;
    lastName = name;
    ++state.foreignCount;
    state.placedCount += item.lines.size();
  };
  std::optional<StateReader> reader;
  int number = 0;
  bool damaged = false;
  std::string problem;
  const auto take = [&](std::string_view line) {
    if (damaged) return;
    if (++number == 1) {
      damaged = line != FirstLine && line != EarlierFirstLine;
      if (damaged)
        problem = path + " is no sync state of temporia-notes; it is left as it is";
      else
        reader.emplace(line == EarlierFirstLine, hold ? nullptr : &check);
      state.earlier = line == EarlierFirstLine;
    } else if (!reader->Take(state, line)) {
      damaged = true;
      problem = path + ", line " + std::to_string(number) + ": damaged; it is left as it is";
    }
  };
  if (const Result<> read = ReadLines(files, path, take); !read) {
    if (read.Error().code == FileNotFound) return SyncState{};
    return read.Error();
  }
  if (reader) reader->End();
  if (number == 0) problem = path + " is no sync state of temporia-notes; it is left as it is";
  if (damaged || number == 0) return Damaged(problem);
  state.days.EndReading();
  if (hold) {
    state.foreignCount = state.foreign.size();
    for (const auto& [name, item] : state.foreign) state.placedCount += item.lines.size();
  } else if (state.foreignCount > 0) {
    state.itemsIn = path;
  }
  return state;
}

}  // namespace

void SyncedDays::EndReading() {
  // A state of ours is in date order already; a sort would take half as much room again.
  const auto earlier = [](const Entry& a, const Entry& b) { return a.day < b.day; };
  if (!std::is_sorted(read_.begin(), read_.end(), earlier))
    std::stable_sort(read_.begin(), read_.end(), earlier);
  // The last of each day stays.
  std::size_t write = 0;
  for (std::size_t i = 0; i < read_.size(); ++i) {
    if (i + 1 < read_.size() && read_[i + 1].day == read_[i].day) continue;
    read_[write++] = read_[i];
  }
  read_.erase(read_.begin() + static_cast<std::ptrdiff_t>(write), read_.end());
}

std::size_t SyncedDays::ReadIndex(Day day) const {
  const auto found =
      std::lower_bound(read_.begin(), read_.end(), Number(day),
                       [](const Entry& entry, std::int32_t d) { return entry.day < d; });
  return found != read_.end() && found->day == Number(day)
             ? static_cast<std::size_t>(found - read_.begin())
             : read_.size();
}

const SyncedDay* SyncedDays::Find(Day day) const {
  if (const std::size_t index = ReadIndex(day); index < read_.size())
    return read_[index].erased ? nullptr : &read_[index].synced;
  const auto added = added_.find(day);
  return added == added_.end() ? nullptr : &added->second;
}

bool SyncedDays::Set(Day day, SyncedDay synced) {
  if (const std::size_t index = ReadIndex(day); index < read_.size()) {
    Entry& entry = read_[index];
    if (!entry.erased && entry.synced == synced) return false;
    entry.synced = synced;
    entry.erased = false;
    return true;
  }
  if (read_.size() < read_.capacity() && (read_.empty() || read_.back().day < Number(day)) &&
      !added_.contains(day)) {
    read_.push_back({Number(day), false, synced});
    return true;
  }
  const auto [it, added] = added_.try_emplace(day, synced);
  if (!added && it->second == synced) return false;
  it->second = synced;
  return true;
}

bool SyncedDays::Erase(Day day) {
  if (const std::size_t index = ReadIndex(day); index < read_.size())
    return !std::exchange(read_[index].erased, true);
  return added_.erase(day) > 0;
}

std::size_t SyncedDays::size() const {
  return added_.size() + static_cast<std::size_t>(std::count_if(
                             read_.begin(), read_.end(), [](const Entry& e) { return !e.erased; }));
}

void SyncedDays::ForEach(const std::function<void(Day, const SyncedDay&)>& visit) const {
  auto added = added_.begin();
  for (const Entry& entry : read_) {
    const Day day{chrono::days(entry.day)};
    for (; added != added_.end() && added->first < day; ++added) visit(added->first, added->second);
    if (!entry.erased) visit(day, entry.synced);
  }
  for (; added != added_.end(); ++added) visit(added->first, added->second);
}

KeptLine KeptOf(const PlacedLine& placed) {
  return {static_cast<std::int32_t>(placed.day.time_since_epoch().count()),
          static_cast<std::uint8_t>(placed.line), NoteLine(placed.text)};
}

PlacedLine PlacedOf(const KeptLine& kept) {
  return {chrono::sys_days(chrono::days(kept.day)), kept.line, kept.text.Str()};
}

Result<SyncState> ReadSyncState(HostFiles& files, const std::string& path) {
  bool sorted = true;
  Result<SyncState> state = ReadState(files, path, false, sorted);
  if (state && !sorted) state = ReadState(files, path, true, sorted);
  return state;
}

Result<> ForEachForeignItem(HostFiles& files, const SyncState& state, const ForeignVisit& visit) {
  if (state.itemsIn.empty()) {
    for (const auto& [name, item] : state.foreign) visit(name, item);
    return Done{};
  }
  SyncState scratch;
  StateReader reader(state.earlier, &visit);
  bool damaged = false;
  const auto take = [&](std::string_view line) {
    std::string_view rest = line;
    const std::string_view kind = NextWord(rest);
    if (damaged ||
        (kind != "foreign" && kind != "summary" && kind != "content" && kind != "placed"))
      return;
    damaged = !reader.Take(scratch, line);
  };
  const Result<> read = ReadLines(files, state.itemsIn, take);
  if (!read && read.Error().code != FileNotFound) return read;
  if (!read || damaged) return Damaged(state.itemsIn + ": changed while it was read");
  reader.End();
  return Done{};
}

void PutForeignItem(const std::string& name, const ForeignItem& item,
                    const std::function<void(std::string_view)>& put) {
  std::string line;
  line.append("foreign ").append(TagText(item.tag)).append(" ").append(name);
  line.append("\nsummary ").append(item.summary);
  line.append("\ncontent ").append(HexText(item.contentHash)).append("\n");
  for (const KeptLine& placed : item.lines) {
    line.append("placed ").append(std::to_string(placed.day)).append(" ");
    line.append(std::to_string(placed.line)).append(" ").append(placed.text.View()).append("\n");
  }
  put(line);
}

void PutSyncState(const SyncState& state, const std::function<void(std::string_view)>& put,
                  const std::function<void()>& moreItems) {
  std::string line;
  const auto end = [&] {
    line += '\n';
    put(line);
    line.clear();
  };
  line.append(FirstLine).append("\ndirectory ").append(state.directory);
  line.append("\nidentity ").append(state.identity);
  end();
  state.days.ForEach([&](chrono::sys_days day, const SyncedDay& synced) {
    line.append("day ").append(DateText(day)).append(" ").append(HexText(synced.textHash));
    line.append(" ").append(TagText(synced.tag));
    if (synced.other)
      line.append(" ").append(synced.other->identity).append(" ").append(synced.other->name);
    end();
  });
  for (const auto& [name, item] : state.foreign) PutForeignItem(name, item, put);
  if (moreItems) moreItems();
}

}  // namespace temporia
