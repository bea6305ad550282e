// The speaker learns how long a tone lasted only when it is stopped. The timeline turns the
// moments of StartTone and StopTone into lengths in samples: how long each tone sounded and how
// long the speaker was quiet before it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace temporia {

// A monotonic clock: the time since some fixed moment. Tests hand in a virtual one.
using MonotonicNow = std::function<std::chrono::nanoseconds()>;

std::chrono::nanoseconds SteadyNow();

inline constexpr std::int64_t SampleRate = 48000;

class ToneTimeline {
 public:
  explicit ToneTimeline(MonotonicNow now) : now_(std::move(now)) {}

  // A tone of hz begins now. Gives the samples of silence since the previous tone stopped, 0 for
  // the first tone.
  std::size_t Start(unsigned hz);
  // The tone begun by Start ends now. Gives the samples it sounded; 0 when none was sounding.
  std::size_t Stop();
  unsigned Hz() const { return hz_; }

 private:
  std::int64_t SampleNow();

  MonotonicNow now_;
  std::chrono::nanoseconds origin_{};
  bool started_ = false, sounding_ = false;
  std::int64_t startSample_ = 0, stopSample_ = 0;
  unsigned hz_ = 0;
};

}  // namespace temporia
