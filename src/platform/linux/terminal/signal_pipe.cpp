#include "platform/linux/terminal/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <system_error>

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

SignalPipe::SignalPipe() {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  terminationSignal = 0;
  resizeRequested = 0;
  wakeUpFd = fds_[1];
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(SignalDispositions); ++i) {
    action.sa_handler = SignalDispositions[i].handled ? OnSignal : SIG_IGN;
    sigaction(SignalDispositions[i].signal, &action, &savedActions_[i]);
  }
  installed_ = true;
}

SignalPipe::~SignalPipe() {
  Restore();
  for (int& fd : fds_) {
    close(fd);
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
  while (read(fds_[0], drained, sizeof drained) > 0) {
  }
}

bool SignalPipe::TakeResize() {
  if (resizeRequested == 0) return false;
  resizeRequested = 0;
  return true;
}

int SignalPipe::TerminationSignal() const {
  return terminationSignal;
}

}  // namespace temporia
