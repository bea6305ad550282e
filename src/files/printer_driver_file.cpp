#include "files/printer_driver_file.h"

#include <string>

#include "files/setup_file_dialog.h"

namespace temporia {

namespace {

using namespace std::string_view_literals;

constexpr std::size_t TypedPathWidth = 80;

// The codes of the IBM Graphics Printer and Epson printers.
constexpr std::array<std::string_view, PrinterCodeCount> GenericDriver = {
    "\x0E"sv,          // double width on
    "\x14"sv,          // double width off
    "\x1B\x47"sv,      // double-strike on
    "\x1B\x45"sv,      // emphasized on
    "\x0F"sv,          // condensed on
    "\x1B\x53\x01"sv,  // subscript on
    "\x1B\x53\x00"sv,  // superscript on
    "\x1B\x54"sv,      // superscript and subscript off
    "\x12"sv,          // condensed off
    "\x1B\x46"sv,      // emphasized off
    "\x1B\x48"sv,      // double-strike off
    "\x1B\x40"sv,      // initialise printer, before the print prompt
    "\x1B\x40"sv,      // initialise printer, after a printout
};

}  // namespace

std::string GenericDriverFile() {
  return GenericFileContents(GenericDriver);
}

std::optional<TextFile> OpenPrinterDriverFile(Console& console, HostFiles& files,
                                              std::string_view name) {
  std::string path(name.substr(0, TypedPathWidth));
  for (;;) {
    if (std::optional<TextFile> setupText = OpenTextFile(files, path)) return setupText;
    const std::string typed =
        AskForMissingFile(console, path, "a generic printer file      ", TypedPathWidth, false);
    if (typed == "Q" || typed == "q") return std::nullopt;
    if (typed.empty()) return WriteGenericFile(files, path, GenericDriver);
    path = typed;
  }
}

void LoadPrinterCodes(Console& console, HostFiles& files, ShortString<12>& driverFileName,
                      PrinterCodeTable& codes) {
  if (driverFileName.Empty()) driverFileName = GenericDriverFileName;
  std::optional<TextFile> setupText = OpenPrinterDriverFile(console, files, driverFileName);
  if (!setupText) return;
  for (PrinterCode& code : codes) code = setupText->ReadText(code.chars.size());
}

}  // namespace temporia
