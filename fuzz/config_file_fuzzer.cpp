// CONFIG.TPR as anything at all: start-up reads it, loads the printer codes, opens the note file
// where it says and draws the calendar in its colours; ESC then ends the program. A line that is
// not a number where a colour belongs ends it with runtime error 106, and a dialog that asks for
// more than ESC ends the run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/memory_machine.h"
#include "platform/runtime_error.h"
#include "shell/shell.h"

namespace {

constexpr std::string_view GenericDriver =
    "\x0E\r\n\x14\r\n\x1BG\r\n\x1B"
    "E\r\n\x0F\r\n\x1BS\x01\r\n\x1BS\x00\r\n\x1BT\r\n\x12\r\n\x1B"
    "F\r\n\x1BH\r\n\x1B@\r\n\x1B@\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace temporia;
  fuzz::MemoryMachine machine(27, 64);
  machine.files.Put("CONFIG.TPR", {reinterpret_cast<const char*>(data), size});
  machine.files.Put("IBMGRAPH.DRV", GenericDriver);
  Program program(machine.platform());
  try {
    if (StartUp(program)) {
      RunCalendarLoop(program);
      ExitProgram(program);
    }
  } catch (const RuntimeError& error) {
    if (error.code != 106) throw;
  } catch (const fuzz::KeysRanOut&) {
  }
  return 0;
}
