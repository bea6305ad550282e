#include "platform/linux/modules/audio_device_speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace temporia {

namespace {

constexpr std::uint16_t WantedBufferSamples = 256;
// The longest tone the program sounds: a day's tick in the month grid.
constexpr std::int64_t LongestToneMilliseconds = 20;

// The libraries beneath SDL write what they think of a missing or busy device to stderr (ALSA
// prints its whole configuration search), and stderr is the calendar's screen.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

AudioDeviceSpeaker::~AudioDeviceSpeaker() {
  if (state_ != State::Open) return;
  // A tone reaches the device only after it has stopped; let the last one finish.
  SDL_Delay(static_cast<Uint32>(static_cast<std::int64_t>(QueuedSamples()) * 1000 / SampleRate));
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDeviceSpeaker::StartTone(unsigned hz) {
  if (!Ready()) return;
  const std::size_t silence = timeline_.Start(hz);
  if (QueuedSamples() == 0) {
    // The device has played all it was given. The tone's samples come only when it stops, so the
    // device gets a lead of silence long enough to last until then and one buffer beyond.
    wave_.Rest();
    QueueSilence(leadIn_);
  } else if (silence > 0) {
    wave_.Rest();
    QueueSilence(silence);
  }
}

void AudioDeviceSpeaker::StopTone() {
  if (state_ != State::Open) return;
  const std::size_t count = timeline_.Stop();
  samples_.clear();
  wave_.Render(timeline_.Hz(), count, samples_);
  Queue(samples_);
}

bool AudioDeviceSpeaker::Ready() {
  if (state_ == State::Unopened) state_ = OpenDevice() ? State::Open : State::Unavailable;
  return state_ == State::Open;
}

bool AudioDeviceSpeaker::OpenDevice() {
  SDL_LogSetOutputFunction(DiscardLog, nullptr);
  // The terminal layer owns SIGINT and SIGTERM; SDL must not take them over.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "TEMPORIA");
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(SampleRate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = WantedBufferSamples;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  leadIn_ = 2 * static_cast<std::size_t>(obtained.samples) +
            static_cast<std::size_t>(SampleRate * LongestToneMilliseconds / 1000);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

std::size_t AudioDeviceSpeaker::QueuedSamples() const {
  return SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t);
}

void AudioDeviceSpeaker::Queue(const std::vector<std::int16_t>& samples) {
  SDL_QueueAudio(device_, samples.data(),
                 static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
}

void AudioDeviceSpeaker::QueueSilence(std::size_t count) {
  samples_.assign(count, 0);
  Queue(samples_);
}

}  // namespace temporia
