// LPT1 on Linux. The setting TEMPORIA_LPT1 says where the printer's bytes go:
//   - a file (the default is LPT1.PRN in the current directory): the raw bytes are appended to
//     it; it is opened when a printout sends its first byte and is always ready;
//   - a printer device (/dev/lp0, /dev/usb/lp0): the bytes go to it unchanged, and its own status
//     is read from it and given the meaning of the BIOS status byte; a missing device is a
//     printer that is not responding;
//   - "|command": each page is piped to the command, for instance a raw print queue. The
//     command starts with the page's first byte, the bytes of the readiness checks before it
//     sent ahead, so a printout given up at its prompt runs nothing. The printer is ready while
//     the command runs; at the printout's end its input is closed, it has a few seconds to hand
//     the job on, and then everything it started is ended, whatever session or process group
//     it moved to: none outlives the printout, nor the program, however that ends.
// The carriage returns of the readiness checks and the LPT1 stream reach the destination in the
// order they are sent. Nothing is opened or started before the first printout, so a printer that
// is not set up never stops the program from starting. A destination that cannot take the bytes
// is not ready, and a page that cannot be written is a device fault (RuntimeError, its reason
// naming the destination and what the system said). One of the program's own files is never a
// destination: it is refused before a byte is written to it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_files.h"
#include "platform/printer.h"
#include "platform/result.h"

namespace temporia {

// The BIOS status byte of a parallel port whose status register reads lpStatus (LPGETSTATUS).
std::uint8_t BiosStatusOfParallelPort(int lpStatus);
// The BIOS status byte of a USB printer whose port status (paper empty, select, not error) reads
// portStatus.
std::uint8_t BiosStatusOfUsbPrinter(int portStatus);

class Lpt1Printer : public PrinterPort {
 public:
  // What the program knows the destination by when it is one of its own files, or where one of
  // them would be made, for "is ..." (".\NOTEFILE.TPR"); nothing for any other. The check is
  // made with the path before anything is opened or made there, with the identity of the file
  // found there, and again with the identity of the file opened.
  using OwnFileCheck = std::function<std::optional<std::string>(
      const std::string& path, const std::optional<FileIdentity>& identity)>;

  // noteActivity is told whenever bytes have gone out, so that the terminal's key check does not
  // wait for input between the writes of a printout.
  Lpt1Printer(std::string_view setting, std::function<void()> noteActivity,
              OwnFileCheck ownFile = {});
  ~Lpt1Printer() override;
  Lpt1Printer(const Lpt1Printer&) = delete;
  Lpt1Printer& operator=(const Lpt1Printer&) = delete;

  std::uint8_t PrintCharacter(std::uint8_t character) override;
  std::uint8_t Initialise() override;
  std::uint8_t Status() override;
  void WriteDevice(std::span<const std::uint8_t> bytes) override;
  void BeginPage() override { pageBegun_ = true; }
  void EndJob() override;

  // Why the destination took nothing at the last try ("LPT1: /srv/out: Is a directory"), for the
  // user to read once the screen is given back: the not-responding dialog cannot say it. Empty
  // when the last byte went through, or none was tried.
  std::string Unreachable() const;

 private:
  enum class Kind { File, Stream, ParallelPort, UsbPrinter, Command };
  enum class Sent { All, TimedOut };

  bool IsCommand() const { return kind_ == Kind::Command; }
  bool IsPrinterDevice() const { return kind_ == Kind::ParallelPort || kind_ == Kind::UsbPrinter; }
  bool HoldsBack() const { return IsCommand() && !pageBegun_; }
  bool NamesDevice() const;
  // The failures say why alone; Fail puts the destination before it.
  Result<> Open();
  Result<> OpenPath();
  void RefuseOwnFile(const struct stat* info);
  void StartCommand();
  void Close();
  void EndCommand();
  void EndCommandGroup(int& status);
  std::uint8_t DeviceStatus();
  // A write the destination refused, with the system's own number as well: a command's pipe
  // that nobody reads any more (EPIPE) is explained by how the command ended.
  struct WriteFailure : Failure {
    int hostError = 0;
  };
  Result<Sent, WriteFailure> Send(std::span<const std::uint8_t> bytes, int stallLimitMs);
  Result<Sent, WriteFailure> SendNow(std::span<const std::uint8_t> bytes, int stallLimitMs);
  WriteFailure Refused(int hostError);
  int WriteErrorNumber(int hostError);
  std::string Said(std::string_view why) const;  // why, after the destination it is of
  [[noreturn]] void Fail(int code, std::string_view why) const;

  std::string target_;
  std::function<void()> noteActivity_;
  OwnFileCheck ownFile_;
  Kind kind_ = Kind::File;
  int fd_ = -1;
  pid_t command_ = -1;        // the keeper of this printout's command, not yet reaped
  int lifeline_ = -1;         // the keeper's, held while the command may run
  std::uint8_t trouble_ = 0;  // status bits from the last open or send that went wrong
  std::string unreachable_;   // what the system said when the last byte could not be sent
  bool pageBegun_ = false;    // this printout has begun its page
  bool commandStarted_ = false;
  std::string held_;  // a command's bytes from before its page
};

}  // namespace temporia
