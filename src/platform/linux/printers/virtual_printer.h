// The printer every user has: beside LPT1's own destination, every byte the printer is sent also
// feeds a model of a dot-matrix printer, and every sheet it ejects is saved as a PDF
// (LPT1-0001.pdf, LPT1-0002.pdf, ... in the current directory), never over an earlier one. A
// blank sheet is paper, not a page, and is not saved. A month takes one sheet; a printout that
// goes on ejecting sheets (form feeds in the printer driver file's codes) is stopped as a device
// fault before it fills the disk. The PDF pages come from a module
// (platform/linux/modules/module_entries.h); without it the printout still reaches LPT1's
// destination, and the module's Failure() says why it has no PDF.
#pragma once

#include <filesystem>
#include <functional>
#include <utility>

#include "dotmatrix/dot_matrix_printer.h"
#include "dotmatrix/page_files.h"
#include "platform/linux/modules/module.h"
#include "platform/printer.h"

namespace temporia {

// Where the sheets of LPT1 go: LPT1-NNNN.pdf in directory, on the system's paper as
// dotmatrix::SystemPaper finds it from PAPERSIZE and PAPERCONF (nullptr for a setting not given).
dotmatrix::PageFiles Lpt1Sheets(const std::filesystem::path& directory, const char* paperSize,
                                const char* paperConf);

class VirtualPrinter : public PrinterPort {
 public:
  // saved hears of every sheet saved, with its path.
  using SheetSaved = std::function<void(const std::filesystem::path&)>;
  VirtualPrinter(PrinterPort& port, dotmatrix::PageFiles files, Module& pdf, SheetSaved saved = {})
      : port_(port), files_(std::move(files)), pdf_(pdf), saved_(std::move(saved)) {}

  std::uint8_t PrintCharacter(std::uint8_t character) override;
  // Initialising the port resets the printer, as ESC @ does.
  std::uint8_t Initialise() override;
  std::uint8_t Status() override { return port_.Status(); }
  void WriteDevice(std::span<const std::uint8_t> bytes) override;
  void BeginPage() override { port_.BeginPage(); }
  // A sheet left in the printer at the end of a printout comes out with it.
  void EndJob() override;

 private:
  void Print(std::span<const std::uint8_t> bytes);
  void SaveEjectedSheets();
  void SavePage(const dotmatrix::Page& page);

  PrinterPort& port_;
  dotmatrix::PageFiles files_;
  Module& pdf_;
  SheetSaved saved_;
  dotmatrix::DotMatrixPrinter model_;
  int sheetsThisPrintout_ = 0;
};

}  // namespace temporia
