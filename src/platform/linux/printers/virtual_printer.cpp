#include "platform/linux/printers/virtual_printer.h"

#include <array>
#include <string>

#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {
constexpr std::array<std::uint8_t, 2> ResetPrinter = {27, '@'};
// Well above the one sheet of a month and the one an aborted printout ejects.
constexpr int MostSheetsOfAPrintout = 10;
}  // namespace

std::uint8_t VirtualPrinter::PrintCharacter(std::uint8_t character) {
  const std::uint8_t status = port_.PrintCharacter(character);
  Print({&character, 1});
  return status;
}

std::uint8_t VirtualPrinter::Initialise() {
  const std::uint8_t status = port_.Initialise();
  Print(ResetPrinter);
  return status;
}

std::uint8_t VirtualPrinter::Status() {
  const std::uint8_t status = port_.Status();
  return status == PrinterReady ? sheets_.Status() : status;
}

void VirtualPrinter::WriteDevice(std::span<const std::uint8_t> bytes) {
  port_.WriteDevice(bytes);
  Print(bytes);
}

void VirtualPrinter::TitleJob(std::string_view title) {
  port_.TitleJob(title);
  sheets_.TitleJob(title);
}

// The bytes are in LPT1's destination before the sheets go anywhere, so a sheet that cannot go
// on is never the only copy of the printout.
void VirtualPrinter::EndJob() {
  port_.EndJob();
  model_.Finish();
  PassOnEjectedSheets();
  sheetsThisPrintout_ = 0;
  sheets_.EndPrintout();
}

void VirtualPrinter::Print(std::span<const std::uint8_t> bytes) {
  model_.Feed(bytes);
  PassOnEjectedSheets();
}

void VirtualPrinter::PassOnEjectedSheets() {
  for (const dotmatrix::Page& page : model_.TakeEjectedPages()) {
    if (++sheetsThisPrintout_ > MostSheetsOfAPrintout)
      throw RuntimeError(DeviceWriteFault,
                         "LPT1: the printout ejected more than " +
                             std::to_string(MostSheetsOfAPrintout) +
                             " sheets, where a month takes one: stopped (do the printer driver "
                             "file's codes feed paper?)");
    if (!page.glyphs.empty()) sheets_.Take(page);
  }
}

}  // namespace temporia
