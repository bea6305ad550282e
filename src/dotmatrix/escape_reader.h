// Reads the escape sequences of the IBM Graphics Printer / Epson ESC/P languages out of the byte
// stream: ESC, a command byte, the parameter bytes that command takes, and any data that follows
// them (bit-image columns, user-defined characters, tab lists). A printer consumes all of these
// whether or not it acts on them; consuming them here keeps their bytes from printing as text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace temporia::dotmatrix {

struct EscapeCommand {
  std::uint8_t command = 0;
  std::array<std::uint8_t, 3> parameters{};
  std::size_t parameterCount = 0;
};

class EscapeReader {
 public:
  // True from an ESC until its sequence, data included, has been read.
  bool Busy() const { return state_ != State::Idle; }

  // Takes the next byte of a sequence (an ESC when idle). Gives the command once its last
  // parameter is in; data after it is then passed over.
  std::optional<EscapeCommand> Take(std::uint8_t byte);

 private:
  enum class State : std::uint8_t { Idle, Command, Parameters, Data, NulList };

  std::optional<EscapeCommand> Complete();

  State state_ = State::Idle;
  EscapeCommand command_;
  std::size_t parametersWanted_ = 0;
  long dataLeft_ = 0;
};

}  // namespace temporia::dotmatrix
