// The PC keyboard as DOS reports it: one character per read, 0 announcing an extended key whose
// scan code is the next character.
#pragma once

#include <cstdint>

namespace temporia {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when a key is waiting. When none is, an implementation may wait a short, bounded time for
  // one, so that a program polling in a loop does not spin.
  virtual bool KeyPressed() = 0;
  // The next character, waiting for a key when none is there.
  virtual std::uint8_t ReadKey() = 0;
};

}  // namespace temporia
