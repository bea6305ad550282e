// The speaker on the machine's audio device, whose backend (and SDL beneath it) is a module
// loaded with the first tone. Without the module, or without a library it needs, the speaker is
// silent; the tones still take their time through the clock's delays.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/linux/modules/module.h"
#include "platform/speaker.h"
#include "sound/tone_timeline.h"

namespace temporia {

class AudioModuleSpeaker final : public Speaker {
 public:
  AudioModuleSpeaker(std::filesystem::path moduleFile, MonotonicNow now)
      : module_(std::move(moduleFile)), now_(std::move(now)) {}

  void StartTone(unsigned hz) override;
  void StopTone() override;

 private:
  Module module_;
  MonotonicNow now_;
  std::unique_ptr<Speaker> device_;
};

}  // namespace temporia
