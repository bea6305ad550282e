/*
 * Sends output to the wrapped port first, then feeds the same bytes to a printer model and saves
 * the pages it ejects; bytes the port refuses by throwing never reach the model.
 */
#include "platform/linux/virtual_printer.h"

#include <array>
#include <stdexcept>

#include "platform/runtime_error.h"

namespace temporia {

namespace {
constexpr int DeviceWriteFault = 160;
// ESC @, the ESC/P reset, tells the model of an initialise call that carries no bytes.
constexpr std::array<std::uint8_t, 2> ResetPrinter = {27, '@'};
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

void VirtualPrinter::WriteDevice(std::span<const std::uint8_t> bytes) {
  port_.WriteDevice(bytes);
  Print(bytes);
}

void VirtualPrinter::EndJob() {
  port_.EndJob();
  // Comes before the save, so that a sheet ejected here is saved with this job.
  model_.Finish();
  SaveEjectedSheets();
}

void VirtualPrinter::Print(std::span<const std::uint8_t> bytes) {
  model_.Feed(bytes);
  SaveEjectedSheets();
}

// A sheet that cannot be saved is a printer that failed to print it, not a silent loss.
void VirtualPrinter::SaveEjectedSheets() {
  // A filesystem_error is a std::runtime_error and becomes 160; a RuntimeError derives from
  // std::exception alone and passes through unchanged.
  try {
    for (const dotmatrix::Page& page : model_.TakeEjectedPages()) {
      const std::filesystem::path sheet = dotmatrix::SavePage(page, files_);
      if (saved_) saved_(sheet);
    }
  } catch (const std::runtime_error&) {
    throw RuntimeError(DeviceWriteFault);
  }
}

}  // namespace temporia
