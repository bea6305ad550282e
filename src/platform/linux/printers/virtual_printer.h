// The printer every user has: beside LPT1's own destination, every byte the printer is sent also
// feeds a model of a dot-matrix printer, and every sheet it ejects goes to a SheetOutput: saved
// as a PDF file (platform/linux/printers/pdf_sheet_files.h) or sent to a print queue with the
// others of its printout (platform/linux/printers/cups_queue.h). A blank sheet is paper, not a
// page, and goes nowhere. A month takes one sheet; a printout that goes on ejecting sheets (form
// feeds in the printer driver file's codes) is stopped as a device fault before it fills the disk.
#pragma once

#include <cstdint>
#include <string_view>

#include "dotmatrix/dot_matrix_printer.h"
#include "dotmatrix/page.h"
#include "platform/printer.h"

namespace temporia {

class SheetOutput {
 public:
  virtual ~SheetOutput() = default;
  // The BIOS status byte of the sheets' destination: ready unless it cannot take them now.
  virtual std::uint8_t Status() { return PrinterReady; }
  virtual void TitleJob(std::string_view /*title*/) {}
  // A sheet that came out of the printer, never a blank one.
  virtual void Take(const dotmatrix::Page& page) = 0;
  // The printout is over, and the sheets it printed can go on together. Throws RuntimeError
  // when they cannot.
  virtual void EndPrintout() {}
};

class VirtualPrinter : public PrinterPort {
 public:
  VirtualPrinter(PrinterPort& port, SheetOutput& sheets) : port_(port), sheets_(sheets) {}

  std::uint8_t PrintCharacter(std::uint8_t character) override;
  // Initialising the port resets the printer, as ESC @ does.
  std::uint8_t Initialise() override;
  // Ready when both LPT1's destination and the sheets' are.
  std::uint8_t Status() override;
  void WriteDevice(std::span<const std::uint8_t> bytes) override;
  void TitleJob(std::string_view title) override;
  void BeginPage() override { port_.BeginPage(); }
  // A sheet left in the printer at the end of a printout comes out with it.
  void EndJob() override;

 private:
  void Print(std::span<const std::uint8_t> bytes);
  void PassOnEjectedSheets();

  PrinterPort& port_;
  SheetOutput& sheets_;
  dotmatrix::DotMatrixPrinter model_;
  int sheetsThisPrintout_ = 0;
};

}  // namespace temporia
