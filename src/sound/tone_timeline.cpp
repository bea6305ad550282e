#include "sound/tone_timeline.h"

#include <algorithm>

namespace temporia {

std::chrono::nanoseconds SteadyNow() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

std::int64_t ToneTimeline::SampleNow() {
  // Every moment is rounded to the sample grid from one origin, so the lengths of a long run of
  // tones add up to its true length instead of gathering each tone's rounding. Whole seconds and
  // their remainder apart, because nanoseconds times the rate leave 64 bits after two days.
  constexpr std::int64_t PerSecond = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
  const std::int64_t elapsed = (now_() - origin_).count();
  return elapsed / PerSecond * SampleRate +
         (elapsed % PerSecond * SampleRate + PerSecond / 2) / PerSecond;
}

std::size_t ToneTimeline::Start(unsigned hz) {
  if (!started_) {
    origin_ = now_();
    started_ = true;
  }
  startSample_ = SampleNow();
  hz_ = hz;
  sounding_ = true;
  return static_cast<std::size_t>(std::max<std::int64_t>(startSample_ - stopSample_, 0));
}

std::size_t ToneTimeline::Stop() {
  if (!sounding_) return 0;
  sounding_ = false;
  stopSample_ = SampleNow();
  return static_cast<std::size_t>(stopSample_ - startSample_);
}

}  // namespace temporia
