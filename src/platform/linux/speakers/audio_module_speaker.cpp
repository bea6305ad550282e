#include "platform/linux/speakers/audio_module_speaker.h"

#include "platform/linux/modules/module_entries.h"

namespace temporia {

void AudioModuleSpeaker::StartTone(unsigned hz) {
  if (device_ == nullptr) {
    // Without the module the speaker stays silent, as the machine's own does without a device.
    if (const Result<AudioEntry> open = module_.Find<AudioEntry>(AudioEntryName); open)
      device_.reset((*open)(now_));
  }
  if (device_ != nullptr) device_->StartTone(hz);
}

void AudioModuleSpeaker::StopTone() {
  if (device_ != nullptr) device_->StopTone();
}

}  // namespace temporia
