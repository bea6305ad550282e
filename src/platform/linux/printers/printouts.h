// Where the calendar's printouts go, from the host's settings: TEMPORIA_LPT1 alone, or beside
// LPT1.PRN the virtual printer's sheets, saved as PDF files in the current directory (no setting)
// or sent to a print queue (cups, cups:QUEUE), on the system's paper as the environment chooses
// it (dotmatrix::SystemPaper). The sheets saved and the notes of the queue are there to report
// once the screen is given back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dotmatrix/paper.h"
#include "platform/linux/printers/cups_queue.h"
#include "platform/linux/printers/pdf_sheet_files.h"
#include "platform/linux/printers/virtual_printer.h"

namespace temporia {

struct Printouts {
  // lpt1Setting is TEMPORIA_LPT1, nullptr when it is not set.
  explicit Printouts(const char* lpt1Setting);
  Printouts(const Printouts&) = delete;
  Printouts& operator=(const Printouts&) = delete;

  // Whether the virtual printer takes the printouts, or LPT1's destination alone.
  bool Virtual() const { return lpt1.empty() || cupsQueue.has_value(); }
  std::string_view Lpt1Destination() const {
    return cupsQueue ? std::string_view() : std::string_view(lpt1);
  }
  SheetOutput& Sheets() { return cupsQueue ? static_cast<SheetOutput&>(queue) : pdfFiles; }

  std::string lpt1;
  std::optional<std::string> cupsQueue;
  PdfSheetFiles pdfFiles;
  CupsQueue queue;
  std::vector<std::filesystem::path> sheets;

 private:
  Printouts(const char* lpt1Setting, dotmatrix::Paper paper);
};

}  // namespace temporia
