// The month view's table for a month whose every line is full, against copying the finished
// table: what building it costs beyond producing its bytes.
#include "bench/benchmarks.h"
#include "bench/figures.h"
#include "calendar/calendar_math.h"
#include "monthview/month_view.h"

namespace temporia::bench {

namespace {

// Length has to be the number of days in Month of Year, as it is passed to the layout separately.
constexpr int Month = 12, Year = 2026, Length = 31;

// Clearing comes first, as it would otherwise wipe the month, year and lines set after it.
MonthRecord FullMonth() {
  MonthRecord record;
  ClearMonthRecord(record);
  record.Month = Month;
  record.Year = Year;
  for (int day = 1; day <= DaysPerRecord; ++day)
    for (int line = 1; line <= LinesPerDay; ++line)
      record.Line(day, line) = "Eighteen chars. " + std::to_string(line);
  return record;
}

// The record and weekday are prepared before the loop, so only the layout and the release of its
// lines are timed. DoNotOptimize keeps the compiler from dropping the unused result.
void LayOut(benchmark::State& state) {
  const MonthRecord record = FullMonth();
  const int firstWeekday = FirstWeekdayOf(Month, Year);
  for (auto _ : state) {
    MonthViewLines lines = LayOutMonthView(record, Month, Year, firstWeekday, Length);
    benchmark::DoNotOptimize(lines);
  }
}

// The table is built once outside the timed loop, leaving only the copy inside.
void CopyLines(benchmark::State& state) {
  const MonthViewLines built =
      LayOutMonthView(FullMonth(), Month, Year, FirstWeekdayOf(Month, Year), Length);
  for (auto _ : state) {
    MonthViewLines lines = built;
    benchmark::DoNotOptimize(lines);
  }
}

}  // namespace

void RegisterMonthViewBenchmarks() {
  // The unit affects the console report alone, as the figures convert times themselves.
  const auto inMicroseconds = [](benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMicrosecond)->MinTime(0.1);
  };
  RegisterInterleaved(5, {{names::LayOutMonthView, LayOut, inMicroseconds},
                          {names::CopyMonthViewLines, CopyLines, inMicroseconds}});
}

}  // namespace temporia::bench
