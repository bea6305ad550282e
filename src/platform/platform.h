// The machine services the program is written against, handed around as one bundle.
#pragma once

#include "platform/clock.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace temporia {

struct Platform {
  Screen& screen;
  Keyboard& keyboard;
  Speaker& speaker;
  Clock& clock;
  PrinterPort& printer;
  HostFiles& files;
};

}  // namespace temporia
