/*
 * Turns the samples of a benchmark run into a judged Markdown table and splices it into the
 * performance notes. RegisterInterleaved queues the benchmarks; as the library runs them it calls
 * ReportRuns, which files each usable sample under its benchmark's name. PrintFigures then walks
 * the list from Figures, asks Value for the measured quantity and its baseline, and derives ratio
 * and verdict, so it has to come after the run. The names join the two halves: a name in Figures
 * that no benchmark was registered under shows a dash. WriteLatestRun takes the finished table as
 * text and needs no reporter.
 */
#include "bench/figures.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace temporia::bench {

namespace {

// AtMost holds the measured median itself to the limit, in the figure's own unit; RatioAtMost
// holds the measured median divided by the baseline's to it.
enum class MarkKind { None, AtMost, RatioAtMost };

// A default Mark, written {} in the list, is shown for information and can't fail the run.
struct Mark {
  MarkKind kind = MarkKind::None;
  double limit = 0;
};

// One row of the table. Both quantities are printed with the same unit and divided by each other,
// so the measured one and its baseline have to be scaled alike.
struct Figure {
  std::string title;
  std::string unit;
  Quantity measured;
  std::string baselineLabel;
  Quantity baseline;
  Mark mark;
};

// Leaving the counter empty makes Value take the run's time, in milliseconds. The Quantity only
// views the name, so the string passed in has to outlive it.
constexpr Quantity Time(std::string_view benchmark) {
  return {benchmark};
}
// Value multiplies milliseconds by this scale: a run of 0.25 ms becomes 250 µs.
constexpr Quantity TimeInMicroseconds(std::string_view benchmark) {
  return {benchmark, {}, 1e3};
}
// Counters are taken as the benchmark reported them, without scaling, so the megabytes have to be
// worked out where the counter is set.
constexpr Quantity Peak(std::string_view benchmark) {
  return {benchmark, PeakCounter};
}

// Where the notes tool's peak memory has to stay, however large the note file and the vdir.
constexpr double NotesPeakLimit = 16.0 * 1024 * 1024 / 1e6;

// The figures, in the order of the performance notes.
std::vector<Figure> Figures(const std::vector<std::string>& locateNames,
                            const std::vector<std::string>& readNames) {
  // The quantities built from locateNames and readNames view the caller's strings, so both vectors
  // must stay alive and unchanged while the returned figures are in use.
  std::vector<Figure> figures = {
      {"Idle calendar, 30 s: processor",
       "% of a core",
       {names::Idle, CpuPercentCounter},
       "a key check that never waits",
       {names::PollWithoutWaiting, CpuPercentCounter},
       {MarkKind::AtMost, 0.2}},
      {"Idle calendar, 30 s: output",
       "B/s",
       {names::Idle, BytesPerSecondCounter},
       "a full repaint each second",
       {names::FullRepaint, BytesCounter},
       {MarkKind::AtMost, 64}},
      {"Idle calendar, 30 s: the busiest second",
       "B",
       {names::Idle, BusiestSecondCounter},
       "a full repaint",
       {names::FullRepaint, BytesCounter},
       {MarkKind::AtMost, 64}},
      {"Start-up to the complete main screen",
       "ms",
       Time(names::StartUp),
       "cat of the same bytes",
       Time(names::CatOfTheStartUpBytes),
       {MarkKind::AtMost, 50}},
      {"Start-up to the complete main screen, against ncursesw alone",
       "ms",
       Time(names::StartUp),
       "a trivial ncursesw program drawing the same screen",
       Time(names::CursesScreenStartUp),
       {MarkKind::RatioAtMost, 1.5}},
      {"Shared libraries mapped, idle calendar",
       "",
       {names::IdleFootprint, LibrariesCounter},
       "the trivial ncursesw program",
       {names::CursesScreenStartUp, LibrariesCounter},
       {}},
      {"Resident memory, idle calendar",
       "MB",
       {names::IdleFootprint, ResidentCounter},
       "the trivial ncursesw program",
       {names::CursesScreenStartUp, ResidentCounter},
       {MarkKind::RatioAtMost, 1.1}},
      {"Resident memory after F6 on 32767 records",
       "MB",
       {names::FootprintAfterF6, ResidentCounter},
       "the idle calendar",
       {names::IdleFootprint, ResidentCounter},
       {}},
      {"Resident memory after a printout to the virtual printer",
       "MB",
       {names::FootprintAfterPrintout, ResidentCounter},
       "the idle calendar",
       {names::IdleFootprint, ResidentCounter},
       {MarkKind::RatioAtMost, 1.1}},
      {"Shared libraries mapped after a printout to the virtual printer",
       "",
       {names::FootprintAfterPrintout, LibrariesCounter},
       "the idle calendar",
       {names::IdleFootprint, LibrariesCounter},
       {MarkKind::RatioAtMost, 1}},
      {"Right to the next month drawn",
       "ms",
       Time(names::RightKey),
       "a full repaint",
       Time(names::FullRepaint),
       {MarkKind::AtMost, 10}},
      {"Right to the next month drawn: output",
       "B",
       {names::RightKey, BytesCounter},
       "a full repaint",
       {names::FullRepaint, BytesCounter},
       {}},
  };
  // Both name vectors have to hold one entry for each of NoteFileSizes, in the same order, since
  // one index picks the title's record count, the lookup and the read it is compared with.
  for (std::size_t i = 0; i < locateNames.size(); ++i) {
    const std::string records = std::to_string(NoteFileSizes[i]);
    figures.push_back({"LocateMonthRecord, month stored last of " + records + " records",
                       "ms",
                       Time(locateNames[i]),
                       "one-pass read of the file",
                       Time(readNames[i]),
                       {MarkKind::RatioAtMost, 2}});
  }
  // The back of locateNames stands for 32767 records because NoteFileSizes ends with that size.
  // Appending or reordering sizes would change the baseline here, and that of the search below,
  // without changing the titles.
  figures.push_back({"Agenda of 7 days over two months, both last of 32767 records",
                     "ms",
                     Time(names::AgendaOfAWeek),
                     "LocateMonthRecord of one month stored last",
                     Time(locateNames.back()),
                     {MarkKind::RatioAtMost, 2}});
  figures.push_back({"Search of 32767 records, one day found",
                     "ms",
                     Time(names::SearchOfTheLargestNoteFile),
                     "one-pass read of the file",
                     Time(readNames.back()),
                     {}});
  figures.push_back({"F6 to the month view, 32767 records, month last",
                     "ms",
                     Time(names::MonthViewOnTheLargestNoteFile),
                     "F6 on an empty note file",
                     Time(names::MonthViewOnAnEmptyNoteFile),
                     {MarkKind::AtMost, 100}});
  figures.push_back({"F2 to the Notepad, 32767 records, month last",
                     "ms",
                     Time(names::NotepadOnTheLargestNoteFile),
                     "F2 on an empty note file",
                     Time(names::NotepadOnAnEmptyNoteFile),
                     {MarkKind::AtMost, 100}});
  figures.push_back({"Month view build",
                     "µs",
                     TimeInMicroseconds(names::LayOutMonthView),
                     "copying the built lines",
                     TimeInMicroseconds(names::CopyMonthViewLines),
                     {}});
  figures.push_back({"Printout of a full month, RETURN to the last byte",
                     "µs",
                     TimeInMicroseconds(names::Printout),
                     "the same bytes handed to the port at once",
                     TimeInMicroseconds(names::PrintoutHandedOver),
                     {}});
  // The default Quantity names no benchmark, so Value finds nothing for it and the ratio stays a
  // dash.
  figures.push_back(
      {"Printout of a full month: bytes", "B", {names::Printout, BytesCounter}, "", {}, {}});
  figures.push_back({"The printout's sheet as a PDF",
                     "ms",
                     Time(names::PdfPage),
                     "the sheet laid out, not drawn",
                     Time(names::SheetLaidOut),
                     {}});
  figures.push_back({"Sync of 36500 filled days, nothing changed",
                     "ms",
                     Time(names::SyncNothingChanged),
                     "one export of the note file",
                     Time(names::ExportOfTheSameNoteFile),
                     {MarkKind::AtMost, 500}});
  figures.push_back({"Sync of 36500 filled days, one day changed",
                     "ms",
                     Time(names::SyncOneDayChanged),
                     "one export of the note file",
                     Time(names::ExportOfTheSameNoteFile),
                     {MarkKind::AtMost, 500}});
  figures.push_back({"Sync, one day changed: items written",
                     "",
                     {names::SyncOneDayChanged, ItemsCounter},
                     "",
                     {},
                     {MarkKind::AtMost, 1}});
  // NotesPeakLimit is 16 binary megabytes counted in millions of bytes, 16.777216; the mark reads
  // 16.8, but the comparison uses the full value.
  figures.push_back({"Peak memory of an import of 36500 days",
                     "MB",
                     Peak(names::ImportMemory),
                     "cat of the same .ics",
                     Peak(names::CatOfTheImportedFile),
                     {MarkKind::AtMost, NotesPeakLimit}});
  figures.push_back({"Peak memory of an export of 36500 days",
                     "MB",
                     Peak(names::ExportMemory),
                     "cat of the same note file",
                     Peak(names::CatOfTheExportedNoteFile),
                     {MarkKind::AtMost, NotesPeakLimit}});
  figures.push_back({"Peak memory of a sync of 100000 vdir items, nothing changed",
                     "MB",
                     Peak(names::SyncMemory),
                     "cat of the same items",
                     Peak(names::CatOfTheVdir),
                     {MarkKind::AtMost, NotesPeakLimit}});
  figures.push_back({"Peak memory of the first sync of 36500 days beside 63500 phone events",
                     "MB",
                     Peak(names::FirstSyncBesidePhoneMemory),
                     "cat of the same note file and items",
                     Peak(names::CatOfTheNoteFileAndThePhonesItems),
                     {MarkKind::AtMost, NotesPeakLimit}});
  return figures;
}

// Registrations choose their own time unit and the library reports the time per iteration in that
// unit, so it is undone here before samples are compared: 250 in microseconds gives 0.25.
double Milliseconds(const benchmark::BenchmarkReporter::Run& run) {
  const double time = run.GetAdjustedRealTime();
  switch (run.time_unit) {
    case benchmark::kNanosecond:
      return time / 1e6;
    case benchmark::kMicrosecond:
      return time / 1e3;
    case benchmark::kMillisecond:
      return time;
    case benchmark::kSecond:
      return time * 1e3;
  }
  // Reached only if the unit is none of the four above; the time then passes unconverted.
  return time;
}

// Keeps about three significant digits, fewer for small values: 523.4 gives 523, 16.78 gives 16.8,
// 1.5 gives 1.50 and 0.0423 gives 0.042. The format is chosen before rounding, so 99.96 becomes
// 100.0.
std::string Number(double v) {
  const char* format = v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : v >= 0.1 ? "%.2f" : "%.2g";
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string WithUnit(const std::string& number, const std::string& unit) {
  return unit.empty() ? number : number + " " + unit;
}

// A dash for a figure whose benchmark did not run.
std::string Shown(std::optional<double> value, const std::string& unit) {
  return value ? WithUnit(Number(*value), unit) : "—";
}

// The median, and the range of the samples when there are several that differ.
std::string Shown(const std::optional<Measurement>& value, const std::string& unit) {
  if (!value) return "—";
  std::string shown = WithUnit(Number(value->median), unit);
  // The ends are compared as rounded text, so samples of 12.31 and 12.34, both shown as 12.3, get
  // no range.
  const std::string lowest = Number(value->lowest), highest = Number(value->highest);
  if (value->samples > 1 && lowest != highest) shown += " (" + lowest + "–" + highest + ")";
  return shown;
}

// The limit goes through Number like the measured values, so a mark of 50 ms reads 50.0 ms. A
// ratio has no unit.
std::string MarkText(const Mark& mark, const std::string& unit) {
  switch (mark.kind) {
    case MarkKind::AtMost:
      return "≤ " + Number(mark.limit) + " " + unit;
    case MarkKind::RatioAtMost:
      return "ratio ≤ " + Number(mark.limit);
    case MarkKind::None:
      break;
  }
  return "";
}

// Empty when there is no mark or nothing to judge.
std::string Verdict(const Mark& mark, std::optional<double> measured, std::optional<double> ratio) {
  // The limit is inclusive and is compared with unrounded values: 10.04 ms against 10 ms misses
  // although both are shown as 10.0. With no mark the ratio is picked here, but the next line
  // discards it.
  const std::optional<double> judged = mark.kind == MarkKind::AtMost ? measured : ratio;
  if (mark.kind == MarkKind::None || !judged) return "";
  return *judged <= mark.limit ? "meets" : "MISSES";
}

}  // namespace

// Registration and PrintFigures both build the name here, so the sample is found again: 100 gives
// NoteFile/LocateMonthRecord/100Records.
std::string LocateMonthRecordName(int records) {
  return "NoteFile/LocateMonthRecord/" + std::to_string(records) + "Records";
}

std::string SequentialReadName(int records) {
  return "Baseline/SequentialRead/" + std::to_string(records) + "Records";
}

// Each round registers the same names again as separate benchmarks, which run in the order of
// registration. Five rounds of a group of two make ten registrations, and ReportRuns gathers them
// into five samples under each name.
void RegisterInterleaved(int rounds, const std::vector<Measured>& group) {
  for (int round = 0; round < rounds; ++round)
    for (const Measured& measured : group) {
      benchmark::internal::Benchmark* registered =
          benchmark::RegisterBenchmark(measured.name.c_str(), measured.function);
      // An empty std::function throws when called, so a benchmark without a setUp keeps the
      // library's defaults.
      if (measured.setUp) measured.setUp(registered);
    }
}

// Failed runs hold no usable time, and aggregates such as a mean over repetitions would count as
// extra samples and skew the median, so neither is kept. The console still shows both.
void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  // Keyed by the name as registered, without the iteration count and timing the report adds.
  for (const Run& run : runs)
    if (!run.error_occurred && run.aggregate_name.empty())
      runs_[run.run_name.function_name].push_back(run);
}

