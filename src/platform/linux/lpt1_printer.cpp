/*
 * Appends printer bytes to LPT1.PRN, opened by the first write and kept open until destruction;
 * single characters take the same path as blocks.
 */
#include "platform/linux/lpt1_printer.h"

#include "platform/runtime_error.h"

namespace temporia {

namespace {
constexpr int DeviceWriteFault = 160;
}

Lpt1FilePrinter::~Lpt1FilePrinter() {
  if (file_ != nullptr) std::fclose(file_);
}

std::uint8_t Lpt1FilePrinter::PrintCharacter(std::uint8_t character) {
  WriteDevice({&character, 1});
  return PrinterReady;
}

void Lpt1FilePrinter::WriteDevice(std::span<const std::uint8_t> bytes) {
  if (file_ == nullptr) file_ = std::fopen("LPT1.PRN", "ab");
  // Flushing each write brings a full disk to light here, as fault 160.
  if (file_ == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
      std::fflush(file_) != 0)
    throw RuntimeError(DeviceWriteFault);
}

}  // namespace temporia
