// make bench: every benchmark, then the table of figures with their baselines and marks. The exit
// code is 1 when a figure misses its mark.
#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/benchmarks.h"
#include "bench/figures.h"

int main(int argc, char** argv) {
  using namespace temporia::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RegisterNoteFileBenchmarks();
  RegisterMonthViewBenchmarks();
  RegisterPrintingBenchmarks();
  RegisterSyncBenchmarks();
  RegisterTerminalBenchmarks();
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return PrintFigures(std::cout, reporter) ? 0 : 1;
}
