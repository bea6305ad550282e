// temporia-notes sync as the user's timer runs it, the command started and waited for, on a note
// file of 36,500 filled days (a hundred years) already synced with its vdir: once with nothing
// changed, once with one day changed before each run. Against them, one export of the same note
// file, which reads it and writes every day once. Beside the times the peak memory of an import
// and an export of those days, of a sync of 100,000 items, and of the first sync of the days beside
// a phone's 63,500 events, each against cat of the same files.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/figures.h"
#include "calendar/calendar_math.h"
#include "files/month_record.h"
#include "interchange/stored_notes.h"

namespace temporia::bench {

namespace {

namespace fs = std::filesystem;

constexpr int FilledDays = 36500;
constexpr int ManyItems = 100000;
constexpr std::uint16_t FirstYear = 2000;
// cat is given this many of the vdir's items at a time, well within the length of a command line.
constexpr std::size_t FilesPerCat = 5000;

struct Finished {
  int exitCode = -1;
  double peakMegabytes = 0;  // the process's largest resident memory
};

// The largest resident memory the process has had, from its status.
double HighWaterMark(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string field; status >> field;) {
    if (field == "VmHWM:") {
      double kibibytes = 0;
      status >> kibibytes;
      return kibibytes * 1024 / 1e6;
    }
  }
  return 0;
}

// words[0] run with its standard output into output and its standard error thrown away. The peak
// is read as the process ends, while its memory is still there: what wait4 reports would count
// the memory of this process too, which the child shares until its exec.
Finished Spawn(std::vector<std::string> words, const fs::path& output) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(discard, STDERR_FILENO);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execv(argv[0], argv.data());  // stops with SIGTRAP once the program is in place
    ::_exit(127);
  }
  ::close(out);
  ::close(discard);
  Finished finished;
  int status = 0;
  bool started = false;
  while (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    int signal = WSTOPSIG(status);
    if (signal == SIGTRAP && !started) {
      started = true;
      signal = 0;
      ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    } else if (signal == SIGTRAP && status >> 16 == PTRACE_EVENT_EXIT) {
      signal = 0;
      finished.peakMegabytes = HighWaterMark(pid);
    }
    ::ptrace(PTRACE_CONT, pid, nullptr, signal);
  }
  if (WIFEXITED(status)) finished.exitCode = WEXITSTATUS(status);
  return finished;
}

class SyncedNoteFile {
 public:
  explicit SyncedNoteFile(int days) : days_(days) {
    std::string pattern = (fs::temp_directory_path() / "temporia-sync-bench-XXXXXX").string();
    directory_ = ::mkdtemp(pattern.data());
    fs::create_directory(directory_ / "vdir");
    WriteNoteFile();
  }
  ~SyncedNoteFile() { fs::remove_all(directory_); }

  // The command's exit code and peak memory; its standard output in output.
  Finished Run(const std::vector<std::string>& arguments, std::string& output) const {
    std::vector<std::string> words = {TEMPORIA_NOTES_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const fs::path outputPath = directory_ / "output";
    const Finished finished = Spawn(words, outputPath);
    std::ifstream file(outputPath, std::ios::binary);
    output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return finished;
  }

  int Days() const { return days_; }
  fs::path Directory() const { return directory_; }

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
    for (std::uint16_t year = FirstYear; days < days_; ++year)
      for (std::uint16_t month = 1; month <= 12 && days < days_; ++month) {
        MonthRecord record = Month(year, month);
        const int length = MonthLengthOf(month, year);
        for (int day = days_ - days + 1; day <= length; ++day) ClearDay(record, day);
        days += std::min(length, days_ - days);
        const MonthRecordBytes bytes = EncodeMonthRecord(record);
        file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      }
  }

  static void ClearDay(MonthRecord& record, int day) {
    for (int line = 1; line <= LinesPerDay; ++line) record.Line(day, line) = std::string(18, ' ');
  }

  int days_;
  fs::path directory_;
};

// Counts the items a run wrote, from its summary line.
int ItemsWritten(const std::string& output) {
  const std::size_t colon = output.find(": ", output.find("vdir"));
  return colon == std::string::npos ? -1 : std::atoi(output.c_str() + colon + 2);
}

// Made and synced once for all the benchmarks of its size, on the first that runs: the first sync
// writes every day and takes seconds.
const SyncedNoteFile* Synced(benchmark::State& state, int days) {
  static std::map<int, std::unique_ptr<SyncedNoteFile>> made;
  auto& notes = made[days];
  if (!notes) {
    notes = std::make_unique<SyncedNoteFile>(days);
    std::string output;
    if (notes->Run(notes->Sync(), output).exitCode != 0 || ItemsWritten(output) != days)
      notes.reset();
  }
  if (!notes) state.SkipWithError("the first sync did not write every day");
  return notes.get();
}

