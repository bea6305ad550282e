// The PC speaker: one square-wave tone at a time. How long it sounds is the caller's wait.
#pragma once

namespace temporia {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void StartTone(unsigned hz) = 0;
  virtual void StopTone() = 0;
};

}  // namespace temporia
