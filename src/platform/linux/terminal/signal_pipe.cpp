/*
 * The handler sets a flag and then writes a byte to a non-blocking pipe, so a poll on the read end
 * wakes to find the flag already set. Install opens the pipe and clears the flags before it swaps
 * the signal actions. Restore, which the destructor also runs, puts the saved actions back before
 * the descriptors close.
 */
#include "platform/linux/terminal/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/dos_errors.h"

namespace temporia {

namespace {

// What the handlers tell the waits.
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t resizeRequested = 0;
volatile std::sig_atomic_t wakeUpFd = -1;

void OnSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGWINCH)
    resizeRequested = 1;
  else
    terminationSignal = signal;
  // When the pipe is full this write fails without blocking, and the bytes already there still
  // wake the poll.
  const char byte = 0;
  [[maybe_unused]] const auto written = write(wakeUpFd, &byte, 1);
  errno = savedErrno;
}

struct SignalDisposition {
  int signal;
  bool handled;  // otherwise ignored
};

constexpr SignalDisposition SignalDispositions[] = {
    {SIGTERM, true}, {SIGHUP, true},   {SIGWINCH, true},
    {SIGINT, false}, {SIGQUIT, false}, {SIGTSTP, false},
};

}  // namespace

Result<std::unique_ptr<SignalPipe>> SignalPipe::Install() {
  std::unique_ptr<SignalPipe> pipe(new SignalPipe);
  // The system has no other reason for refusing a pipe than its limit on open files.
  if (pipe2(pipe->fds_, O_CLOEXEC | O_NONBLOCK) != 0)
    return Failure{TooManyOpenFiles, std::string("pipe: ") + std::strerror(errno)};
  terminationSignal = 0;
  resizeRequested = 0;
  wakeUpFd = pipe->fds_[1];
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(SignalDispositions); ++i) {
    action.sa_handler = SignalDispositions[i].handled ? OnSignal : SIG_IGN;
    sigaction(SignalDispositions[i].signal, &action, &pipe->savedActions_[i]);
  }
  // Stays false when pipe2 fails, so the destructor then leaves the signal actions alone.
  pipe->installed_ = true;
  return pipe;
}

SignalPipe::~SignalPipe() {
  Restore();
  for (int& fd : fds_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void SignalPipe::Restore() {
  if (!installed_) return;
  installed_ = false;
  for (std::size_t i = 0; i < std::size(SignalDispositions); ++i)
    sigaction(SignalDispositions[i].signal, &savedActions_[i], nullptr);
  wakeUpFd = -1;
}

void SignalPipe::Drain() const {
  char drained[64];
  // An empty pipe makes read return -1, which ends the loop: 70 waiting bytes take reads of 64 and
  // 6, then the failing one.
  while (read(fds_[0], drained, sizeof drained) > 0) {
  }
}

bool SignalPipe::TakeResize() {
  if (resizeRequested == 0) return false;
  // Cleared before the caller measures the terminal, so a later resize sets it again.
  resizeRequested = 0;
  return true;
}

int SignalPipe::TerminationSignal() const {
  return terminationSignal;
}

}  // namespace temporia
