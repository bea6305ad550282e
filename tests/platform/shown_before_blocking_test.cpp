#include "platform/linux/printers/shown_before_blocking.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/keys.h"
#include "shell/shell.h"
#include "support/fake_platform.h"
#include "support/page.h"

namespace temporia::testing {
namespace {

// What the user read at each moment the page was shown: the message panel and the status line.
struct ShownTexts {
  const VideoPage& page;
  std::set<std::string> seen;

  void Show() {
    for (int row = 20; row <= 24; ++row) seen.insert(TextAt(page, 3, row, 30));
    seen.insert(TextAt(page, 40, 24, 21));
  }
  bool Saw(const std::string& text) const {
    for (const auto& line : seen)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

// The fake screen shows nothing by itself: only what the wrappers show is seen, so each panel
// that a printer or disk call may keep waiting must be on the page when the call is made.
TEST(ShownBeforeBlocking, EachStepIsOnTheScreenBeforeThePrinterOrTheDiskIsAsked) {
  FakeMachine machine;
  ShownTexts shown{machine.screen.Page(), {}};
  ShownBeforePrinting printer(machine.printer, [&] { shown.Show(); });
  ShownBeforeWriting files(machine.files, [&] { shown.Show(); });
  Platform platform{machine.screen, machine.keyboard, machine.speaker,
                    machine.clock,  printer,          files};
  Program program(platform);
  machine.keyboard.Press(ScanF3);
  machine.keyboard.Type("\r");
  machine.keyboard.Pause(5000);  // longer than the printing, so the next key is no abort
  machine.keyboard.Press(ScanF2);
  machine.keyboard.Type("Dentist\x1b");
  machine.keyboard.Pause(1000);
  machine.keyboard.Type("\x1b");
  ASSERT_TRUE(StartUp(program));
  RunCalendarLoop(program);

  for (const char* text : {"Initializing Printer...", "Waiting for Printer Ready...",
                           "Printing in Progress", "Writing NoteFile ..."})
    EXPECT_TRUE(shown.Saw(text)) << text;
  EXPECT_FALSE(machine.printer.deviceBytes.empty());
}

}  // namespace
}  // namespace temporia::testing
