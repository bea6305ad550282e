// The printout of a month whose every title and note line is full, from the print prompt's RETURN
// to its last byte, on the fake machine; against it, handing the same bytes to the port in one
// piece. And the virtual printer's sheet of that printout as a PDF, against laying the sheet out
// without drawing it.
#include <filesystem>
#include <span>
#include <string>

#include "bench/benchmarks.h"
#include "bench/figures.h"
#include "calendar/calendar_math.h"
#include "dotmatrix/dot_matrix_printer.h"
#include "dotmatrix/page_renderer.h"
#include "printing/month_printout.h"
#include "program/program.h"
#include "support/fake_platform.h"

namespace temporia::bench {

namespace {

// Length goes with Month and is not derived from it: another month here needs its own number of
// days, while the first weekday is computed from Month and Year.
constexpr std::int16_t Month = 12, Year = 2026, Length = 31;

// Entries follow the index order of PrinterCodes. The two with an explicit size of 3 belong
// together: the second ends in a NUL byte, and a view made from the bare literal would stop at 2
// bytes. E and F are written as \x45 and \x46 because they are hex digits, which the escape before
// them would swallow.
constexpr std::string_view GenericCodes[PrinterCodeCount] = {
    "\x0E",  "\x14", "\x1BG",    "\x1B\x45", "\x0F",  {"\x1BS\x01", 3}, {"\x1BS\x00", 3},
    "\x1BT", "\x12", "\x1B\x46", "\x1BH",    "\x1B@", "\x1B@"};

void FillTheMonth(Program& program) {
  for (int k = 0; k < PrinterCodeCount; ++k) program.PrinterCodes[k] = GenericCodes[k];
  ClearMonthRecord(program.Record);
  program.Record.Month = Month;
  program.Record.Year = Year;
  for (int day = 1; day <= DaysPerRecord; ++day)
    for (int line = 1; line <= LinesPerDay; ++line)
      program.Record.Line(day, line) = "Eighteen chars. " + std::to_string(line);
}

// PrintTheMonth returns the whole of deviceBytes, so bytes left from an earlier run would be
// counted again.
void ClearPrinter(testing::FakePrinter& printer) {
  printer.deviceBytes.clear();
  printer.portBytes.clear();
  printer.allBytes.clear();
}

// The RETURN is queued before the call, so that it is already waiting when the prompt asks for it.
std::string PrintTheMonth(testing::FakeMachine& machine, Program& program) {
  ClearPrinter(machine.printer);
  machine.keyboard.Type("\r");
  PrintMonthCalendar(program, Month, Year, static_cast<std::int16_t>(FirstWeekdayOf(Month, Year)),
                     Length);
  return machine.printer.deviceBytes;
}

// A view without a copy: the string must outlive the span and stay unchanged meanwhile.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void Printout(benchmark::State& state) {
  testing::FakeMachine machine;
  Program program(machine.platform);
  program.SoundOn = false;
  FillTheMonth(program);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = PrintTheMonth(machine, program).size();
  state.counters[BytesCounter] = static_cast<double>(bytes);
}

// The stream is recorded once, before timing starts. The clearing stays inside the loop because
// PrintTheMonth clears too, so both sides of the comparison pay for it.
void PrintoutHandedOver(benchmark::State& state) {
  testing::FakeMachine machine;
  Program program(machine.platform);
  program.SoundOn = false;
  FillTheMonth(program);
  const std::string stream = PrintTheMonth(machine, program);
  for (auto _ : state) {
    ClearPrinter(machine.printer);
    machine.printer.WriteDevice(Bytes(stream));
    benchmark::DoNotOptimize(machine.printer.deviceBytes);
  }
}

std::string PrintedStream() {
  testing::FakeMachine machine;
  Program program(machine.platform);
  program.SoundOn = false;
  FillTheMonth(program);
  return PrintTheMonth(machine, program);
}

// Each call feeds a new printer, so no sheet or print mode carries over from the sample before.
std::vector<dotmatrix::Page> LaidOut(const std::string& stream) {
  dotmatrix::DotMatrixPrinter printer;
  printer.Feed(Bytes(stream));
  printer.Finish();
  return printer.TakeEjectedPages();
}

// The layout is repeated inside the loop, so the time beyond that of SheetLaidOut is the drawing
// and writing of the PDF. Each pass writes to the same path, removed once after the last.
void PdfPage(benchmark::State& state) {
  const std::string stream = PrintedStream();
  const auto path = std::filesystem::temp_directory_path() / "temporia-bench-page.pdf";
  for (auto _ : state) dotmatrix::WritePdf(LaidOut(stream), path).Take();
  std::filesystem::remove(path);
}

void SheetLaidOut(benchmark::State& state) {
  const std::string stream = PrintedStream();
  for (auto _ : state) benchmark::DoNotOptimize(LaidOut(stream));
}

}  // namespace

void RegisterPrintingBenchmarks() {
  constexpr int Rounds = 5;
  // Returns a function that sets the unit and a minimum of 0.1 seconds; each benchmark shares its
  // unit with its baseline.
  const auto in = [](benchmark::TimeUnit unit) {
    return
        [unit](benchmark::internal::Benchmark* benchmark) { benchmark->Unit(unit)->MinTime(0.1); };
  };
  RegisterInterleaved(
      Rounds, {{names::Printout, Printout, in(benchmark::kMicrosecond)},
               {names::PrintoutHandedOver, PrintoutHandedOver, in(benchmark::kMicrosecond)}});
  RegisterInterleaved(Rounds, {{names::PdfPage, PdfPage, in(benchmark::kMillisecond)},
                               {names::SheetLaidOut, SheetLaidOut, in(benchmark::kMillisecond)}});
}

}  // namespace temporia::bench
