// make bench: every benchmark, then the table of figures with their baselines and marks; with
// --docs=FILE the table of this run also replaces the last one in the performance notes. The exit
// code is 1 when a figure misses its mark.
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <string_view>

#include "bench/benchmarks.h"
#include "bench/figures.h"

int main(int argc, char** argv) {
  using namespace temporia::bench;
  constexpr std::string_view DocsFlag = "--docs=";
  std::string docs;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with(DocsFlag))
      docs = argument.substr(DocsFlag.size());
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  // The program in the terminal first: measured after the syncs and their hundred thousand
  // files, its start-up came out half as slow again beside the trivial program's, on a machine
  // otherwise idle.
  RegisterTerminalBenchmarks();
  RegisterNoteFileBenchmarks();
  RegisterMonthViewBenchmarks();
  RegisterPrintingBenchmarks();
  RegisterSyncBenchmarks();
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::ostringstream table;
  const bool allMet = PrintFigures(table, reporter);
  std::cout << table.str();
  if (!docs.empty() && !WriteLatestRun(docs, table.str())) {
    std::cerr << docs << ": no place for the latest run between its markers\n";
    return 2;
  }
  return allMet ? 0 : 1;
}
