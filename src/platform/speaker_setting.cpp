/*
 * Matches the whole text against two words, then its start against a prefix; the first match
 * decides.
 */
#include "platform/speaker_setting.h"

#include <algorithm>
#include <cctype>

namespace temporia {

namespace {

constexpr std::string_view WavPrefix = "wav:";

// Only text is lowered, so word must already be in lower case.
bool SameWord(std::string_view text, std::string_view word) {
  return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

std::optional<SpeakerSetting> ParseSpeakerSetting(std::string_view text) {
  using Output = SpeakerSetting::Output;
  if (text.empty() || SameWord(text, "auto")) return SpeakerSetting{Output::Auto, {}};
  if (SameWord(text, "off")) return SpeakerSetting{Output::Off, {}};
  // A bare "wav:" is no longer than the prefix, so it falls through to nullopt.
  if (text.size() > WavPrefix.size() && SameWord(text.substr(0, WavPrefix.size()), WavPrefix))
    return SpeakerSetting{Output::WavFile, std::string(text.substr(WavPrefix.size()))};
  return std::nullopt;
}

}  // namespace temporia
