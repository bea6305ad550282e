// LPT1 on a machine without a parallel printer: the raw bytes are appended to LPT1.PRN in the
// current directory, opened only when the first byte is sent. A file is always ready.
#pragma once

#include <cstdio>

#include "platform/printer.h"

namespace temporia {

class Lpt1FilePrinter : public PrinterPort {
 public:
  ~Lpt1FilePrinter() override;
  std::uint8_t PrintCharacter(std::uint8_t character) override;
  std::uint8_t Initialise() override { return PrinterReady; }
  std::uint8_t Status() override { return PrinterReady; }
  void WriteDevice(std::span<const std::uint8_t> bytes) override;

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace temporia