const SyncedNoteFile* Synced(benchmark::State& state) {
  return Synced(state, FilledDays);
}

void ReportPeak(benchmark::State& state, double peakMegabytes) {
  state.counters[PeakCounter] = peakMegabytes;
}

void SyncNothingChanged(benchmark::State& state) {
  const SyncedNoteFile* notes = Synced(state);
  if (notes == nullptr) return;
  std::string output;
  for (auto _ : state)
    if (notes->Run(notes->Sync(), output).exitCode != 0) state.SkipWithError("the sync failed");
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
    if (notes->Run(notes->Sync(), output).exitCode != 0) state.SkipWithError("the sync failed");
  }
  state.counters[ItemsCounter] = ItemsWritten(output);
}

void ExportOnce(benchmark::State& state) {
  const SyncedNoteFile* notes = Synced(state);
  if (notes == nullptr) return;
  std::string output;
  for (auto _ : state)
    if (notes->Run({"ics", notes->NoteFile().string()}, output).exitCode != 0)
      state.SkipWithError("the export failed");
}

// The export of the note file of 36,500 days, kept as a file to import and to cat.
fs::path Exported(benchmark::State& state, const SyncedNoteFile& notes) {
  const fs::path exported = notes.Directory() / "export.ics";
  if (!fs::exists(exported) &&
      Spawn({TEMPORIA_NOTES_BINARY, "ics", notes.NoteFile().string()}, exported).exitCode != 0) {
    fs::remove(exported);
    state.SkipWithError("the export failed");
    return {};
  }
  return exported;
}

// Each sample a command once, its peak memory the figure.
void MeasurePeak(benchmark::State& state, const std::function<Finished()>& command) {
  double peak = 0;
  for (auto _ : state) {
    const Finished finished = command();
    if (finished.exitCode != 0) state.SkipWithError("the command failed");
    peak = finished.peakMegabytes;
  }
  ReportPeak(state, peak);
}

void ExportMemory(benchmark::State& state) {
  if (const SyncedNoteFile* notes = Synced(state))
    MeasurePeak(state, [&] {
      return Spawn({TEMPORIA_NOTES_BINARY, "ics", notes->NoteFile().string()}, "/dev/null");
    });
}

void CatOfTheExportedNoteFile(benchmark::State& state) {
  if (const SyncedNoteFile* notes = Synced(state))
    MeasurePeak(state, [&] {
      return Spawn({"/bin/cat", notes->NoteFile().string()}, "/dev/null");
    });
}

// Into a note file made new for each sample.
void ImportMemory(benchmark::State& state) {
  const SyncedNoteFile* notes = Synced(state);
  const fs::path exported = notes ? Exported(state, *notes) : fs::path();
  if (exported.empty()) return;
  const fs::path into = notes->Directory() / "imported";
  MeasurePeak(state, [&] {
    fs::remove_all(into);
    fs::create_directory(into);
    return Spawn(
        {TEMPORIA_NOTES_BINARY, "import", exported.string(), (into / "NOTEFILE.TPR").string()},
        "/dev/null");
  });
}

void CatOfTheImportedFile(benchmark::State& state) {
  const SyncedNoteFile* notes = Synced(state);
  const fs::path exported = notes ? Exported(state, *notes) : fs::path();
  if (!exported.empty())
    MeasurePeak(state, [&] { return Spawn({"/bin/cat", exported.string()}, "/dev/null"); });
}

void SyncMemory(benchmark::State& state) {
  if (const SyncedNoteFile* notes = Synced(state, ManyItems))
    MeasurePeak(state, [&] {
      std::vector<std::string> words = notes->Sync();
      words.insert(words.begin(), TEMPORIA_NOTES_BINARY);
      return Spawn(words, "/dev/null");
    });
}

// The largest of the cats that together read every file once.
Finished LargestCat(const std::vector<std::string>& files) {
  Finished largest{0, 0};
  for (std::size_t from = 0; from < files.size(); from += FilesPerCat) {
    std::vector<std::string> words = {"/bin/cat"};
    const std::size_t to = std::min(files.size(), from + FilesPerCat);
    words.insert(words.end(), files.begin() + static_cast<std::ptrdiff_t>(from),
                 files.begin() + static_cast<std::ptrdiff_t>(to));
    const Finished finished = Spawn(words, "/dev/null");
    if (finished.exitCode != 0) largest.exitCode = finished.exitCode;
    largest.peakMegabytes = std::max(largest.peakMegabytes, finished.peakMegabytes);
  }
  return largest;
}

void CatOfTheVdir(benchmark::State& state) {
  const SyncedNoteFile* notes = Synced(state, ManyItems);
  if (notes == nullptr) return;
  std::vector<std::string> items;
  for (const auto& entry : fs::directory_iterator(notes->Directory() / "vdir"))
    items.push_back(entry.path().string());
  MeasurePeak(state, [&] { return LargestCat(items); });
}

