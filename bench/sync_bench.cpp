// temporia-notes sync as the user's timer runs it, the command started and waited for, on a note
// file of 36,500 filled days (a hundred years) already synced with its vdir: once with nothing
// changed, once with one day changed before each run. Against them, one export of the same note
// file, which reads it and writes every day once.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/figures.h"
#include "calendar/calendar_math.h"
#include "files/month_record.h"
#include "interchange/stored_notes.h"

extern char** environ;

namespace temporia::bench {

namespace {

namespace fs = std::filesystem;

constexpr int FilledDays = 36500;
constexpr std::uint16_t FirstYear = 2000;

class SyncedNoteFile {
 public:
  SyncedNoteFile() {
    std::string pattern = (fs::temp_directory_path() / "temporia-sync-bench-XXXXXX").string();
    directory_ = ::mkdtemp(pattern.data());
    fs::create_directory(directory_ / "vdir");
    WriteNoteFile();
  }
  ~SyncedNoteFile() { fs::remove_all(directory_); }

  // The command's exit code; its standard output in output.
  int Run(const std::vector<std::string>& arguments, std::string& output) const {
    std::vector<std::string> words = {TEMPORIA_NOTES_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const fs::path outputPath = directory_ / "output";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
      ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream file(outputPath, std::ios::binary);
    output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> Sync() const {
    return {"sync", (directory_ / "vdir").string(), NoteFile().string()};
  }
  fs::path NoteFile() const { return directory_ / "NOTEFILE.TPR"; }

  // Day 1 of the first month gets another title, in place, as the Notepad would save it.
  void ChangeOneDay(int round) const {
    MonthRecord record = Month(FirstYear, 1);
    record.Line(1, TitleLine) = "Changed " + std::to_string(round % 10000);
    const MonthRecordBytes bytes = EncodeMonthRecord(record);
    std::fstream file(NoteFile(), std::ios::binary | std::ios::in | std::ios::out);
    file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

 private:
  static MonthRecord Month(std::uint16_t year, std::uint16_t month) {
    MonthRecord record;
    ClearMonthRecord(record);
    record.Month = month;
    record.Year = year;
    for (int day = 1; day <= MonthLengthOf(month, year); ++day) {
      record.Line(day, TitleLine) = "Day " + std::to_string(day);
      record.Line(day, TitleLine + 1) = "a note of the day";
    }
    return record;
  }

  void WriteNoteFile() const {
    std::ofstream file(NoteFile(), std::ios::binary);
    int days = 0;
    for (std::uint16_t year = FirstYear; days < FilledDays; ++year)
      for (std::uint16_t month = 1; month <= 12 && days < FilledDays; ++month) {
        MonthRecord record = Month(year, month);
        const int length = MonthLengthOf(month, year);
        for (int day = FilledDays - days + 1; day <= length; ++day) ClearDay(record, day);
        days += std::min(length, FilledDays - days);
        const MonthRecordBytes bytes = EncodeMonthRecord(record);
        file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      }
  }

  static void ClearDay(MonthRecord& record, int day) {
    for (int line = 1; line <= LinesPerDay; ++line) record.Line(day, line) = std::string(18, ' ');
  }

  fs::path directory_;
};

// Counts the items a run wrote, from its summary line.
int ItemsWritten(const std::string& output) {
  const std::size_t colon = output.find(": ", output.find("vdir"));
  return colon == std::string::npos ? -1 : std::atoi(output.c_str() + colon + 2);
}

// Made and synced once for all three benchmarks, on the first that runs: the first sync writes
// every day and takes seconds.
const SyncedNoteFile* Synced(benchmark::State& state) {
  static const SyncedNoteFile notes;
  static const bool synced = [] {
    std::string output;
    return notes.Run(notes.Sync(), output) == 0 && ItemsWritten(output) == FilledDays;
  }();
  if (synced) return &notes;
  state.SkipWithError("the first sync did not write every day");
  return nullptr;
}

void SyncNothingChanged(benchmark::State& state) {
  const SyncedNoteFile* notes = Synced(state);
  if (notes == nullptr) return;
  std::string output;
  for (auto _ : state)
    if (notes->Run(notes->Sync(), output) != 0) state.SkipWithError("the sync failed");
  state.counters[ItemsCounter] = ItemsWritten(output);
}

void SyncOneDayChanged(benchmark::State& state) {
  const SyncedNoteFile* notes = Synced(state);
  if (notes == nullptr) return;
  std::string output;
  static int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    notes->ChangeOneDay(++round);
    state.ResumeTiming();
    if (notes->Run(notes->Sync(), output) != 0) state.SkipWithError("the sync failed");
  }
  state.counters[ItemsCounter] = ItemsWritten(output);
}

void ExportOnce(benchmark::State& state) {
  const SyncedNoteFile* notes = Synced(state);
  if (notes == nullptr) return;
  std::string output;
  for (auto _ : state)
    if (notes->Run({"ics", notes->NoteFile().string()}, output) != 0)
      state.SkipWithError("the export failed");
}

}  // namespace

// Each a few times, for the median: a run of the command takes long enough for the load of the
// machine to show in a single one.
void RegisterSyncBenchmarks() {
  using Function = void (*)(benchmark::State&);
  for (const auto& [name, function] :
       {std::pair<const char*, Function>{names::SyncNothingChanged, SyncNothingChanged},
        {names::SyncOneDayChanged, SyncOneDayChanged},
        {names::ExportOfTheSameNoteFile, ExportOnce}})
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

}  // namespace temporia::bench
