/*
 * Decodes a recorded WAV file and holds it against a list of expected notes. ReadWav checks the
 * header field by field and returns the samples; ExpectScore walks them with a running position,
 * cuts out one stretch per note and has MeasureHz find its pitch. MeasureHz and HalfPeriods both
 * build on Crossings, which places zero crossings at fractions of a sample.
 */
#include "sound/wav_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <numeric>

#include "sound/tone_timeline.h"

namespace temporia::testing {

namespace {

constexpr std::size_t HeaderSize = 44;

// Reads count bytes as a little-endian number, last byte first, so 0x80 0xBB gives 0xBB80, or
// 48000. Count can be at most 4, and the caller must make sure the bytes exist, as no range is
// checked here.
std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

std::string Tag(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

std::size_t Samples(int milliseconds) {
  return static_cast<std::size_t>(SampleRate * milliseconds / 1000);
}

// Where the wave passes zero between two samples, by straight-line interpolation.
std::vector<double> Crossings(std::span<const std::int16_t> samples) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const double before = samples[i - 1], after = samples[i];
    // Zero counts as positive. The two signs differ here, so the divisor cannot be zero: a step
    // from -100 to 100 crosses at i - 1 + 0.5.
    if ((before < 0) != (after < 0))
      crossings.push_back(static_cast<double>(i - 1) + before / (before - after));
  }
  return crossings;
}

}  // namespace

std::vector<std::int16_t> ReadWav(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  EXPECT_GE(bytes.size(), HeaderSize) << path;
  // EXPECT_GE records the failure but carries on, so this return keeps the header reads below
  // inside the buffer. A file that cannot be opened ends here too.
  if (bytes.size() < HeaderSize) return {};
  EXPECT_EQ(Tag(bytes, 0), "RIFF");
  EXPECT_EQ(Little(bytes, 4, 4), bytes.size() - 8);
  EXPECT_EQ(Tag(bytes, 8), "WAVE");
  EXPECT_EQ(Tag(bytes, 12), "fmt ");
  EXPECT_EQ(Little(bytes, 16, 4), 16u);
  EXPECT_EQ(Little(bytes, 20, 2), 1u) << "PCM";
  EXPECT_EQ(Little(bytes, 22, 2), 1u) << "mono";
  EXPECT_EQ(Little(bytes, 24, 4), 48000u);
  EXPECT_EQ(Little(bytes, 28, 4), 96000u) << "bytes per second";
  EXPECT_EQ(Little(bytes, 32, 2), 2u) << "block size";
  EXPECT_EQ(Little(bytes, 34, 2), 16u) << "bits";
  EXPECT_EQ(Tag(bytes, 36), "data");
  EXPECT_EQ(Little(bytes, 40, 4), bytes.size() - HeaderSize);
  std::vector<std::int16_t> samples;
  // Testing at + 1 leaves out an odd last byte, which would be half a sample.
  for (std::size_t at = HeaderSize; at + 1 < bytes.size(); at += 2)
    samples.push_back(static_cast<std::int16_t>(Little(bytes, at, 2)));
  return samples;
}

std::vector<double> HalfPeriods(std::span<const std::int16_t> samples) {
  const std::vector<double> crossings = Crossings(samples);
  std::vector<double> spans;
  std::adjacent_difference(crossings.begin(), crossings.end(), std::back_inserter(spans));
  // adjacent_difference passes the first crossing through unchanged, and that is a position, not a
  // distance. Crossings at 10, 34 and 58 give 10, 24, 24, and then 24, 24.
  if (!spans.empty()) spans.erase(spans.begin());
  return spans;
}

double MeasureHz(std::span<const std::int16_t> samples) {
  // The slope of crossing position over crossing number is half a period; a least-squares line
  // through all of them sees through the rounding of each one to the sample grid.
  const std::vector<double> crossings = Crossings(samples);
  const auto n = static_cast<double>(crossings.size());
  // Returning 0 also fails the pitch check in ExpectScore for a tone.
  if (crossings.size() < 3) return 0.0;
  const double meanIndex = (n - 1) / 2;
  const double meanPosition = std::accumulate(crossings.begin(), crossings.end(), 0.0) / n;
  double covariance = 0.0, variance = 0.0;
  for (std::size_t i = 0; i < crossings.size(); ++i) {
    const double index = static_cast<double>(i) - meanIndex;
    covariance += index * (crossings[i] - meanPosition);
    variance += index * index;
  }
  // The slope is in samples per half period: 24 at 48000 samples per second gives 1000 Hz.
  return static_cast<double>(SampleRate) / (2 * covariance / variance);
}

void ExpectScore(std::span<const std::int16_t> samples, std::span<const Note> score) {
  std::size_t at = 0;
  for (const Note& note : score) {
    const std::size_t length = Samples(note.milliseconds);
    // ASSERT_LE leaves the function on failure, so subspan below stays within the recording.
    ASSERT_LE(at + length, samples.size())
        << "the recording ends before the note of " << note.hz << " Hz at sample " << at;
    const auto part = samples.subspan(at, length);
    if (note.hz == 0) {
      EXPECT_TRUE(std::all_of(part.begin(), part.end(), [](std::int16_t s) { return s == 0; }))
          << "sound in the silence at sample " << at;
    } else {
      EXPECT_NE(part.front(), 0) << "the tone of " << note.hz << " Hz starts late, at " << at;
      EXPECT_NE(part.back(), 0) << "the tone of " << note.hz << " Hz ends early, at " << at;
      EXPECT_NEAR(MeasureHz(part), note.hz, 0.005 * note.hz) << "the tone at sample " << at;
    }
    at += length;
  }
  EXPECT_EQ(samples.size(), at) << "samples after the last note";
}

}  // namespace temporia::testing
