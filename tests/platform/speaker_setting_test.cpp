// TEMPORIA_SPEAKER: what each value selects, and that no value keeps the program from starting.
#include "platform/speaker_setting.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "platform/linux/speakers/make_speaker.h"
#include "platform/linux/speakers/silent_speaker.h"
#include "sound/wav_analysis.h"
#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

using Output = SpeakerSetting::Output;

// The fields output and wavPath count only when valid is true; the rows for refused values just
// fill them in.
struct SettingCase {
  const char* text;
  bool valid;
  Output output;
  const char* wavPath;
};

// The words match in either case, but the path keeps its own: "WAV:/tmp/Two Words.WAV" gives
// "/tmp/Two Words.WAV". A word must match whole, so "of", " off" and "autoplay" are refused, and
// "wav:" is refused because no path follows it.
constexpr std::array<SettingCase, 12> SettingCases{{
    {"", true, Output::Auto, ""},
    {"auto", true, Output::Auto, ""},
    {"AUTO", true, Output::Auto, ""},
    {"off", true, Output::Off, ""},
    {"Off", true, Output::Off, ""},
    {"wav:tones.wav", true, Output::WavFile, "tones.wav"},
    {"WAV:/tmp/Two Words.WAV", true, Output::WavFile, "/tmp/Two Words.WAV"},
    {"wav:", false, Output::Auto, ""},
    {"wav", false, Output::Auto, ""},
    {"of", false, Output::Auto, ""},
    {" off", false, Output::Auto, ""},
    {"autoplay", false, Output::Auto, ""},
}};

TEST(SpeakerSetting, EachValueNamesOneOutput) {
  for (const SettingCase& c : SettingCases) {
    const auto setting = ParseSpeakerSetting(c.text);
    ASSERT_EQ(setting.has_value(), c.valid) << '"' << c.text << '"';
    // A refused value has no setting to look into; reading through the empty optional would be
    // undefined.
    if (!setting) continue;
    EXPECT_EQ(setting->output, c.output) << '"' << c.text << '"';
    EXPECT_EQ(setting->wavPath, c.wavPath) << '"' << c.text << '"';
  }
}

TEST(MakeSpeaker, UnsetAndOffNeedNoWord) {
  // The null pointer stands for an unset variable. The cast gives the list one element type,
  // without which it could not be deduced from nullptr and string literals together.
  for (const char* setting : {static_cast<const char*>(nullptr), "off", "auto"}) {
    std::ostringstream warnings;
    EXPECT_NE(MakeSpeaker(setting, warnings), nullptr);
    EXPECT_EQ(warnings.str(), "");
  }
  std::ostringstream warnings;
  EXPECT_NE(dynamic_cast<SilentSpeaker*>(MakeSpeaker("off", warnings).get()), nullptr);
}

TEST(MakeSpeaker, UnknownValueIsNamedAndFallsBackToAuto) {
  std::ostringstream warnings;
  EXPECT_NE(MakeSpeaker("loud", warnings), nullptr);
  // The warning has to show both the value as it was given and the output used in its place.
  EXPECT_NE(warnings.str().find("TEMPORIA_SPEAKER=loud"), std::string::npos) << warnings.str();
  EXPECT_NE(warnings.str().find("auto"), std::string::npos) << warnings.str();
}

TEST(MakeSpeaker, WavFileThatCannotBeWrittenLeavesSoundOff) {
  std::ostringstream warnings;
  const auto speaker = MakeSpeaker("wav:/nonexistent-directory/tones.wav", warnings);
  // A file that cannot be opened still yields a speaker, a silent one, so the caller has no null
  // pointer to handle and the reason goes to the warnings.
  EXPECT_NE(dynamic_cast<SilentSpeaker*>(speaker.get()), nullptr);
  EXPECT_NE(warnings.str().find("/nonexistent-directory/tones.wav"), std::string::npos)
      << warnings.str();
}

TEST(MakeSpeaker, WavFileRecordsOnTheClockItIsGiven) {
  FakeMachine machine;
  std::ostringstream warnings;
  // The recording takes its time from the fake clock, so the tone lasts the 10 ms of the Delay
  // below however long the test itself runs.
  const auto speaker = MakeSpeaker(
      "wav:tones.wav", warnings, [&] { return std::chrono::milliseconds(machine.clock.NowMs()); });
  speaker->StartTone(1000);
  machine.clock.Delay(10);
  speaker->StopTone();
  constexpr std::array<Note, 1> Score{{{1000, 10}}};
  // The speaker still exists here, so the file must already be readable once StopTone has
  // returned, not only after the speaker is destroyed.
  ExpectScore(ReadWav("tones.wav"), Score);
  EXPECT_EQ(warnings.str(), "");
}

}  // namespace
}  // namespace temporia::testing