// The note file of 36,500 days beside a vdir that holds a phone's events of its own, 63,500 of
// them, two on most days, never synced with it: each sample syncs it from the start, on a fresh
// copy of the note file, with the items and the state of the sample before taken away.
class PhoneVdir {
 public:
  static constexpr int Events = ManyItems - FilledDays;

  PhoneVdir() : notes_(FilledDays) {
    for (int event = 0; event < Events; ++event) {
      const fs::path item = notes_.Directory() / "vdir" / NameOf(event);
      std::ofstream(item, std::ios::binary) << ItemOf(event);
      items_.push_back(item.string());
    }
    fs::copy_file(notes_.NoteFile(), Unsynced());
  }

  Finished FirstSync() const {
    fs::copy_file(Unsynced(), notes_.NoteFile(), fs::copy_options::overwrite_existing);
    fs::remove(notes_.NoteFile().string() + ".sync");
    fs::remove_all(notes_.NoteFile().string() + ".conflicts");
    std::vector<fs::path> written;
    for (const auto& entry : fs::directory_iterator(notes_.Directory() / "vdir"))
      if (!IsPhones(entry.path().filename().string())) written.push_back(entry.path());
    for (const fs::path& item : written) fs::remove(item);
    std::vector<std::string> words = notes_.Sync();
    words.insert(words.begin(), TEMPORIA_NOTES_BINARY);
    return Spawn(words, "/dev/null");
  }

  // The note file and the phone's items, as the sync first reads them.
  std::vector<std::string> Files() const {
    std::vector<std::string> files = {Unsynced().string()};
    files.insert(files.end(), items_.begin(), items_.end());
    return files;
  }

 private:
  static constexpr std::string_view PhonesMark = "-5e1f-4c7a-9d2b-";

  static std::string NameOf(int event) {
    char text[48];
    std::snprintf(text, sizeof text, "%08x%s%012d.ics", static_cast<unsigned>(event) * 2654435761u,
                  PhonesMark.data(), event);
    return text;
  }
  static bool IsPhones(const std::string& name) {
    return name.find(PhonesMark) != std::string::npos;
  }

  // On the days of the note file in turn, in the morning, and again in the afternoon.
  static std::string ItemOf(int event) {
    const std::chrono::year_month_day date(
        std::chrono::sys_days(std::chrono::year(FirstYear) / 1 / 1) +
        std::chrono::days(event % FilledDays));
    char day[16];
    std::snprintf(day, sizeof day, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    const std::string start = std::string(day) + (event < FilledDays ? "T09" : "T14");
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:" +
           NameOf(event).substr(0, NameOf(event).size() - 4) +
           "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + start + "0000\r\nDTEND:" + start +
           "3000\r\nSUMMARY:Call\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  }

  fs::path Unsynced() const { return notes_.Directory() / "unsynced.TPR"; }

  SyncedNoteFile notes_;
  std::vector<std::string> items_;
};

// Made once for both benchmarks, on the first that runs.
const PhoneVdir& Phone() {
  static const PhoneVdir phone;
  return phone;
}

void FirstSyncBesidePhoneMemory(benchmark::State& state) {
  MeasurePeak(state, [] { return Phone().FirstSync(); });
}

void CatOfTheNoteFileAndThePhonesItems(benchmark::State& state) {
  const std::vector<std::string> files = Phone().Files();
  MeasurePeak(state, [&] { return LargestCat(files); });
}

}  // namespace

// A run of a command takes long enough for the load of the machine to show in a single one, so
// each is measured a few times, in turn with its baseline.
void RegisterSyncBenchmarks() {
  const auto times = [](int iterations) {
    return [iterations](benchmark::internal::Benchmark* benchmark) {
      benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    };
  };
  RegisterInterleaved(5, {{names::SyncNothingChanged, SyncNothingChanged, times(2)},
                          {names::SyncOneDayChanged, SyncOneDayChanged, times(2)},
                          {names::ExportOfTheSameNoteFile, ExportOnce, times(2)}});
  RegisterInterleaved(
      3, {{names::ImportMemory, ImportMemory, times(1)},
          {names::CatOfTheImportedFile, CatOfTheImportedFile, times(1)},
          {names::ExportMemory, ExportMemory, times(1)},
          {names::CatOfTheExportedNoteFile, CatOfTheExportedNoteFile, times(1)},
          {names::SyncMemory, SyncMemory, times(1)},
          {names::CatOfTheVdir, CatOfTheVdir, times(1)},
          {names::FirstSyncBesidePhoneMemory, FirstSyncBesidePhoneMemory, times(1)},
          {names::CatOfTheNoteFileAndThePhonesItems, CatOfTheNoteFileAndThePhonesItems, times(1)}});
}

}  // namespace temporia::bench
