/*
 * Runs a CalDAV server as a child process and drives the programs that work with it through the
 * shell. CalDavServer picks a port, forks, waits for a connection and has the phone script make
 * the calendar, so a constructed object is ready for use. Vdirsyncer needs such a running server,
 * because it writes the server's address into its configuration and runs discover at once.
 * Starting and discovering throw on failure, while Phone and Sync hand back a CommandResult for
 * the caller to check.
 */
#include "e2e/caldav_server.h"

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
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace temporia::e2e {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Applies to each attempt, so with three attempts the constructor can wait about a minute before
// it throws.
constexpr auto StartTimeout = 20s;
constexpr int PortAttempts = 3;

// A file that cannot be opened reads as empty, so a command that never ran still gives a
// CommandResult.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Inside single quotes the shell leaves everything alone but the quote itself, which is closed,
// escaped and reopened: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port nobody listens on now: the kernel's choice for a socket bound to port 0.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free port on 127.0.0.1");
  ::close(fd);
  // The socket is already closed, since the server has to bind the port itself. Another program
  // can take it in between, which is why the constructor tries more than once.
  return ntohs(address.sin_port);
}

}  // namespace

// The command reaches the shell as it is, so callers quote their own arguments. The two output
// files have fixed names: commands running at the same time need different directories.
CommandResult RunCommand(const std::string& command, const fs::path& directory) {
  const fs::path output = directory / ".command-output", errors = directory / ".command-errors";
  const std::string line = "cd " + Quoted(directory) + " && LC_ALL=C.UTF-8 " + command + " >" +
                           Quoted(output) + " 2>" + Quoted(errors);
  const int status = std::system(line.c_str());
  // A shell ended by SIGTERM, signal 15, gives 143.
  CommandResult result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                       ReadText(output), ReadText(errors)};
  fs::remove(output);
  fs::remove(errors);
  return result;
}

CalDavServer::CalDavServer(const fs::path& directory) : directory_(directory) {
  for (int attempt = 0; attempt < PortAttempts; ++attempt) {
    port_ = FreePort();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Ends with the test, however the test ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // Appending keeps the output of earlier attempts for the exception's text. The descriptor
      // itself closes at exec; its copies on standard output and error stay open.
      const int log = ::open((directory_ / "radicale.log").c_str(),
                             O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
      const std::string hosts = "127.0.0.1:" + std::to_string(port_);
      const std::string storage = directory_ / "storage";
      // No configuration but this one: the system's would ask for logins and rights files.
      ::execl(DEBIAN_PYTHON3, "python3", "-m", "radicale", "--config", "", "--server-hosts",
              hosts.c_str(), "--storage-filesystem-folder", storage.c_str(), "--auth-type", "none",
              "--logging-level", "warning", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Becomes readable when the child ends, which lets Answers wait for that with poll. The child
    // is not reaped before Stop, so its pid cannot pass to another process meanwhile.
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (Answers()) break;
    Stop();
  }
  // Stop has set pid_ to -1 if no attempt succeeded; the phone is then not run and the status of 1
  // leads to the same exception.
  const CommandResult made = pid_ > 0 ? Phone("make") : CommandResult{1, "", "no server"};
  if (made.status == 0) return;
  // A constructor that throws gets no destructor call, so the child has to be ended here.
  Stop();
  throw std::runtime_error("Radicale does not answer or has no calendar: " + made.errors +
                           ReadText(directory_ / "radicale.log"));
}

void CalDavServer::Stop() {
  // Makes a second call harmless, and keeps kill from ever getting -1, which would signal every
  // process it may reach.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  ::close(pidFd_);
  pid_ = -1;
}

// Connects until the server takes the connection; between tries the wait ends early when the
// server ends, for instance because another program took its port meanwhile.
bool CalDavServer::Answers() const {
  const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port_);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (connected) return true;
    pollfd ended{pidFd_, POLLIN, 0};
    // Zero means that 20 ms passed with the server still running, so the next try follows. An
    // ended server or a failed poll gives up.
    if (::poll(&ended, 1, 20) != 0) return false;
  }
  return false;
}

CalDavServer::~CalDavServer() {
  Stop();
}

// The script takes its URL second, so it goes in after the first word: "a b c" is run as a, URL, b
// c, and "make" as make, URL.
CommandResult CalDavServer::Phone(const std::string& arguments) const {
  const std::string command = std::string(DEBIAN_PYTHON3) + " " + CALDAV_PHONE;
  const std::size_t blank = arguments.find(' ');
  return RunCommand(command + " " + arguments.substr(0, blank) + " " + Url() +
                        (blank == std::string::npos ? "" : arguments.substr(blank)),
                    directory_);
}

std::map<std::string, std::string> CalDavServer::Events() const {
  const CommandResult listed = Phone("events");
  if (listed.status != 0) throw std::runtime_error("the phone cannot list: " + listed.errors);
  std::map<std::string, std::string> events;
  std::istringstream lines(listed.output);
  for (std::string line; std::getline(lines, line);) {
    // Only the first tab separates, so a summary may hold more of them. A line without one gives
    // an empty summary, and a repeated UID keeps its last line.
    const std::size_t tab = line.find('\t');
    events[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
  }
  return events;
}

Vdirsyncer::Vdirsyncer(const fs::path& directory, const CalDavServer& server)
    : directory_(directory) {
  fs::create_directories(Vdir());
  // The temporary stream closes at the end of this statement, so the file is complete before
  // discover reads it.
  std::ofstream(directory_ / "vdirsyncer.conf")
      << "[general]\nstatus_path = \"" << (directory_ / "vdirsyncer-status").string() << "\"\n\n"
      << "[pair notes]\na = \"notes_local\"\nb = \"notes_server\"\ncollections = null\n\n"
      << "[storage notes_local]\ntype = \"filesystem\"\npath = \"" << Vdir().string()
      << "\"\nfileext = \".ics\"\n\n"
      << "[storage notes_server]\ntype = \"caldav\"\nurl = \"" << server.CalendarUrl()
      << "\"\nusername = \"temporia\"\npassword = \"temporia\"\n";
  const CommandResult discovered =
      RunCommand(std::string(VDIRSYNCER) + " -c vdirsyncer.conf discover", directory_);
  if (discovered.status != 0) throw std::runtime_error("vdirsyncer discover: " + discovered.errors);
}

// Relies on the constructor's discover, which vdirsyncer requires before a first sync. The
// configuration is found by its bare name because RunCommand changes into the directory.
CommandResult Vdirsyncer::Sync() const {
  return RunCommand(std::string(VDIRSYNCER) + " -c vdirsyncer.conf sync", directory_);
}

}  // namespace temporia::e2e