std::optional<Measurement> FigureReporter::Value(const Quantity& quantity) const {
  const auto found = runs_.find(std::string(quantity.benchmark));
  if (found == runs_.end()) return std::nullopt;
  std::vector<double> values;
  for (const Run& run : found->second) {
    // A run that lacks the requested counter adds no sample, rather than a zero that would pull
    // the median down.
    if (quantity.counter.empty()) {
      values.push_back(quantity.scale * Milliseconds(run));
    } else if (const auto counter = run.counters.find(std::string(quantity.counter));
               counter != run.counters.end()) {
      values.push_back(counter->second.value);
    }
  }
  // The benchmark may have run without ever reporting this counter. Returning here also keeps the
  // median and the range below from reading an empty vector.
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  // Sorted samples 1, 3, 5 give middle 1 and the median 3; for 1, 2, 4, 9 middle is 2 and the
  // median is the mean of 2 and 4, again 3.
  const std::size_t middle = values.size() / 2;
  const double median =
      values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return Measurement{median, values.front(), values.back(), values.size()};
}

bool PrintFigures(std::ostream& out, const FigureReporter& results) {
  std::vector<std::string> locateNames, readNames;
  // Filled in the order of NoteFileSizes, which Figures relies on, and declared outside the loop
  // below so that the views in its figures stay valid.
  for (const int records : NoteFileSizes) {
    locateNames.push_back(LocateMonthRecordName(records));
    readNames.push_back(SequentialReadName(records));
  }
  // Stays true for figures that did not run, as their verdict is empty; a filtered run is judged
  // on what it measured.
  bool allMet = true;
  out << "\n| Figure | Measured | Baseline | Ratio | Mark | |\n|---|---|---|---|---|---|\n";
  for (const Figure& figure : Figures(locateNames, readNames)) {
    const std::optional<Measurement> measured = results.Value(figure.measured);
    const std::optional<Measurement> baseline = results.Value(figure.baseline);
    std::optional<double> ratio;
    // A baseline of zero gives no ratio instead of an infinite one, so a ratio mark then yields no
    // verdict.
    if (measured && baseline && baseline->median > 0) ratio = measured->median / baseline->median;
    const std::optional<double> median =
        measured ? std::optional<double>(measured->median) : std::nullopt;
    const std::string verdict = Verdict(figure.mark, median, ratio);
    // The text has to match the one Verdict returns; a change to only one of them would let misses
    // through.
    allMet = allMet && verdict != "MISSES";
    const std::string baselineText =
        figure.baselineLabel.empty() ? "—"
                                     : Shown(baseline, figure.unit) + ", " + figure.baselineLabel;
    out << "| " << figure.title << " | " << Shown(measured, figure.unit) << " | " << baselineText
        << " | " << Shown(ratio, "") << " | " << MarkText(figure.mark, figure.unit) << " | "
        << verdict << " |\n";
  }
  return allMet;
}

