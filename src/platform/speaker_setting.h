// The host setting TEMPORIA_SPEAKER, which says where the PC speaker's tones go:
//   auto      the console's tone service or the audio device, whichever this machine has;
//             silence when it has neither (the default)
//   off       silence; the program still waits out every tone
//   wav:FILE  every tone and the silences between them into the WAV file FILE
// The words are taken in any case; FILE as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace temporia {

struct SpeakerSetting {
  enum class Output { Auto, Off, WavFile };
  Output output = Output::Auto;
  std::string wavPath;
};

// The setting a text names, or nothing when it names none. An empty text is auto.
std::optional<SpeakerSetting> ParseSpeakerSetting(std::string_view text);

}  // namespace temporia
