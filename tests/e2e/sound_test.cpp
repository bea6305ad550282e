// The program's tones as they reach a recording: opening and closing the Notepad from the real
// program, with the sound on, into TEMPORIA_SPEAKER's WAV file.
#include <cmath>
#include <string>
#include <vector>

#include "e2e/calendar_session.h"
#include "sound/wav_analysis.h"

namespace temporia::e2e {
namespace {

using testing::MeasureHz;
using testing::ReadWav;

struct Segment {
  double hz;
  double milliseconds;
};

// The recording cut where its pitch changes or it falls silent: consecutive half periods that
// agree within a few per cent belong to one tone. The odd half period where one step of a sweep
// runs into the next belongs to neither and is left out.
std::vector<Segment> Segments(const std::vector<std::int16_t>& samples) {
  std::vector<double> crossings;  // between samples, by straight-line interpolation
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const double before = samples[i - 1], after = samples[i];
    if ((before < 0) != (after < 0))
      crossings.push_back(static_cast<double>(i - 1) + before / (before - after));
  }
  const auto halfPeriod = [&](std::size_t k) { return crossings[k] - crossings[k - 1]; };
  std::vector<Segment> segments;
  std::size_t first = 0;
  for (std::size_t i = 1; i < crossings.size(); ++i) {
    const bool last = i + 1 == crossings.size();
    if (!last && std::abs(halfPeriod(i + 1) / halfPeriod(first + 1) - 1) < 0.04) continue;
    if (i - first >= 4) {
      const auto begin = static_cast<std::size_t>(std::ceil(crossings[first]));
      const auto end = static_cast<std::size_t>(crossings[i]) + 1;
      const Segment tone{MeasureHz(std::span(samples).subspan(begin, end - begin)),
                         (crossings[i] - crossings[first]) / 48.0};
      // A tone cut in two where a stray half period sits among its own is one tone.
      if (!segments.empty() && std::abs(segments.back().hz / tone.hz - 1) < 0.02) {
        Segment& before = segments.back();
        const double total = before.milliseconds + tone.milliseconds;
        before = {(before.hz * before.milliseconds + tone.hz * tone.milliseconds) / total, total};
      } else {
        segments.push_back(tone);
      }
    }
    first = i;
  }
  return segments;
}

TEST(Sound, OpeningAndClosingTheNotepadSweepsUpAndDownAndTheKeyClicks) {
  TerminalSession session({.fakeTime = FakeNow});
  session.SetEnvironment("TEMPORIA_SPEAKER", "wav:" + (session.Directory() / "tones.wav").string());
  session.WriteFile("CONFIG.TPR", Shipped("CONFIG.TPR"));  // the sound on
  session.WriteFile("IBMGRAPH.DRV", Shipped("IBMGRAPH.DRV"));
  session.Start();
  ASSERT_TRUE(
      session.WaitUntil([&] { return RowContains(session, 24, "Using:"); }, "the calendar"));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::F2);
  ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
  ASSERT_TRUE(WaitForTheClockToTick(session));
  session.SendKeys(keys::Esc);
  ASSERT_EQ(session.WaitForExit(), 0);

  std::vector<Segment> heard;
  int ticks = 0;
  for (const Segment& segment : Segments(ReadWav(session.Directory() / "tones.wav"))) {
    if (std::abs(segment.hz - 4500) < 45)
      ++ticks;  // the days of the month drawn, before and after
    else
      heard.push_back(segment);
  }
  EXPECT_GT(ticks, 0);
  const std::vector<double> expected = {1100, 1210, 1331, 1464, 1610, 1771, 1948, 2142,  // rising
                                        1000,                                            // ESC
                                        1800, 1620, 1458, 1313, 1182, 1064, 958};        // falling
  std::string heardText;
  for (const Segment& segment : heard)
    heardText +=
        std::to_string(segment.hz) + " Hz " + std::to_string(segment.milliseconds) + " ms\n";
  ASSERT_EQ(heard.size(), expected.size()) << heardText;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(heard[i].hz, expected[i], 0.005 * expected[i]) << "tone " << i;
    // Real waits only ever run long, the more so on a busy machine; the exact lengths are the unit
    // tests' business, on the virtual clock.
    const double length = expected[i] == 1000 ? 10 : 5;
    EXPECT_GT(heard[i].milliseconds, 0.7 * length) << "tone " << i << " at " << expected[i];
  }
}

}  // namespace
}  // namespace temporia::e2e
