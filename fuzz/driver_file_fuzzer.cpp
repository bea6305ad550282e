// A printer driver file as anything at all: thirteen codes come out of it, each at most 30 bytes,
// none holding the CR or the byte 26 that end a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "files/printer_driver_file.h"
#include "fuzz/memory_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace temporia;
  fuzz::MemoryMachine machine(27, 0);
  machine.files.Put("IBMGRAPH.DRV", {reinterpret_cast<const char*>(data), size});
  const bool soundOn = false;
  Console console(machine.platform(), soundOn);
  ShortString<12> name{"IBMGRAPH.DRV"};
  PrinterCodeTable codes{};
  LoadPrinterCodes(console, machine.files, name, codes);
  for (const PrinterCode& code : codes) {
    if (code.Size() > 30) std::abort();
    for (char c : code.View())
      if (c == '\r' || c == 26) std::abort();
  }
  return 0;
}
