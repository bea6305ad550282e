/*
 * Sounds a tone through the real audio module and measures what reached the device, then sounds
 * tones with no module to load. The clock is a lambda over a variable that only the test moves, so
 * a tone's length does not depend on how fast the test runs.
 */
#include "platform/linux/speakers/audio_module_speaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/linux/modules/module_entries.h"
#include "sound/wav_analysis.h"
#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

using namespace std::chrono_literals;

// A tone of 20 ms on a clock the test moves.
void SoundATone(Speaker& speaker, std::chrono::nanoseconds& now, unsigned hz) {
  speaker.StartTone(hz);
  now += 20ms;
  speaker.StopTone();
  now += 20ms;
}

// SDL's disk driver writes what the device is given into a file, raw samples and all.
TEST(AudioModuleSpeaker, TheModulePlaysTheToneOnTheAudioDevice) {
  FakeMachine machine;
  const std::filesystem::path recording = machine.Directory() / "device.raw";
  // Set before the speaker is made, as SDL reads these when it opens its audio.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  std::chrono::nanoseconds now{};
  {
    AudioModuleSpeaker speaker(std::filesystem::path(TEMPORIA_MODULE_DIR) / AudioModuleFile,
                               [&now] { return now; });
    SoundATone(speaker, now, 1000);
  }
  unsetenv("SDL_AUDIODRIVER");
  std::ifstream file(recording, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  std::vector<std::int16_t> sounding;
  // Leaving out the zeros drops the silence around the tone; 960 samples for 20 ms is 48000 a
  // second.
  for (std::int16_t sample : samples)
    if (sample != 0) sounding.push_back(sample);
  ASSERT_EQ(sounding.size(), 960u) << bytes.size() << " bytes recorded";
  EXPECT_NEAR(MeasureHz(sounding), 1000, 5);
}

TEST(AudioModuleSpeaker, WithoutTheModuleItIsSilentAndGoesOn) {
  FakeMachine machine;
  std::chrono::nanoseconds now{};
  AudioModuleSpeaker speaker(machine.Directory() / "no-such-module.so", [&now] { return now; });
  // There is nothing to compare: the test passes when the speaker is made and both tones return
  // without a throw or crash.
  SoundATone(speaker, now, 1000);
  SoundATone(speaker, now, 2000);
}

}  // namespace
}  // namespace temporia::testing
