// The speaker of a machine without sound, or of a user who wants none: the program still waits
// out every tone, so its timing is the same as with sound.
#pragma once

#include "platform/speaker.h"

namespace temporia {

class SilentSpeaker final : public Speaker {
 public:
  void StartTone(unsigned) override {}
  void StopTone() override {}
};

}  // namespace temporia
