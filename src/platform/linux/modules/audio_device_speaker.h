// The tones on the machine's audio device (PipeWire, PulseAudio or ALSA, through SDL). Each tone
// is drawn as samples when it stops and queued behind the one before, phase and all, so the 5 ms
// steps of a sweep keep their length however the device takes its buffers. The device is opened
// with the first tone: a program that never sounds, or a machine that has no device, pays
// nothing, and a device that cannot be opened leaves the speaker silent.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/speaker.h"
#include "sound/square_wave.h"
#include "sound/tone_timeline.h"

namespace temporia {

class AudioDeviceSpeaker final : public Speaker {
 public:
  explicit AudioDeviceSpeaker(MonotonicNow now) : timeline_(std::move(now)) {}
  ~AudioDeviceSpeaker() override;
  AudioDeviceSpeaker(const AudioDeviceSpeaker&) = delete;
  AudioDeviceSpeaker& operator=(const AudioDeviceSpeaker&) = delete;

  void StartTone(unsigned hz) override;
  void StopTone() override;

 private:
  enum class State { Unopened, Open, Unavailable };

  bool Ready();
  bool OpenDevice();
  std::size_t QueuedSamples() const;
  void Queue(const std::vector<std::int16_t>& samples);
  void QueueSilence(std::size_t count);

  State state_ = State::Unopened;
  std::uint32_t device_ = 0;
  std::size_t leadIn_ = 0;
  ToneTimeline timeline_;
  SquareWave wave_;
  std::vector<std::int16_t> samples_;
};

}  // namespace temporia
