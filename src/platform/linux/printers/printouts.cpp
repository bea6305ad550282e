/*
 * Builds both sheet outputs, PDF files and print queue, from one setting and one paper, whichever
 * of them Sheets() will then pick.
 */
#include "platform/linux/printers/printouts.h"

#include "platform/linux/modules/module.h"
#include "platform/linux/modules/module_entries.h"

namespace temporia {

namespace fs = std::filesystem;

Printouts::Printouts(const char* lpt1Setting)
    : Printouts(lpt1Setting, dotmatrix::SystemPaper(dotmatrix::PaperSettingsOfEnvironment())) {}

// Members are initialised in the header's order: lpt1 must stay declared before cupsQueue, which
// is parsed from it. The lambda holds this, so the object must not move.
Printouts::Printouts(const char* lpt1Setting, dotmatrix::Paper paper)
    : lpt1(lpt1Setting != nullptr ? lpt1Setting : ""),
      cupsQueue(CupsQueueOfSetting(lpt1)),
      pdfFiles({.directory = fs::current_path(), .stem = "LPT1", .sheet = paper},
               ModuleFile(PdfModuleFile),
               [this](const fs::path& sheet) { sheets.push_back(sheet); }),
      queue(cupsQueue.value_or(""), paper,
            {ModuleFile(CupsModuleFile), ModuleFile(PdfModuleFile)}) {}

}  // namespace temporia
