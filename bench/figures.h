// The figures `make bench` ends with: each measured quantity beside the baseline it is judged
// against in the same run, their ratio, and the mark it has to meet. A figure and its baseline are
// measured in turn, round after round, and each is shown as the median of its samples with their
// range.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace temporia::bench {

// The benchmarks the figures are made of; the files that register them take the names from here.
namespace names {
inline constexpr const char* Idle = "Terminal/Idle";
inline constexpr const char* PollWithoutWaiting = "Baseline/PollWithoutWaiting";
inline constexpr const char* StartUp = "Terminal/StartUp";
inline constexpr const char* CatOfTheStartUpBytes = "Baseline/CatOfTheStartUpBytes";
inline constexpr const char* RightKey = "Terminal/RightKey";
inline constexpr const char* FullRepaint = "Baseline/FullRepaint";
inline constexpr const char* MonthViewOnTheLargestNoteFile = "Terminal/F6/32767Records";
inline constexpr const char* MonthViewOnAnEmptyNoteFile = "Baseline/F6/EmptyNoteFile";
inline constexpr const char* LayOutMonthView = "MonthView/LayOutMonthView";
inline constexpr const char* CopyMonthViewLines = "Baseline/CopyMonthViewLines";
inline constexpr const char* NotepadOnTheLargestNoteFile = "Terminal/F2/32767Records";
inline constexpr const char* NotepadOnAnEmptyNoteFile = "Baseline/F2/EmptyNoteFile";
inline constexpr const char* Printout = "Printing/PrintMonthCalendar";
inline constexpr const char* PrintoutHandedOver = "Baseline/PrintoutHandedToThePort";
inline constexpr const char* PdfPage = "Printing/PdfOfTheSheet";
inline constexpr const char* SheetLaidOut = "Baseline/SheetLaidOutNotDrawn";
inline constexpr const char* CursesScreenStartUp = "Baseline/CursesScreen/StartUp";
inline constexpr const char* IdleFootprint = "Terminal/Footprint/Idle";
inline constexpr const char* FootprintAfterF6 = "Terminal/Footprint/AfterF6/32767Records";
inline constexpr const char* FootprintAfterPrintout = "Terminal/Footprint/AfterPrintout";
inline constexpr const char* AgendaOfAWeek = "Notes/Agenda/7Days/TwoMonthsLastOf32767Records";
inline constexpr const char* SearchOfTheLargestNoteFile = "Notes/Search/32767Records";
inline constexpr const char* SyncNothingChanged = "Notes/Sync/36500Days/NothingChanged";
inline constexpr const char* SyncOneDayChanged = "Notes/Sync/36500Days/OneDayChanged";
inline constexpr const char* ExportOfTheSameNoteFile = "Baseline/Export/36500Days";
inline constexpr const char* ImportMemory = "Notes/Memory/Import/36500Days";
inline constexpr const char* CatOfTheImportedFile = "Baseline/Memory/CatOfTheIcs/36500Days";
inline constexpr const char* ExportMemory = "Notes/Memory/Export/36500Days";
inline constexpr const char* CatOfTheExportedNoteFile =
    "Baseline/Memory/CatOfTheNoteFile/36500Days";
inline constexpr const char* SyncMemory = "Notes/Memory/Sync/100000Items";
inline constexpr const char* CatOfTheVdir = "Baseline/Memory/CatOfTheVdir/100000Items";
inline constexpr const char* FirstSyncBesidePhoneMemory =
    "Notes/Memory/FirstSync/36500DaysBeside63500PhoneEvents";
inline constexpr const char* CatOfTheNoteFileAndThePhonesItems =
    "Baseline/Memory/CatOfTheNoteFileAndItems/36500DaysBeside63500PhoneEvents";
}  // namespace names

// LocateMonthRecord on a note file of that many records, the month stored last, and the one-pass
// read of the same file.
std::string LocateMonthRecordName(int records);
std::string SequentialReadName(int records);
inline constexpr int NoteFileSizes[] = {1, 100, 1000, 32767};

// Names of the counters the benchmarks report beside their time.
inline constexpr const char* CpuPercentCounter = "cpu_percent";
inline constexpr const char* BytesCounter = "bytes";
inline constexpr const char* BytesPerSecondCounter = "bytes_per_second";
inline constexpr const char* BusiestSecondCounter = "busiest_second_bytes";
inline constexpr const char* LibrariesCounter = "libraries";
inline constexpr const char* ResidentCounter = "resident_mb";
inline constexpr const char* ItemsCounter = "items_written";
inline constexpr const char* PeakCounter = "peak_mb";  // the largest resident memory of a process

// One benchmark of a group, and how its registration is set up (unit, iterations, timing).
struct Measured {
  std::string name;
  std::function<void(benchmark::State&)> function;
  std::function<void(benchmark::internal::Benchmark*)> setUp = {};
};

// Registers the group's benchmarks rounds times, each round all of them one after the other
// (A B A B …), so that a change in the machine's load falls on a figure and its baseline alike.
// Each registration gives one sample.
void RegisterInterleaved(int rounds, const std::vector<Measured>& group);

// The time per iteration in milliseconds times scale, or one of the benchmark's counters.
struct Quantity {
  std::string_view benchmark;
  std::string_view counter = {};
  double scale = 1;
};

// A quantity over its samples.
struct Measurement {
  double median = 0, lowest = 0, highest = 0;
  std::size_t samples = 0;
};

// Shows the results as the console reporter does and keeps every sample for the figures.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Nothing when the benchmark did not run (filtered out, or it failed).
  std::optional<Measurement> Value(const Quantity& quantity) const;

 private:
  std::map<std::string, std::vector<Run>> runs_;
};

// The table of figures, as Markdown, so that it reads in a terminal and goes into the docs as it
// is. False when a figure that ran misses its mark.
bool PrintFigures(std::ostream& out, const FigureReporter& results);

// Puts the machine and the table of this run in place of the last run's in the performance notes,
// between their markers. False, with the notes left as they were, when the markers are missing.
bool WriteLatestRun(const std::filesystem::path& notes, const std::string& table);

}  // namespace temporia::bench
