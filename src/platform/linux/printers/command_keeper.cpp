#include "platform/linux/printers/command_keeper.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

namespace temporia {

namespace {

// Where the keeper holds what it was given: the command's input where the shell takes it, the
// lifeline and the report pipe after the standard three, nothing else.
constexpr int KeptInput = STDIN_FILENO;
constexpr int KeptLifeline = 3;
constexpr int KeptReport = 4;
constexpr int FirstUnkept = 5;
// Above any descriptor the keeper keeps, so that moving one there overwrites none of the others.
constexpr int OutOfTheWay = 10;

// The signals that would end or stop the keeper before it has ended the command. It is in a
// session of its own, so they come from no terminal; from anyone else they change nothing.
constexpr std::array IgnoredSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGTSTP,
                                       SIGTTIN, SIGTTOU, SIGUSR1, SIGUSR2, SIGALRM};

// The program's descriptors are its own: the note file with its lock, the terminal, the other
// ends of these pipes. The keeper, a copy of the program made without a new program image, keeps
// only the three it was given.
void KeepOnly(int input, int lifeline, int report) {
  const int from[] = {::fcntl(input, F_DUPFD, OutOfTheWay), ::fcntl(lifeline, F_DUPFD, OutOfTheWay),
                      ::fcntl(report, F_DUPFD, OutOfTheWay)};
  ::dup2(from[0], KeptInput);
  ::dup2(from[1], KeptLifeline);
  ::dup2(from[2], KeptReport);
  const int nowhere = ::open("/dev/null", O_RDWR);
  ::dup2(nowhere, STDOUT_FILENO);
  ::dup2(nowhere, STDERR_FILENO);
  if (::close_range(FirstUnkept, ~0U, 0) != 0)
    for (int fd = FirstUnkept; fd < 1 << 16; ++fd) ::close(fd);
  // The shell gets its input and output, and neither of the keeper's pipes.
  ::fcntl(KeptLifeline, F_SETFD, FD_CLOEXEC);
  ::fcntl(KeptReport, F_SETFD, FD_CLOEXEC);
}

void TakeSignals(const sigset_t& childEnded) {
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  for (const int signal : IgnoredSignals) ::signal(signal, SIG_IGN);
  ::sigprocmask(SIG_SETMASK, &childEnded, nullptr);
}

// The shell's process, in a session of its own with every signal at its default, as a command
// typed at a prompt would have them.
int StartShell(char* command, pid_t& shell) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  char shellPath[] = "/bin/sh", option[] = "-c";
  char* arguments[] = {shellPath, option, command, nullptr};
  const int error = posix_spawn(&shell, shellPath, nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  return error;
}

// The parent process of pid, from the line /proc gives of it: "pid (name) state ppid ...", where
// the name may hold anything, brackets too; 0 for one that is gone.
pid_t ParentOf(pid_t pid) {
  char path[32] = "/proc/";
  char* const end = std::to_chars(path + 6, path + 20, pid).ptr;
  std::memcpy(end, "/stat", sizeof "/stat");
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char line[512];
  const ssize_t length = ::read(fd, line, sizeof line);
  ::close(fd);
  if (length <= 0) return 0;
  const std::string_view text(line, static_cast<std::size_t>(length));
  const std::size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string_view::npos || nameEnd + 4 >= text.size()) return 0;
  pid_t parent = 0;
  std::from_chars(text.data() + nameEnd + 4, text.data() + text.size(), parent);
  return parent;
}

// Kills every process whose parent is the keeper: the shell, what is still its child, and what
// was left to the keeper by a parent that ended. How many there were.
int KillChildren() {
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) return 0;
  const pid_t keeper = ::getpid();
  int killed = 0;
  while (const dirent* entry = ::readdir(processes)) {
    pid_t process = 0;
    const char* const name = entry->d_name;
    const auto [end, error] = std::from_chars(name, name + std::strlen(name), process);
    if (error != std::errc{} || *end != '\0' || process <= 0 || ParentOf(process) != keeper)
      continue;
    if (::kill(process, SIGKILL) == 0) ++killed;
  }
  ::closedir(processes);
  return killed;
}

