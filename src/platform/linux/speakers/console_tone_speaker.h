// The Linux text console's own tone service: the kernel drives the PC speaker (or whatever tone
// device it has) directly, as the BIOS did, so StartTone and StopTone map onto it one to one.
#pragma once

#include <memory>

#include "platform/speaker.h"

namespace temporia {

class ConsoleToneSpeaker final : public Speaker {
 public:
  // The service of the program's own terminal, or nullptr when that is no Linux console, the
  // program may not use it, or the kernel has no device to sound the tones on.
  static std::unique_ptr<ConsoleToneSpeaker> Open();
  ~ConsoleToneSpeaker() override;
  ConsoleToneSpeaker(const ConsoleToneSpeaker&) = delete;
  ConsoleToneSpeaker& operator=(const ConsoleToneSpeaker&) = delete;

  void StartTone(unsigned hz) override;
  void StopTone() override;

 private:
  explicit ConsoleToneSpeaker(int terminal) : terminal_(terminal) {}

  int terminal_;
};

}  // namespace temporia
