#include "platform/linux/printers/virtual_printer.h"

#include <array>
#include <string>

#include "dotmatrix/paper.h"
#include "platform/dos_errors.h"
#include "platform/linux/modules/module_entries.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {
constexpr std::array<std::uint8_t, 2> ResetPrinter = {27, '@'};
// Well above the one sheet of a month and the one an aborted printout ejects.
constexpr int MostSheetsOfAPrintout = 10;
}  // namespace

dotmatrix::PageFiles Lpt1Sheets(const std::filesystem::path& directory, const char* paperSize,
                                const char* paperConf) {
  return {.directory = directory,
          .stem = "LPT1",
          .sheet = dotmatrix::SystemPaper(paperSize, paperConf)};
}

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

void VirtualPrinter::WriteDevice(std::span<const std::uint8_t> bytes) {
  port_.WriteDevice(bytes);
  Print(bytes);
}

void VirtualPrinter::EndJob() {
  port_.EndJob();
  model_.Finish();
  SaveEjectedSheets();
  sheetsThisPrintout_ = 0;
}

void VirtualPrinter::Print(std::span<const std::uint8_t> bytes) {
  model_.Feed(bytes);
  SaveEjectedSheets();
}

// A sheet that cannot be saved is a printer that failed to print it, not a silent loss.
void VirtualPrinter::SaveEjectedSheets() {
  for (const dotmatrix::Page& page : model_.TakeEjectedPages()) {
    if (++sheetsThisPrintout_ > MostSheetsOfAPrintout)
      throw RuntimeError(DeviceWriteFault,
                         "LPT1: the printout ejected more than " +
                             std::to_string(MostSheetsOfAPrintout) +
                             " sheets, where a month takes one: stopped (do the printer driver "
                             "file's codes feed paper?)");
    if (!page.glyphs.empty()) SavePage(page);
  }
}

// Without the module the sheet has gone to LPT1's destination all the same; the module's
// Failure() keeps the reason for the program's end.
void VirtualPrinter::SavePage(const dotmatrix::Page& page) {
  const auto save = pdf_.Find<PdfEntry>(PdfEntryName);
  if (save == nullptr) return;
  std::filesystem::path saved;
  std::string error;
  if (!save(page, files_, saved, error)) throw RuntimeError(DeviceWriteFault, "LPT1: " + error);
  if (saved_) saved_(saved);
}

}  // namespace temporia
