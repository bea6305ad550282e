#include "sound/square_wave.h"

#include <cmath>

#include "sound/tone_timeline.h"

namespace temporia {

namespace {

// A quarter of full scale: a square wave carries far more power than a sine of the same height,
// and a beep should not startle.
constexpr double Amplitude = 8192.0;

// Rounds off an edge of the wave over the sample on either side of it (a polynomial band-limited
// step). A bare square wave at 48 kHz folds its upper harmonics back into the audible band,
// which turns a clean 4500 Hz tick into a rough buzz; the rounded edges keep the PC's clear tone
// and also place each zero crossing between the samples where it really falls.
double EdgeCorrection(double t, double step) {
  if (t < step) {
    t /= step;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - step) {
    t = (t - 1.0) / step;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Wrap(double phase) {
  return phase - std::floor(phase);
}

}  // namespace

void SquareWave::Render(unsigned hz, std::size_t count, std::vector<std::int16_t>& out) {
  if (hz == 0) {
    out.insert(out.end(), count, 0);
    resting_ = true;
    return;
  }
  const double step = static_cast<double>(hz) / static_cast<double>(SampleRate);
  if (resting_) {
    // The edge out of silence falls between the last silent sample and the first of the tone, so
    // that first sample already sounds.
    phase_ = step / 2;
    resting_ = false;
  }
  out.reserve(out.size() + count);
  for (std::size_t i = 0; i < count; ++i) {
    double value = phase_ < 0.5 ? 1.0 : -1.0;
    value += EdgeCorrection(phase_, step);
    value -= EdgeCorrection(Wrap(phase_ + 0.5), step);
    out.push_back(static_cast<std::int16_t>(std::lround(value * Amplitude)));
    phase_ = Wrap(phase_ + step);
  }
}

}  // namespace temporia
