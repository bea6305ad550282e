// A speaker that records instead of sounding: every tone, and the silence between tones, goes
// into a WAV file (48 kHz, 16-bit, mono) for tests and for listening afterwards. The file is
// complete after every tone, so a program that is killed still leaves a file that plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/speaker.h"
#include "sound/square_wave.h"
#include "sound/tone_timeline.h"

namespace temporia {

class WavSpeaker final : public Speaker {
 public:
  // The speaker writing to a new file at path, or nullptr (with errno set) when it cannot be
  // created.
  static std::unique_ptr<WavSpeaker> Create(const std::string& path, MonotonicNow now);

  void StartTone(unsigned hz) override;
  void StopTone() override;

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  WavSpeaker(std::FILE* file, MonotonicNow now);
  void WriteSamples(const std::vector<std::int16_t>& samples);
  void WriteHeader();

  std::unique_ptr<std::FILE, FileCloser> file_;
  ToneTimeline timeline_;
  SquareWave wave_;
  std::size_t silenceBefore_ = 0;
  std::vector<std::int16_t> samples_;
  std::uint32_t dataBytes_ = 0;
};

}  // namespace temporia
