// The printer on the first parallel port, reached two ways as on the PC: the BIOS printer
// service for printer 0 (each call gives back the status byte) and the raw DOS device LPT1.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace temporia {

// The bits of the BIOS status byte.
inline constexpr std::uint8_t PrinterTimeOut = 0x01;
inline constexpr std::uint8_t PrinterIoError = 0x08;
inline constexpr std::uint8_t PrinterSelected = 0x10;
inline constexpr std::uint8_t PrinterOutOfPaper = 0x20;
inline constexpr std::uint8_t PrinterAcknowledge = 0x40;
inline constexpr std::uint8_t PrinterNotBusy = 0x80;
// The only status byte that means ready: not busy and selected, nothing else set.
inline constexpr std::uint8_t PrinterReady = PrinterNotBusy | PrinterSelected;

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual std::uint8_t PrintCharacter(std::uint8_t character) = 0;
  virtual std::uint8_t Initialise() = 0;
  virtual std::uint8_t Status() = 0;
  // Bytes to LPT1, unchanged. A device that cannot take them throws RuntimeError.
  virtual void WriteDevice(std::span<const std::uint8_t> bytes) = 0;
  // The printout's page starts with the next bytes; what came before it (readiness checks, the
  // initialisation before the print prompt) only prepared the printer. A destination that takes
  // whole jobs (a print queue) starts one for a page only, never for a printout given up at its
  // prompt, and sends it those earlier bytes first.
  virtual void BeginPage() {}
  // The printout's page is of this title ("TEMPORIA January 2027"), which a destination that
  // takes whole jobs gives its job.
  virtual void TitleJob(std::string_view /*title*/) {}
  // One printout is over, finished, aborted or given up: a destination that takes whole jobs
  // (a print queue) can hand this one on. A failure to do so throws RuntimeError.
  virtual void EndJob() {}
};

}  // namespace temporia
