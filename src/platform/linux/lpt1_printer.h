// LPT1 on Linux. The setting TEMPORIA_LPT1 says where the printer's bytes go:
//   - a file (the default is LPT1.PRN in the current directory): the raw bytes are appended to
//     it; it is opened when a printout sends its first byte and is always ready;
//   - a printer device (/dev/lp0, /dev/usb/lp0): the bytes go to it unchanged, and its own status
//     is read from it and given the meaning of the BIOS status byte; a missing device is a
//     printer that is not responding;
//   - "|command": each printout is piped to the command, for instance a raw print queue; the
//     printer is ready while the command runs, and the job is handed on at the printout's end.
// The carriage returns of the readiness checks and the LPT1 stream reach the destination in the
// order they are sent. Nothing is opened or started before the first printout, so a printer that
// is not set up never stops the program from starting. A destination that cannot take the bytes
// is not ready, and a page that cannot be written is a device fault (RuntimeError).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/printer.h"

namespace temporia {

// The BIOS status byte of a parallel port whose status register reads lpStatus (LPGETSTATUS).
std::uint8_t BiosStatusOfParallelPort(int lpStatus);
// The BIOS status byte of a USB printer whose port status (paper empty, select, not error) reads
// portStatus.
std::uint8_t BiosStatusOfUsbPrinter(int portStatus);

class Lpt1Printer : public PrinterPort {
 public:
  // noteActivity is told whenever bytes have gone out, so that the terminal's key check does not
  // wait for input between the writes of a printout.
  Lpt1Printer(std::string_view setting, std::function<void()> noteActivity);
  ~Lpt1Printer() override;
  Lpt1Printer(const Lpt1Printer&) = delete;
  Lpt1Printer& operator=(const Lpt1Printer&) = delete;

  std::uint8_t PrintCharacter(std::uint8_t character) override;
  std::uint8_t Initialise() override;
  std::uint8_t Status() override;
  void WriteDevice(std::span<const std::uint8_t> bytes) override;
  void EndJob() override;

 private:
  enum class Kind { File, Stream, ParallelPort, UsbPrinter, Command };
  enum class Sent { All, TimedOut, Failed };

  bool IsCommand() const { return kind_ == Kind::Command; }
  bool IsPrinterDevice() const { return kind_ == Kind::ParallelPort || kind_ == Kind::UsbPrinter; }
  bool NamesDevice() const;
  bool Open();
  bool OpenPath();
  bool StartCommand();
  void Close();
  bool CommandEnded();
  std::uint8_t DeviceStatus();
  Sent Send(std::span<const std::uint8_t> bytes, int stallLimitMs, int& error);
  int WriteErrorNumber(int hostError);

  std::string target_;
  std::function<void()> noteActivity_;
  Kind kind_ = Kind::File;
  int fd_ = -1;
  pid_t command_ = -1;
  std::uint8_t trouble_ = 0;  // status bits from the last open or send that went wrong
  bool pageBegun_ = false;    // this printout has sent bytes to LPT1
};

}  // namespace temporia
