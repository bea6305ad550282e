// The virtual printer's sheets saved one PDF file each (LPT1-0001.pdf, LPT1-0002.pdf, ... in the
// current directory), never over an earlier one. Each sheet is drawn by the PDF module
// (platform/linux/modules/module_entries.h) in a helper process that ends with it
// (platform/linux/modules/module_child.h), so cairo and the fonts never stay in the calendar; the
// font's file is looked up by the first and handed to the others. Without the module the printout
// is in LPT1's destination all the same, WhyNoPdf() says why there is no PDF, and no later sheet
// tries again. A sheet that cannot be saved is a device fault (RuntimeError).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "dotmatrix/page_files.h"
#include "platform/linux/printers/virtual_printer.h"

namespace temporia {

class PdfSheetFiles : public SheetOutput {
 public:
  // saved hears of every sheet saved, with its path.
  using SheetSaved = std::function<void(const std::filesystem::path&)>;
  // module: the PDF module's file.
  PdfSheetFiles(dotmatrix::PageFiles files, std::filesystem::path module, SheetSaved saved)
      : files_(std::move(files)), module_(std::move(module)), saved_(std::move(saved)) {}

  void Take(const dotmatrix::Page& page) override;
  // Empty while the module could be loaded.
  const std::string& WhyNoPdf() const { return noModule_; }

 private:
  dotmatrix::PageFiles files_;
  std::filesystem::path module_;
  SheetSaved saved_;
  std::filesystem::path fontFile_;
  std::string noModule_;
};

}  // namespace temporia
