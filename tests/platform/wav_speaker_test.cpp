// The tones of the program as they come out of the WAV speaker, measured.
#include "platform/wav_speaker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "console/primitives.h"
#include "platform/speaker_bench.h"
#include "platform/wav_analysis.h"

namespace temporia::testing {
namespace {

using namespace std::chrono_literals;

class WavSpeakerTest : public ::testing::Test {
 protected:
  // The process id and the test name make the path unique, so tests running side by side do not
  // write to the same file.
  WavSpeakerTest()
      : path_(std::filesystem::temp_directory_path() /
              ("temporia-speaker-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav")),
        speaker_(WavSpeaker::Create(path_.string(), clock_.Now())),
        bench_(*speaker_, clock_, soundOn_) {}
  // This body runs before the members are destroyed, so the file is removed while the speaker
  // still has it open, which Linux permits.
  ~WavSpeakerTest() override { std::filesystem::remove(path_); }

  // What the file holds now, while the speaker is still open, as a killed program would leave it.
  std::vector<std::int16_t> Recording() const { return ReadWav(path_); }

  // Members are initialised in this order: the speaker needs path_ and clock_, the bench needs the
  // speaker, the clock and soundOn_, and console_ refers into the bench.
  std::filesystem::path path_;
  bool soundOn_ = true;
  VirtualClock clock_;
  std::unique_ptr<WavSpeaker> speaker_;
  SpeakerBench bench_;
  Console& console_ = bench_.console;
};

TEST_F(WavSpeakerTest, RisingSweepIsEightFiveMillisecondSteps) {
  RisingSweep(console_);
  // Each step adds a tenth of the last pitch with the fraction dropped: 1331 + 133 = 1464, then
  // 1464 + 146 = 1610.
  constexpr std::array<Note, 8> Score{
      {{1100, 5}, {1210, 5}, {1331, 5}, {1464, 5}, {1610, 5}, {1771, 5}, {1948, 5}, {2142, 5}}};
  ExpectScore(Recording(), Score);
}

TEST_F(WavSpeakerTest, FallingSweepIsSevenFiveMillisecondSteps) {
  FallingSweep(console_);
  // Each step takes off a tenth with the fraction dropped: 1458 - 145 = 1313, then 1313 - 131 =
  // 1182.
  constexpr std::array<Note, 7> Score{
      {{1800, 5}, {1620, 5}, {1458, 5}, {1313, 5}, {1182, 5}, {1064, 5}, {958, 5}}};
  ExpectScore(Recording(), Score);
}

TEST_F(WavSpeakerTest, SweepStepsJoinWithoutBreakingThePeriod) {
  // A wave restarted at each step would leave a sliver of a half period where two steps meet.
  RisingSweep(console_);
  const std::vector<double> halves = HalfPeriods(Recording());
  ASSERT_FALSE(halves.empty());
  // Half a period in samples: about 11.2 at the highest pitch and 21.8 at the lowest. Half a
  // sample of slack is allowed at either end.
  const double shortest = 48000.0 / (2 * 2142), longest = 48000.0 / (2 * 1100);
  EXPECT_GT(*std::min_element(halves.begin(), halves.end()), shortest - 0.5);
  EXPECT_LT(*std::max_element(halves.begin(), halves.end()), longest + 0.5);
}

TEST_F(WavSpeakerTest, MonthRedrawTicksOncePerDayWithTheDrawingBetween) {
  constexpr int Days = 30;
  std::vector<Note> score;
  for (int day = 1; day <= Days; ++day) {
    // A pitch of 0 stands for silence. The gap goes before each day but the first, so 30 ticks
    // have 29 gaps.
    if (day > 1) score.push_back({0, 3});
    score.push_back({4500, 20});
  }
  for (int day = 1; day <= Days; ++day) {
    if (day > 1) clock_.Advance(3ms);
    Tone(console_, 4500, 20);
  }
  ExpectScore(Recording(), score);
}

TEST_F(WavSpeakerTest, KeyClicksAreTenMillisecondsApartAsTyped) {
  for (int key = 0; key < 3; ++key) {
    if (key > 0) clock_.Advance(250ms);
    Tone(console_, 1000, 10);
  }
  constexpr std::array<Note, 5> Score{{{1000, 10}, {0, 250}, {1000, 10}, {0, 250}, {1000, 10}}};
  ExpectScore(Recording(), Score);
}

TEST_F(WavSpeakerTest, PauseBeforeTheFirstToneIsNotRecorded) {
  // Only silence between tones reaches the file; the five seconds before the first one leave no
  // entry in the score.
  clock_.Advance(5s);
  Tone(console_, 1000, 10);
  constexpr std::array<Note, 1> Score{{{1000, 10}}};
  ExpectScore(Recording(), Score);
}

TEST_F(WavSpeakerTest, NothingIsWrittenWithSoundOff) {
  // The bench was built with a reference to soundOn_, and this test relies on a change made after
  // construction reaching the console.
  soundOn_ = false;
  RisingSweep(console_);
  Tone(console_, 4500, 20);
  FallingSweep(console_);
  EXPECT_TRUE(Recording().empty());
}

}  // namespace
}  // namespace temporia::testing
