// The signals a terminal program must answer, turned into something a wait can see: SIGTERM and
// SIGHUP ask the program to end, SIGWINCH says the terminal changed size, and each of them writes
// a byte into a pipe that the waits poll beside the keyboard. Ctrl-C, Ctrl-\ and Ctrl-Z arrive as
// keys in raw mode; sent from elsewhere they are ignored, so that they can neither end the program
// with the terminal left raw nor stop it behind the user's back. Only one exists at a time.
#pragma once

#include <array>
#include <csignal>
#include <memory>

#include "platform/result.h"

namespace temporia {

class SignalPipe {
 public:
  // The pipe, with the handlers installed; TooManyOpenFiles, saying so, when there is no pipe to
  // be had.
  static Result<std::unique_ptr<SignalPipe>> Install();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Gives the signals back to what they were before; later calls do nothing.
  void Restore();

  // The end of the pipe to poll for reading.
  int WakeUpFd() const { return fds_[0]; }
  // Empties the pipe after a wake-up.
  void Drain() const;
  // True once for each change of the terminal's size.
  bool TakeResize();
  // The signal that asked the program to end, 0 while none did.
  int TerminationSignal() const;

 private:
  SignalPipe() = default;

  int fds_[2] = {-1, -1};
  std::array<struct sigaction, 6> savedActions_{};
  bool installed_ = false;
};

}  // namespace temporia