// Read, the signal does not wake the keeper again; which child ended, waitpid says.
void TakeSignal(int events) {
  signalfd_siginfo signal;
  if (::read(events, &signal, sizeof signal) < 0) return;
}

void Reaped(pid_t pid, int status, pid_t shell, int& shellStatus, bool& shellEnded) {
  if (pid != shell) return;
  shellStatus = status;
  shellEnded = true;
}

// Each process killed leaves its own children to the keeper, which kills them in turn, until it
// has no child left. Where /proc cannot show them, what has ended is taken, and no more.
void EndEverything(pid_t shell, int& shellStatus, bool& shellEnded) {
  // Not yet reaped, the shell's number is still that of its process group, and no other's.
  if (!shellEnded) ::kill(-shell, SIGKILL);
  for (;;) {
    const int killed = KillChildren();
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, killed > 0 ? 0 : WNOHANG);
    if (pid < 0 && errno == EINTR) continue;
    if (pid <= 0) return;
    Reaped(pid, status, shell, shellStatus, shellEnded);
  }
}

[[noreturn]] void EndAsTheShellEnded(int status) {
  if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
  const int signal = WTERMSIG(status);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::kill(::getpid(), signal);
  ::_exit(128 + signal);
}

// A copy of the program, which therefore touches nothing of the program's state and ends
// without running any of its clean-up.
[[noreturn]] void Keep(char* command, int input, int lifeline, int report) {
  ::setsid();
  sigset_t childEnded;
  sigemptyset(&childEnded);
  sigaddset(&childEnded, SIGCHLD);
  TakeSignals(childEnded);
  KeepOnly(input, lifeline, report);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  pid_t shell = -1;
  if (const int error = StartShell(command, shell); error != 0) {
    while (::write(KeptReport, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  }
  ::close(KeptReport);
  // The program's writes fail at once when the shell ends, not when the pipe is full.
  ::close(KeptInput);
  const int childEvents = ::signalfd(-1, &childEnded, SFD_CLOEXEC);
  int shellStatus = 0;
  bool shellEnded = false;
  for (bool letGo = false; !shellEnded && !letGo;) {
    pollfd events[] = {{KeptLifeline, POLLIN, 0}, {childEvents, POLLIN, 0}};
    const int ready = ::poll(events, childEvents >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    letGo = ready < 0 || events[0].revents != 0;  // a keeper that cannot wait ends the command
    if (events[1].revents != 0) TakeSignal(childEvents);
    int status = 0;
    for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;)
      Reaped(pid, status, shell, shellStatus, shellEnded);
  }
  EndEverything(shell, shellStatus, shellEnded);
  EndAsTheShellEnded(shellStatus);
}

void CloseBoth(const int (&ends)[2]) {
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace

int StartKeptCommand(const std::string& command, KeptCommand& started) {
  int input[2], lifeline[2], report[2];
  if (::pipe2(input, O_CLOEXEC) != 0) return errno;
  if (::pipe2(lifeline, O_CLOEXEC) != 0) {
    const int error = errno;
    CloseBoth(input);
    return error;
  }
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    CloseBoth(input);
    CloseBoth(lifeline);
    return error;
  }
  std::string line = command;  // the keeper's copy of the program has its own
  // No handler of the program's may run in the keeper before it has taken the signals over.
  sigset_t all, previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t keeper = ::fork();
  if (keeper == 0) Keep(line.data(), input[0], lifeline[0], report[1]);
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(input[0]);
  ::close(lifeline[0]);
  ::close(report[1]);
  int error = keeper < 0 ? forkError : 0;
  // The keeper says why the shell could not be started, or closes its end once it has been.
  while (keeper > 0 && ::read(report[0], &error, sizeof error) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (error != 0) {
    ::close(input[1]);
    ::close(lifeline[1]);
    int status = 0;
    while (keeper > 0 && ::waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
    }
    return error;
  }
  started = {keeper, input[1], lifeline[1]};
  return 0;
}

}  // namespace temporia
