// HELP.TPR as anything at all: every topic is looked up and paged through with the space bar,
// and each time the screen below comes back exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/memory_machine.h"
#include "help/help_viewer.h"

namespace {

constexpr std::string_view Topics[] = {
    temporia::CalendarTopic, temporia::NewMonthTopic,
    temporia::NotepadTopic,  temporia::DaynotesTopic,
    temporia::ViewCalTopic,  temporia::PrnErrorTopic,
    temporia::PrinterTopic,  "",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace temporia;
  // Enough spaces to page through any input the fuzzer makes; each page takes one.
  fuzz::MemoryMachine machine(' ', 1 << 20);
  machine.files.Put("HELP.TPR", {reinterpret_cast<const char*>(data), size});
  Program program(machine.platform());
  program.SoundOn = false;
  const VideoPage before = program.console.Page();
  for (std::string_view topic : Topics) {
    ShowHelp(program, topic, 0, 15);
    if (program.console.Page() != before) std::abort();
  }
  return 0;
}
