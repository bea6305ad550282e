// A speaker that makes no sound. The console's tones still take their time, through the clock's
// delays, so the program keeps its pace.
#pragma once

#include "platform/speaker.h"

namespace temporia {

class SilentSpeaker final : public Speaker {
 public:
  void StartTone(unsigned /*hz*/) override {}
  void StopTone() override {}
};

}  // namespace temporia