namespace {

// WriteLatestRun searches the notes for exactly these two lines, so a change here needs the same
// change in the notes.
constexpr std::string_view LatestRunBegins = "<!-- the latest run: written by make bench -->";
constexpr std::string_view LatestRunEnds = "<!-- end of the latest run -->";

// The file repeats the line for each processor; the first is enough. The offset of 2 skips the
// colon and the space after it. Without such a line, or without the file, the fallback is
// returned.
std::string Processor() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  return "an unknown processor";
}

// The date is in UTC, and the compiler version is that of the build of this benchmark program.
std::string Machine() {
  utsname system{};
  uname(&system);
  const std::time_t now = std::time(nullptr);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
  std::ostringstream text;
  text << "Run on " << date << ": " << Processor() << ", " << benchmark::CPUInfo::Get().num_cpus
       << " cores, " << system.sysname << " " << system.release << "; built by GCC " << __GNUC__
       << "." << __GNUC_MINOR__ << ".\n";
  return text.str();
}

}  // namespace

// The notes are read whole before they are opened for writing, since opening the output stream
// empties the file.
bool WriteLatestRun(const std::filesystem::path& notes, const std::string& table) {
  std::ifstream in(notes);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t begins = text.find(LatestRunBegins), ends = text.find(LatestRunEnds);
  // Returning before the output stream exists is what leaves the notes untouched. Notes that can't
  // be read give an empty text and end here too.
  if (begins == std::string::npos || ends == std::string::npos || ends < begins) return false;
  const std::size_t from = begins + LatestRunBegins.size();
  std::ofstream out(notes);
  // The text kept runs up to and including the opening marker, and resumes at the closing one, so
  // both survive and the next run can replace this table in turn.
  out << text.substr(0, from) << "\n" << Machine() << table << "\n" << text.substr(ends);
  return static_cast<bool>(out);
}

}  // namespace temporia::bench
