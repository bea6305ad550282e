// The benchmarks of `make bench`, registered by main in the order they run.
#pragma once

namespace temporia::bench {

// The note file: LocateMonthRecord beside a plain read of the same bytes; the agenda of a week.
void RegisterNoteFileBenchmarks();
// The month view's table, built from a month full of notes.
void RegisterMonthViewBenchmarks();
// The printout of a full month, and its sheet from the virtual printer as a PDF.
void RegisterPrintingBenchmarks();
// temporia-notes sync on 36,500 filled days, nothing or one day changed, beside one export.
void RegisterSyncBenchmarks();
// The built program in a pseudo-terminal: start-up, a key, idling, F6 on a large note file.
void RegisterTerminalBenchmarks();

}  // namespace temporia::bench
