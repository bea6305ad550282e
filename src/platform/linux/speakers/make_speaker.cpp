/*
 * Turns the speaker setting into one Speaker that the caller owns. An explicit off or WAV file is
 * honoured directly; auto, or a value that does not parse, goes through a chain of probes: the
 * console's tone service, then an audio device if the environment suggests one, then silence. The
 * probes only look for signs of sound and play nothing, and each path ends in a usable object,
 * never nullptr.
 */
#include "platform/linux/speakers/make_speaker.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/modules/module_entries.h"
#include "platform/linux/speakers/audio_module_speaker.h"
#include "platform/linux/speakers/console_tone_speaker.h"
#include "platform/linux/speakers/silent_speaker.h"
#include "platform/speaker_setting.h"
#include "sound/wav_speaker.h"

namespace temporia {

namespace {

// A variable set to the empty string counts as not set.
bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool SoundServerListening() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr) return false;
  const std::filesystem::path dir(runtime);
  std::error_code error;
  // With an error_code, exists() answers false on failure instead of throwing, so an unreadable
  // directory counts as no server.
  return std::filesystem::exists(dir / "pipewire-0", error) ||
         std::filesystem::exists(dir / "pulse" / "native", error);
}

bool SoundCardPresent() {
  // The kernel lists its cards here, or says " --- no soundcards ---".
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  // Extraction skips leading blanks, so the no-cards line yields "---"; a file that cannot be
  // opened yields nothing and also gives false.
  return cards >> first && first != "---";
}

// Over ssh the sound server found is that of the far machine, whose speakers nobody is sitting
// at, unless the user sent a server of their own along.
bool AudioDeviceLikely() {
  // Must precede the ssh check, or a forwarded server would be ignored.
  if (Set("PULSE_SERVER")) return true;
  if (Set("SSH_CONNECTION") || Set("SSH_CLIENT")) return false;
  return SoundServerListening() || SoundCardPresent();
}

std::unique_ptr<Speaker> AutomaticSpeaker(MonotonicNow now) {
  if (auto console = ConsoleToneSpeaker::Open()) return console;
  if (AudioDeviceLikely())
    return std::make_unique<AudioModuleSpeaker>(ModuleFile(AudioModuleFile), std::move(now));
  return std::make_unique<SilentSpeaker>();
}

}  // namespace

std::unique_ptr<Speaker> MakeSpeaker(const char* setting, std::ostream& warnings,
                                     MonotonicNow now) {
  const std::string_view text = setting == nullptr ? "" : setting;
  const auto chosen = ParseSpeakerSetting(text);
  if (!chosen) {
    warnings << "TEMPORIA_SPEAKER=" << text << " is not auto, off or wav:FILE; using auto\n";
    return AutomaticSpeaker(std::move(now));
  }
  switch (chosen->output) {
    case SpeakerSetting::Output::Off:
      return std::make_unique<SilentSpeaker>();
    case SpeakerSetting::Output::WavFile:
      // The clock is moved away here, so the failure path must not go on to AutomaticSpeaker with
      // it.
      if (auto wav = WavSpeaker::Create(chosen->wavPath, std::move(now))) return wav;
      warnings << "TEMPORIA_SPEAKER: cannot write " << chosen->wavPath << ": "
               << std::strerror(errno) << "; sound is off\n";
      return std::make_unique<SilentSpeaker>();
    case SpeakerSetting::Output::Auto:
      break;
  }
  return AutomaticSpeaker(std::move(now));
}

}  // namespace temporia
