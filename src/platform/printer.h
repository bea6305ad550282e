// The printer on the first parallel port, reached two ways as on the PC: the BIOS printer
// service for printer 0 (each call gives back the status byte) and the raw DOS device LPT1.
#pragma once

#include <cstdint>
#include <span>

namespace temporia {

// The only status byte that means ready: not busy and selected, nothing else set.
inline constexpr std::uint8_t PrinterReady = 144;

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual std::uint8_t PrintCharacter(std::uint8_t character) = 0;
  virtual std::uint8_t Initialise() = 0;
  virtual std::uint8_t Status() = 0;
  // Bytes to LPT1, unchanged. A device that cannot take them throws RuntimeError.
  virtual void WriteDevice(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace temporia
