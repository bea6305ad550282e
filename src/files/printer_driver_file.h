// The printer driver file (IBMGRAPH.DRV unless CONFIG.TPR names another): thirteen lines, each one
// printer control string of at most 30 bytes, read once at start-up into PrinterCodes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/short_string.h"
#include "files/text_file.h"
#include "platform/host_files.h"

namespace temporia {

inline constexpr int PrinterCodeCount = 13;
using PrinterCode = ShortString<30>;
using PrinterCodeTable = std::array<PrinterCode, PrinterCodeCount>;  // code k at index k - 1

inline constexpr std::string_view GenericDriverFileName = "IBMGRAPH.DRV";

// The file as SetupText at its first line. When it cannot be opened, the missing-file dialog
// asks for a path to try, writes the generic file on RETURN, or gives up on Q alone: then nothing
// is returned.
std::optional<TextFile> OpenPrinterDriverFile(Console& console, HostFiles& files,
                                              std::string_view name);

// The bytes the dialog writes on RETURN.
std::string GenericDriverFile();

// An empty driverFileName becomes IBMGRAPH.DRV; a path typed at the dialog serves only to open
// the file. When the user gives up, the codes stay as they are.
void LoadPrinterCodes(Console& console, HostFiles& files, ShortString<12>& driverFileName,
                      PrinterCodeTable& codes);

}  // namespace temporia
