// Reads back a recording of the WAV speaker and measures it: where it sounds, where it is silent,
// and at what pitch. The pitch comes from the zero crossings of the square wave, fitted with a
// straight line, because a square wave's harmonics mislead a spectral estimate of a few periods.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace temporia::testing {

// The samples of a 48 kHz 16-bit mono PCM WAV file. A header that is not that, or whose sizes do
// not match the file's length, fails the test that reads it.
std::vector<std::int16_t> ReadWav(const std::filesystem::path& path);

// One tone of the score, or a silence when hz is 0.
struct Note {
  unsigned hz;
  int milliseconds;
};

// Checks a recording against the score, note by note: each silence exactly as long, each tone
// exactly as long and within 0.5% of its pitch, and nothing after the last note.
void ExpectScore(std::span<const std::int16_t> samples, std::span<const Note> score);

// The frequency of the square wave in samples, from the zero crossings between them.
double MeasureHz(std::span<const std::int16_t> samples);

// The distances between consecutive zero crossings, in samples.
std::vector<double> HalfPeriods(std::span<const std::int16_t> samples);

}  // namespace temporia::testing
