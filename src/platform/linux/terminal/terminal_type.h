// Whether the terminal that TERM names can show the program at all: it must be known to the
// terminal database and able to place the cursor. Asked before the screen is touched, so that a
// user with TERM=dumb, or a type this machine does not know, reads one line saying what to set.
#pragma once

#include "platform/result.h"

namespace temporia {

// Done when the type will do; else DeviceWriteFault, the reason the line to tell the user. term
// is TERM's value (nullptr when it is not set).
[[nodiscard]] Result<> CheckTerminalType(const char* term);

// Whether the terminal's line-drawing set draws the arrows its terminfo entry offers. Only the
// Linux console's does: xterm's entry offers none, and screen's and tmux's offer them but hand
// them on to the terminal they run in, which in an 8-bit locale shows the bare letters , + - .
bool LineDrawingHasArrows(const char* term);

}  // namespace temporia
