// The built program in a pseudo-terminal under the same emulator as the end-to-end tests, with the
// sound off and the real clock: how soon the first screen is complete, what a key and an idle
// second cost in time and bytes, and F2 and F6 on the largest note file a record number reaches.
// Times run from the moment the program is started or sent its key to the last byte of its answer.
// Beside them the program's footprint: the shared libraries it maps and its resident memory, idle
// and after F6 or a printout, against a trivial ncursesw program showing the same screen.
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "bench/benchmarks.h"
#include "bench/figures.h"
#include "e2e/calendar_session.h"

namespace temporia::bench {

namespace {

using namespace std::chrono_literals;
using e2e::TerminalSession;
using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t RecordSize = 3538;
constexpr int LargestNoteFile = 32767;
constexpr auto IdleTime = 30s;
constexpr auto Quiet = 30ms;

double Seconds(SteadyClock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

bool MainScreenComplete(const TerminalSession& session) {
  return (e2e::RowContains(session, 1, " AM") || e2e::RowContains(session, 1, " PM")) &&
         session.Text(40, 24, 6) == "Using:" && session.Text(4, 19, 1) == "└" &&
         session.Text(79, 25, 1) == "╝";
}

void PrepareDirectory(const TerminalSession& session) {
  session.WriteFile("CONFIG.TPR", e2e::QuietConfig);
  session.WriteFile("IBMGRAPH.DRV", e2e::Shipped("IBMGRAPH.DRV"));
}

// Started and waiting for keys on the calendar, its first output read.
bool StartOnTheCalendar(TerminalSession& session, benchmark::State& state) {
  session.Start();
  auto complete = session.WaitUntil([&] { return MainScreenComplete(session); }, "the screen");
  if (complete) complete = e2e::WaitForTheClockToTick(session);
  if (!complete) state.SkipWithError(complete.message());
  session.WaitForQuiet(Quiet);
  return complete;
}

// The clock line changes just after each second turns. A measurement begins well inside a second,
// so that the clock's own bytes are not counted with it.
void AwayFromTheClockTick(TerminalSession& session) {
  using namespace std::chrono;
  const auto intoSecond =
      duration_cast<milliseconds>(system_clock::now().time_since_epoch() % seconds(1));
  if (intoSecond > 700ms) session.ReadFor(seconds(1) - intoSecond + 100ms);
  session.WaitForQuiet(10ms);
}

// What the program answers to something done now: the time to its last byte and the bytes.
void MeasureAnswer(TerminalSession& session, benchmark::State& state,
                   const std::function<void()>& action, const std::function<bool()>& answered,
                   double& bytes) {
  AwayFromTheClockTick(session);
  const std::size_t before = session.Output().size();
  const auto start = SteadyClock::now();
  action();
  if (const auto result = session.WaitUntil(answered, "the answer"); !result)
    state.SkipWithError(result.message());
  session.WaitForQuiet(Quiet);
  state.SetIterationTime(Seconds(session.LastOutputTime() - start));
  bytes += static_cast<double>(session.Output().size() - before);
}

void StartUp(benchmark::State& state) {
  for (auto _ : state) {
    TerminalSession session;
    PrepareDirectory(session);
    const auto start = SteadyClock::now();
    session.Start();
    if (!session.WaitUntil([&] { return MainScreenComplete(session); }, "the screen"))
      state.SkipWithError("no main screen");
    state.SetIterationTime(Seconds(session.LastOutputTime() - start));
  }
}

// The bytes of the program's first screen, shown again by cat: starting a process and getting
// those bytes through the terminal, with nothing of the program's own work.
// The program's output up to its complete first screen, recorded once for every sample.
const std::string& StartUpBytes() {
  static const std::string bytes = [] {
    TerminalSession recording;
    PrepareDirectory(recording);
    recording.Start();
    if (!recording.WaitUntil([&] { return MainScreenComplete(recording); }, "the screen"))
      return std::string();
    return recording.Output();
  }();
  return bytes;
}

void CatOfTheStartUpBytes(benchmark::State& state) {
  if (StartUpBytes().empty()) {
    state.SkipWithError("no main screen to record");
    return;
  }
  for (auto _ : state) {
    e2e::SessionOptions options;
    options.command = {"/bin/cat", "screen"};
    TerminalSession session(options);
    session.WriteFile("screen", StartUpBytes());
    const auto start = SteadyClock::now();
    session.Start();
    if (!session.WaitUntil([&] { return MainScreenComplete(session); }, "the screen"))
      state.SkipWithError("cat showed no main screen");
    state.SetIterationTime(Seconds(session.LastOutputTime() - start));
  }
}

void RightKey(benchmark::State& state) {
  TerminalSession session;
  PrepareDirectory(session);
  if (!StartOnTheCalendar(session, state)) return;
  double bytes = 0;
  for (auto _ : state) {
    const std::string title = session.Text(8, 5, 20);
    MeasureAnswer(
        session, state, [&] { session.SendKeys(e2e::keys::Right); },
        [&] { return session.Text(8, 5, 20) != title; }, bytes);
  }
  state.counters[BytesCounter] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

// A window size change makes the terminal layer draw every cell again.
void FullRepaint(benchmark::State& state) {
  TerminalSession session;
  PrepareDirectory(session);
  if (!StartOnTheCalendar(session, state)) return;
  double bytes = 0;
  for (auto _ : state) {
    const std::size_t before = session.Output().size();
    MeasureAnswer(
        session, state, [&] { session.Kill(SIGWINCH); },
        [&] { return session.Output().size() > before; }, bytes);
  }
  state.counters[BytesCounter] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

// Each second is counted from its middle to the next, so that it holds exactly one tick.
void Idle(benchmark::State& state) {
  using namespace std::chrono;
  TerminalSession session;
  PrepareDirectory(session);
  if (!StartOnTheCalendar(session, state)) return;
  for (auto _ : state) {
    const auto intoSecond =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch() % seconds(1));
    session.ReadFor((1500ms - intoSecond) % 1000ms);
    const auto cpuBefore = session.CpuTime();
    const std::size_t bytesBefore = session.Output().size();
    const auto start = SteadyClock::now();
    std::size_t busiest = 0;
    for (int second = 1; second <= IdleTime / 1s; ++second) {
      const std::size_t before = session.Output().size();
      session.ReadFor(duration_cast<milliseconds>(start + second * 1s - SteadyClock::now()));
      busiest = std::max(busiest, session.Output().size() - before);
    }
    const double wall = Seconds(SteadyClock::now() - start);
    state.SetIterationTime(wall);
    state.counters[CpuPercentCounter] = 100 * Seconds(session.CpuTime() - cpuBefore) / wall;
    state.counters[BytesPerSecondCounter] =
        static_cast<double>(session.Output().size() - bytesBefore) / wall;
    state.counters[BusiestSecondCounter] = static_cast<double>(busiest);
  }
}

// The idle loop as it would be without the terminal layer's wait: check for a key, read the
// clock, again and again.
void PollWithoutWaiting(benchmark::State& state) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  for (auto _ : state) {
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    const auto start = SteadyClock::now();
    while (SteadyClock::now() - start < 1s) {
      pollfd source{pipeEnds[0], POLLIN, 0};
      benchmark::DoNotOptimize(poll(&source, 1, 0));
      benchmark::DoNotOptimize(std::time(nullptr));
    }
    getrusage(RUSAGE_THREAD, &after);
    const auto used = [](const rusage& r) {
      return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
             static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    const double wall = Seconds(SteadyClock::now() - start);
    state.SetIterationTime(wall);
    state.counters[CpuPercentCounter] = 100 * (used(after) - used(before)) / wall;
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

// The shared objects the process has mapped, each counted once, and its resident memory.
struct Footprint {
  double libraries = 0;
  double residentMegabytes = 0;
};

Footprint FootprintOf(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream maps(proc + "/maps");
  std::set<std::string> libraries;
  for (std::string line; std::getline(maps, line);) {
    const auto path = line.find('/');
    if (path != std::string::npos && line.find(".so", path) != std::string::npos)
      libraries.insert(line.substr(path));
  }
  std::ifstream status(proc + "/status");
  double kibibytes = 0;
  for (std::string field; status >> field;) {
    if (field == "VmRSS:") {
      status >> kibibytes;
      break;
    }
  }
  return {static_cast<double>(libraries.size()), kibibytes * 1024 / 1e6};
}

void Report(benchmark::State& state, const Footprint& footprint) {
  state.counters[LibrariesCounter] = footprint.libraries;
  state.counters[ResidentCounter] = footprint.residentMegabytes;
}

// The calendar's screen as lines of text, drawn by the trivial program from a file; taken once for
// every sample.
const std::string& CalendarPicture() {
  static const std::string picture = [] {
    TerminalSession recording;
    PrepareDirectory(recording);
    recording.Start();
    if (!recording.WaitUntil([&] { return MainScreenComplete(recording); }, "the screen"))
      return std::string();
    std::string lines;
    for (int row = 1; row <= 25; ++row) lines += recording.RowText(row) + "\n";
    return lines;
  }();
  return picture;
}

void CursesScreenStartUp(benchmark::State& state) {
  const std::string& picture = CalendarPicture();
  if (picture.empty()) {
    state.SkipWithError("no main screen to draw");
    return;
  }
  Footprint footprint;
  for (auto _ : state) {
    e2e::SessionOptions options;
    options.command = {CURSES_SCREEN_BINARY, "screen"};
    TerminalSession session(options);
    session.WriteFile("screen", picture);
    const auto start = SteadyClock::now();
    session.Start();
    if (!session.WaitUntil([&] { return MainScreenComplete(session); }, "the screen"))
      state.SkipWithError("the trivial program showed no screen");
    state.SetIterationTime(Seconds(session.LastOutputTime() - start));
    session.WaitForQuiet(Quiet);
    footprint = FootprintOf(session.Pid());
  }
  Report(state, footprint);
}

// records - 1 months that are not this one, then this month: the lookup reads the whole file.
void WriteNoteFile(const TerminalSession& session, int records) {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  gmtime_r(&now, &today);  // the session's time zone is UTC
  std::string record(RecordSize, ' ');
  std::ofstream file(session.Directory() / "NOTEFILE.TPR", std::ios::binary);
  const auto put = [&](int month, int year) {
    record[0] = static_cast<char>(month);
    record[1] = 0;
    record[2] = static_cast<char>(year & 0xFF);
    record[3] = static_cast<char>(year >> 8);
    file.write(record.data(), static_cast<std::streamsize>(record.size()));
  };
  for (int i = 0; i + 1 < records; ++i) put(1 + i % 12, 10000 + i / 12);
  if (records > 0) put(today.tm_mon + 1, today.tm_year + 1900);
}

// Every character of the program's screen takes one cell.
int Cells(std::string_view utf8) {
  return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A key that looks the shown month up (F2, F6), until the screen it opens is drawn.
struct LookupKey {
  std::string_view key;
  int column, row;
  std::string_view shown;
};
constexpr LookupKey NotepadKey{e2e::keys::F2, 35, 6, "Day ----Title----"};
constexpr LookupKey MonthViewKey{e2e::keys::F6, 1, 1, "▄▄▄▄"};

void OpenWithLookup(benchmark::State& state, LookupKey key, int records) {
  TerminalSession session;
  PrepareDirectory(session);
  WriteNoteFile(session, records);
  if (!StartOnTheCalendar(session, state)) return;
  const int length = Cells(key.shown);
  double bytes = 0;
  for (auto _ : state) {
    MeasureAnswer(
        session, state, [&] { session.SendKeys(key.key); },
        [&] { return session.Text(key.column, key.row, length) == key.shown; }, bytes);
    // Keys that come before the calendar waits again are let go, so the next F6 waits for its
    // clock to tick.
    session.SendKeys(e2e::keys::Esc);
    auto back = session.WaitUntil([&] { return MainScreenComplete(session); }, "the calendar");
    if (back) back = e2e::WaitForTheClockToTick(session);
    if (!back) state.SkipWithError(back.message());
  }
}

// The calendar's footprint once it has done what before does and waits for keys again.
void FootprintAfter(benchmark::State& state, int records,
                    const std::function<void(TerminalSession&)>& before) {
  for (auto _ : state) {
    TerminalSession session;
    PrepareDirectory(session);
    WriteNoteFile(session, records);
    if (!StartOnTheCalendar(session, state)) return;
    const auto start = SteadyClock::now();
    before(session);
    if (!e2e::WaitForTheClockToTick(session)) state.SkipWithError("no calendar after it");
    session.WaitForQuiet(Quiet);
    state.SetIterationTime(Seconds(SteadyClock::now() - start));
    Report(state, FootprintOf(session.Pid()));
  }
}

void BackToTheCalendar(TerminalSession& session) {
  session.SendKeys(e2e::keys::Esc);
  session.WaitUntil([&] { return MainScreenComplete(session); }, "the calendar");
}

void IdleFootprint(benchmark::State& state) {
  FootprintAfter(state, 0, [](TerminalSession&) {});
}

void FootprintAfterF6(benchmark::State& state) {
  FootprintAfter(state, LargestNoteFile, [](TerminalSession& session) {
    session.SendKeys(e2e::keys::F6);
    session.WaitForText(MonthViewKey.column, MonthViewKey.row, MonthViewKey.shown);
    BackToTheCalendar(session);
  });
}

void FootprintAfterPrintout(benchmark::State& state) {
  FootprintAfter(state, 0, [](TerminalSession& session) { e2e::PrintTheShownMonth(session); });
}

}  // namespace

void RegisterTerminalBenchmarks() {
  const auto manual = [](int iterations) {
    return [iterations](benchmark::internal::Benchmark* benchmark) {
      benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
  };
  RegisterInterleaved(9, {{names::StartUp, StartUp, manual(1)},
                          {names::CursesScreenStartUp, CursesScreenStartUp, manual(1)},
                          {names::CatOfTheStartUpBytes, CatOfTheStartUpBytes, manual(1)},
                          {names::IdleFootprint, IdleFootprint, manual(1)}});
  RegisterInterleaved(3, {{names::FootprintAfterF6, FootprintAfterF6, manual(1)},
                          {names::FootprintAfterPrintout, FootprintAfterPrintout, manual(1)},
                          {names::IdleFootprint, IdleFootprint, manual(1)}});
  RegisterInterleaved(
      4, {{names::RightKey, RightKey, manual(5)}, {names::FullRepaint, FullRepaint, manual(5)}});
  for (const LookupKey& key : {MonthViewKey, NotepadKey}) {
    const bool monthView = key.key == MonthViewKey.key;
    const auto open = [key](int records) {
      return [key, records](benchmark::State& state) { OpenWithLookup(state, key, records); };
    };
    RegisterInterleaved(
        3, {{monthView ? names::MonthViewOnTheLargestNoteFile : names::NotepadOnTheLargestNoteFile,
             open(LargestNoteFile), manual(2)},
            {monthView ? names::MonthViewOnAnEmptyNoteFile : names::NotepadOnAnEmptyNoteFile,
             open(0), manual(2)}});
  }
  RegisterInterleaved(3, {{names::Idle, Idle, manual(1)},
                          {names::PollWithoutWaiting, PollWithoutWaiting, manual(1)}});
}

}  // namespace temporia::bench
