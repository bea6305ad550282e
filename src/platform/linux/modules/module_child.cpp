/*
 * Runs a function in a forked child and brings its list of strings back over a pipe. The child
 * resets signals and standard streams, packs the answer into one byte string, writes it and exits.
 * The parent reads until the pipe closes or the time is up, kills a child that is late, reaps it,
 * and then unpacks the bytes. An answer counts when the exit status, the packing and the number of
 * fields are all right.
 */
#include "platform/linux/modules/module_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>

#include "platform/dos_errors.h"

namespace temporia {

namespace {

constexpr int ChildFailed = 1;

// Each field as its length in decimal, a newline and its bytes.
std::string Packed(const ChildAnswer& answer) {
  std::string packed;
  // The fields "ok" and "" become "2\nok0\n"; as lengths mark the boundaries, a field may itself
  // hold newlines or digits.
  for (const std::string& field : answer) packed += std::to_string(field.size()) + '\n' + field;
  return packed;
}

// Reverses Packed, giving nullopt for a missing newline, a non-digit in a length or a field cut
// short. No bytes at all make an empty answer, which the field count in AnswerFromChild has to
// judge.
std::optional<ChildAnswer> Unpacked(const std::string& packed) {
  ChildAnswer answer;
  std::size_t at = 0;
  while (at < packed.size()) {
    const std::size_t newline = packed.find('\n', at);
    if (newline == std::string::npos) return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = at; i < newline; ++i) {
      if (packed[i] < '0' || packed[i] > '9') return std::nullopt;
      length = length * 10 + static_cast<std::size_t>(packed[i] - '0');
    }
    // The newline lies inside the string, so the subtraction cannot wrap: for "3\nabc" it is 5 - 1
    // - 1 = 3.
    if (length > packed.size() - newline - 1) return std::nullopt;
    answer.push_back(packed.substr(newline + 1, length));
    at = newline + 1 + length;
  }
  return answer;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

void LeaveTheCalendarsSignalsAndTerminal() {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  // Default actions come before the mask is lifted, so a signal held back until then meets no
  // inherited handler. SIGKILL and SIGSTOP refuse the call, harmlessly.
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &plain, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
}

[[noreturn]] void RunChild(const std::function<ChildAnswer()>& work, int answerFd) {
  LeaveTheCalendarsSignalsAndTerminal();
  int status = ChildFailed;
  try {
    if (WriteAll(answerFd, Packed(work()))) status = 0;
  } catch (const std::exception&) {
  }
  ::_exit(status);
}

// Everything the child writes until it closes its end, or until the deadline.
bool ReadUntilEnd(int fd, int limitMs, std::string& bytes) {
  using Clock = std::chrono::steady_clock;
  // Fixed once, so that neither interrupted calls nor an answer arriving in small pieces stretches
  // the limit.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  char block[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    // Zero is the end of the pipe, reached when no process holds its writing end any more.
    if (got <= 0) return got == 0;
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace

Result<ChildAnswer> AnswerFromChild(const std::function<ChildAnswer()>& work, std::size_t fields,
                                    int limitMs) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return Failure{TooManyOpenFiles,
                   std::string("no pipe to a helper process: ") + std::strerror(errno)};
  const pid_t pid = ::fork();
  if (pid == 0) RunChild(work, ends[1]);
  ::close(ends[1]);
  if (pid < 0) {
    // Built before the close below, which could change errno.
    Failure failure{DeviceWriteFault, std::string("no helper process: ") + std::strerror(errno)};
    ::close(ends[0]);
    return failure;
  }
  // Read before waitpid: a child whose answer overfills the pipe blocks in write until someone
  // reads.
  std::string bytes;
  const bool answered = ReadUntilEnd(ends[0], limitMs, bytes);
  ::close(ends[0]);
  if (!answered) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!answered)
    return Failure{DeviceWriteFault, "no answer within " + std::to_string(limitMs / 1000) + " s"};
  std::optional<ChildAnswer> answer = Unpacked(bytes);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !answer || answer->size() != fields)
    return Failure{DeviceWriteFault, WIFSIGNALED(status) ? "the helper process ended by signal " +
                                                               std::to_string(WTERMSIG(status))
                                                         : "the helper process failed"};
  return std::move(*answer);
}

}  // namespace temporia
