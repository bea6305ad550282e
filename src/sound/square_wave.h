// The PC speaker's sound: a square wave, drawn as samples. The oscillator keeps its phase from one
// call to the next, so the steps of a sweep join without a click; after a pause it starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace temporia {

class SquareWave {
 public:
  // Appends count samples of a square wave of hz at SampleRate; 0 Hz is silence.
  void Render(unsigned hz, std::size_t count, std::vector<std::int16_t>& out);
  // The speaker fell quiet: the next tone begins with the rising edge of a fresh period.
  void Rest() { resting_ = true; }

 private:
  double phase_ = 0.0;  // fraction of the current period, 0 to 1
  bool resting_ = true;
};

}  // namespace temporia
