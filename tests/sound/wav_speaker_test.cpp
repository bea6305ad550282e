// The tones of the program as they come out of the WAV speaker, measured. The recording is read
// while the speaker is still open, as a killed program would leave it.
#include "sound/wav_speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "calendar/calendar_math.h"
#include "calendar/month_grid.h"
#include "console/primitives.h"
#include "program/program.h"
#include "sound/wav_analysis.h"
#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

// Members are built in the order they stand. FakeMachine moves into a fresh temporary directory,
// so machine must come before speaker for the relative name tones.wav to land there; on the way
// out the speaker goes first, before the directory is removed. The speaker takes its time from the
// virtual clock, and platform pairs it with the machine's other fake devices in place of the
// FakeSpeaker.
class WavSpeakerTest : public ::testing::Test {
 protected:
  std::vector<std::int16_t> Recording() const { return ReadWav("tones.wav"); }

  FakeMachine machine;
  std::unique_ptr<WavSpeaker> speaker = WavSpeaker::Create(
      "tones.wav", [this] { return std::chrono::milliseconds(machine.clock.NowMs()); });
  Platform platform{machine.screen, machine.keyboard, *speaker,
                    machine.clock,  machine.printer,  machine.files};
  Program program{platform};
  Console& console = program.console;
};

TEST_F(WavSpeakerTest, RisingSweepIsEightFiveMillisecondSteps) {
  RisingSweep(console);
  // Each pitch adds a tenth of the one before, cut to a whole number: 1331 + 133 gives 1464.
  constexpr std::array<Note, 8> Score{
      {{1100, 5}, {1210, 5}, {1331, 5}, {1464, 5}, {1610, 5}, {1771, 5}, {1948, 5}, {2142, 5}}};
  ExpectScore(Recording(), Score);
}

TEST_F(WavSpeakerTest, FallingSweepIsSevenFiveMillisecondSteps) {
  FallingSweep(console);
  // Here the tenth is cut before it is taken away: 1458 - 145 gives 1313, not the 1312 that
  // cutting 1312.2 would give.
  constexpr std::array<Note, 7> Score{
      {{1800, 5}, {1620, 5}, {1458, 5}, {1313, 5}, {1182, 5}, {1064, 5}, {958, 5}}};
  ExpectScore(Recording(), Score);
}

TEST_F(WavSpeakerTest, SweepStepsJoinWithoutBreakingThePeriod) {
  // A wave restarted at each step would leave a sliver of a half period where two steps meet.
  RisingSweep(console);
  const std::vector<double> halves = HalfPeriods(Recording());
  ASSERT_FALSE(halves.empty());
  // About 11.2 samples at 2142 Hz and 21.8 at 1100 Hz. The half-sample margin below allows for
  // edges that fall on the sample grid.
  const double shortest = 48000.0 / (2 * 2142), longest = 48000.0 / (2 * 1100);
  EXPECT_GT(*std::min_element(halves.begin(), halves.end()), shortest - 0.5);
  EXPECT_LT(*std::max_element(halves.begin(), halves.end()), longest + 0.5);
}

TEST_F(WavSpeakerTest, MonthRedrawTicksOncePerDay) {
  program.ShownMonth = 2;
  program.ShownYear = 2024;
  GetMonthInfo(2, 2024, program.FirstWeekday, program.MonthLength);
  AdjustLeapFebruary(2, 2024, program.MonthLength);
  DrawMonth(program);
  // February 2024 has 29 days, and the ticks follow each other with no silence between.
  const std::vector<Note> score(29, Note{4500, 20});
  ExpectScore(Recording(), score);
}

TEST_F(WavSpeakerTest, KeyClicksKeepThePausesOfTheTyping) {
  for (int key = 0; key < 3; ++key) {
    if (key > 0) machine.clock.Advance(250);
    console.Tone(1000, 10);
  }
  constexpr std::array<Note, 5> Score{{{1000, 10}, {0, 250}, {1000, 10}, {0, 250}, {1000, 10}}};
  ExpectScore(Recording(), Score);
}

TEST_F(WavSpeakerTest, PauseBeforeTheFirstToneIsNotRecorded) {
  machine.clock.Advance(5000);
  console.Tone(1000, 10);
  constexpr std::array<Note, 1> Score{{{1000, 10}}};
  ExpectScore(Recording(), Score);
}

TEST_F(WavSpeakerTest, NothingIsWrittenWithSoundOff) {
  program.SoundOn = false;
  RisingSweep(console);
  console.Tone(4500, 20);
  FallingSweep(console);
  // A missing file would also read as empty, but ReadWav fails the test for it, so this needs a
  // valid header with no samples after it.
  EXPECT_TRUE(Recording().empty());
}

}  // namespace
}  // namespace temporia::testing
