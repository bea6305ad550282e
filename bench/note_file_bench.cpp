// LocateMonthRecord on note files of 1 to 32767 records with the month stored last, so that every
// record is read, and a search of the largest; against them, one pass over the same bytes with
// large reads, the most any lookup that reads the whole file could hope for. The files are read
// just after they were written, so both come from the cache.
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <fstream>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/figures.h"
#include "files/month_record.h"
#include "files/note_file.h"
#include "interchange/stored_notes.h"
#include "support/fake_platform.h"

namespace temporia::bench {

namespace {

constexpr std::uint16_t SoughtMonth = 6, SoughtYear = 2026;
constexpr std::size_t OnePassReadSize = 1 << 20;
constexpr int LargestNoteFile = 32767;

MonthRecordBytes RecordBytes(std::uint16_t month, std::uint16_t year) {
  MonthRecord record;
  ClearMonthRecord(record);
  record.Month = month;
  record.Year = year;
  return EncodeMonthRecord(record);
}

// records - 1 other months, then the sought one.
void WriteNoteFile(const std::filesystem::path& path, int records) {
  std::ofstream file(path, std::ios::binary);
  for (int i = 0; i + 1 < records; ++i) {
    const MonthRecordBytes other = RecordBytes(static_cast<std::uint16_t>(1 + i % 12),
                                               static_cast<std::uint16_t>(10000 + i / 12));
    file.write(reinterpret_cast<const char*>(other.data()), other.size());
  }
  const MonthRecordBytes sought = RecordBytes(SoughtMonth, SoughtYear);
  file.write(reinterpret_cast<const char*>(sought.data()), sought.size());
}

void LocateMonthRecordLast(benchmark::State& state, int records) {
  testing::FakeMachine machine;
  WriteNoteFile(machine.Directory() / "NOTEFILE.TPR", records);
  NoteFileStore store;
  MonthRecord record;
  if (const auto opened = store.Open(machine.files, ".\\", "NOTEFILE.TPR");
      !opened || opened->outcome != NoteFileOpened::Existing) {
    state.SkipWithError("the note file did not open");
    return;
  }
  for (auto _ : state) {
    const MonthLookup lookup = store.LocateMonthRecord(record, SoughtMonth, SoughtYear);
    if (lookup.recordNumber != records - 1) state.SkipWithError("the month was not found last");
    benchmark::DoNotOptimize(record);
  }
}

// The largest note file, July stored after the sought month with one line of its 4th day set, open
// to read in store; false, with the benchmark skipped, when it does not open.
bool OpenTheLargestEndingInJuly(benchmark::State& state, testing::FakeMachine& machine,
                                NoteFileStore& store, int line, const char* text) {
  const auto path = machine.Directory() / "NOTEFILE.TPR";
  WriteNoteFile(path, LargestNoteFile - 1);
  MonthRecord july;
  ClearMonthRecord(july);
  july.Month = SoughtMonth + 1;
  july.Year = SoughtYear;
  july.Line(4, line) = text;
  const MonthRecordBytes bytes = EncodeMonthRecord(july);
  std::ofstream(path, std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (store.OpenToRead(machine.files, "NOTEFILE.TPR")) return true;
  state.SkipWithError("the note file did not open");
  return false;
}

// The agenda of the seven days from June 28th: June and July, both stored last of the largest
// note file, so that the one pass over it reads every record, as the lookup of June alone does.
void AgendaOfAWeek(benchmark::State& state) {
  testing::FakeMachine machine;
  NoteFileStore store;
  if (!OpenTheLargestEndingInJuly(state, machine, store, TitleLine, "Fireworks    ")) return;
  const std::chrono::sys_days first{std::chrono::year(SoughtYear) / SoughtMonth / 28};
  for (auto _ : state) {
    const std::vector<NoteDay> days = DaysAhead(store, first, 7);
    if (days.size() != 1) state.SkipWithError("the day of July was not found");
    benchmark::DoNotOptimize(days);
  }
}

// A word of one day in the last of the largest note file, found whatever its case: the search
// reads every record once, as the one pass does.
void SearchTheLargestNoteFile(benchmark::State& state) {
  testing::FakeMachine machine;
  NoteFileStore store;
  if (!OpenTheLargestEndingInJuly(state, machine, store, TitleLine + 1, "Fireworks at nine "))
    return;
  for (auto _ : state) {
    std::vector<std::string> warnings;
    const NoteFinds finds = FindNotes(store, "FIREWORKS", std::chrono::sys_days::min(),
                                      std::chrono::sys_days::max(), warnings);
    if (finds.months.size() != 1 || std::popcount(finds.months[0].days) != 1)
      state.SkipWithError("the day of July was not found");
    benchmark::DoNotOptimize(finds);
  }
}

void SequentialRead(benchmark::State& state, int records) {
  testing::FakeMachine machine;
  const auto path = machine.Directory() / "NOTEFILE.TPR";
  WriteNoteFile(path, records);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> buffer(OnePassReadSize);
  for (auto _ : state) {
    ::lseek(fd, 0, SEEK_SET);
    while (::read(fd, buffer.data(), buffer.size()) > 0) benchmark::DoNotOptimize(buffer.data());
  }
  ::close(fd);
}

}  // namespace

void RegisterNoteFileBenchmarks() {
  constexpr int Rounds = 5;
  const auto inMilliseconds = [](benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->MinTime(0.2);
  };
  for (const int records : NoteFileSizes) {
    std::vector<Measured> group = {
        {LocateMonthRecordName(records),
         [records](benchmark::State& state) { LocateMonthRecordLast(state, records); },
         inMilliseconds},
        {SequentialReadName(records),
         [records](benchmark::State& state) { SequentialRead(state, records); }, inMilliseconds}};
    if (records == LargestNoteFile) {
      group.push_back({names::AgendaOfAWeek, AgendaOfAWeek, inMilliseconds});
      group.push_back(
          {names::SearchOfTheLargestNoteFile, SearchTheLargestNoteFile, inMilliseconds});
    }
    RegisterInterleaved(Rounds, group);
  }
}

}  // namespace temporia::bench
