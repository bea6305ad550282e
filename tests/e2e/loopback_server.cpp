/*
 * Runs shell commands and real servers for tests, and keeps what they print. A server is started
 * by picking a port that is free at that moment, forking the program with it, and connecting until
 * it answers or ends; a failed attempt is stopped and the next one gets a new port. The process id
 * and its pidfd belong together: both are set on a start, and stopping reaps the one and closes
 * the other.
 */
#include "e2e/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace temporia::e2e {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Holds for each attempt, so a start that fails on all three ports can take a minute.
constexpr auto StartTimeout = 20s;
constexpr int PortAttempts = 3;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Makes one shell word of any text: a quote inside closes the string, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// The command goes to the shell unquoted, so it may hold arguments and quotes of its own. While it
// runs, its two output files lie in the directory and are visible to it.
CommandResult RunCommand(const std::string& command, const fs::path& directory) {
  const fs::path output = directory / ".command-output", errors = directory / ".command-errors";
  const std::string line = "cd " + Quoted(directory) + " && LC_ALL=C.UTF-8 " + command + " >" +
                           Quoted(output) + " 2>" + Quoted(errors);
  const int status = std::system(line.c_str());
  // An exit with 3 gives 3, a death by signal 9 gives 137. Both files are read here, before they
  // are removed.
  CommandResult result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                       FileText(output), FileText(errors)};
  fs::remove(output);
  fs::remove(errors);
  return result;
}

std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int ListeningSocket() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 leaves the choice to the kernel; PortOf tells which one it was.
  const sockaddr_in address = Loopback(0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0)
    throw std::runtime_error("no free port on 127.0.0.1");
  return fd;
}

int PortOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// The port is free only until somebody else binds it, since the socket is closed before the number
// is used.
int UnusedPort() {
  const int fd = ListeningSocket();
  const int port = PortOf(fd);
  ::close(fd);
  return port;
}

bool LoopbackServer::Start(const std::function<ServerCommand(int port)>& commandFor,
                           const fs::path& log) {
  for (int attempt = 0; attempt < PortAttempts; ++attempt) {
    port_ = UnusedPort();
    const ServerCommand command = commandFor(port_);
    // Made before the fork: the test may have threads, and the child must not allocate.
    std::vector<char*> arguments;
    // The pointers lead into command, which must stay alive and unchanged until the child has
    // called execv.
    for (const std::string& argument : command.arguments)
      arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Ends with the test, however the test ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // Appending keeps the output of earlier attempts. The descriptor itself closes on exec,
      // while its copies made by dup2 stay open for the server.
      const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      ::dup2(output, STDOUT_FILENO);
      ::dup2(output, STDERR_FILENO);
      ::execv(command.program.c_str(), arguments.data());
      ::_exit(127);
    }
    // The pidfd becomes readable when the child ends, which lets Answers wait for that with poll.
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (Answers()) return true;
    Stop();
  }
  return false;
}

// Connects until the server takes the connection; between tries the wait ends early when the
// server ends, for instance because another program took its port meanwhile.
bool LoopbackServer::Answers() const {
  const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each try takes a new socket, as one whose connect failed cannot be relied on for another.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port_);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (connected) return true;
    pollfd ended{pidFd_, POLLIN, 0};
    // Zero means that 20 ms passed with the server still running, so it is tried again.
    if (::poll(&ended, 1, 20) != 0) return false;
  }
  return false;
}

// Does nothing without a server, so it may be called again, as the destructor does. It waits with
// no time limit until the server has ended.
void LoopbackServer::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  ::close(pidFd_);
  pid_ = -1;
}

}  // namespace temporia::e2e
