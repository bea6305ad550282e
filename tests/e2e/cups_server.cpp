#include "e2e/cups_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "e2e/caldav_server.h"

namespace temporia::e2e {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto StartTimeout = 20s;
constexpr int PortAttempts = 3;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int PortOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A socket listening on a port of the kernel's choice.
int ListeningSocket() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0)
    throw std::runtime_error("no free port on 127.0.0.1");
  return fd;
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads until the other side has sent all it will, or until stop has a byte.
bool ReadJob(int connection, int stop, std::string& job) {
  char block[65536];
  for (;;) {
    pollfd ready[2] = {{connection, POLLIN, 0}, {stop, POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0) continue;
    if (ready[1].revents != 0) return false;
    const ssize_t got = ::read(connection, block, sizeof block);
    if (got <= 0) return got == 0;
    job.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace

int UnusedPort() {
  const int fd = ListeningSocket();
  const int port = PortOf(fd);
  ::close(fd);
  return port;
}

CupsServer::CupsServer() {
  std::string pattern = (fs::temp_directory_path() / "temporia-cups-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  directory_ = pattern;
  // cupsd runs its backends as lp, which must reach its spool and files.
  ::chmod(directory_.c_str(), 0755);
  printer_ = ListeningSocket();
  if (::pipe2(stopPrinter_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  listener_ = std::thread([this] { Listen(); });
  WriteConfiguration(PortOf(printer_));
  try {
    StartDaemon();
  } catch (...) {
    StopPrinter();
    throw;
  }
}

CupsServer::~CupsServer() {
  StopDaemon();
  StopPrinter();
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

void CupsServer::WriteConfiguration(int printerPort) const {
  for (const char* folder : {"spool", "cache", "state", "log", "temp"})
    fs::create_directories(directory_ / folder);
  const std::string d = directory_.string();
  std::ofstream(directory_ / "cups-files.conf")
      << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nCacheDir " << d
      << "/cache\nStateDir " << d << "/state\nTempDir " << d << "/temp\nErrorLog " << d
      << "/log/error_log\nAccessLog " << d << "/log/access_log\nPageLog " << d
      << "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
  // Printing needs a password that nobody is given, on the queue that refuses.
  std::ofstream(directory_ / "cupsd.conf")
      << "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
         "PreserveJobFiles Yes\nDirtyCleanInterval 0\n"
         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
         "<Policy refuse>\n  <Limit Print-Job Create-Job Send-Document>\n    AuthType Basic\n"
         "    Require user @nosuchgroup\n  </Limit>\n  <Limit All>\n    Order deny,allow\n"
         "  </Limit>\n</Policy>\n";
  const std::string device = "DeviceURI socket://127.0.0.1:" + std::to_string(printerPort) + "\n";
  std::ofstream(directory_ / "printers.conf")
      << "<DefaultPrinter Desk>\n"
      << device << "State Idle\nAccepting Yes\nOption media iso_a4_210x297mm\n</DefaultPrinter>\n"
      << "<Printer Stopped>\n"
      << device << "State Stopped\nStateMessage Paper jam\nAccepting Yes\n</Printer>\n"
      << "<Printer Closed>\n"
      << device << "State Idle\nAccepting No\n</Printer>\n"
      << "<Printer Refusing>\n"
      << device << "State Idle\nAccepting Yes\nOpPolicy refuse\n</Printer>\n";
}

void CupsServer::StartDaemon() {
  for (int attempt = 0; attempt < PortAttempts; ++attempt) {
    port_ = UnusedPort();
    const std::string conf = ReadText(directory_ / "cupsd.conf");
    std::ofstream(directory_ / "listen.conf") << "Listen 127.0.0.1:" << port_ << "\n" << conf;
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Ends with the test, however the test ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int log = ::open((directory_ / "log" / "cupsd.out").c_str(),
                             O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
      const std::string conf = directory_ / "listen.conf", files = directory_ / "cups-files.conf";
      ::execl(CUPSD, "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (Answers()) return;
    StopDaemon();
  }
  throw std::runtime_error("cupsd does not answer: " + ReadText(directory_ / "log/cupsd.out") +
                           ReadText(directory_ / "log/error_log"));
}

// Connects until the server takes the connection; between tries the wait ends early when the
// server ends, for instance because another program took its port meanwhile.
bool CupsServer::Answers() const {
  const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port_);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (connected) return true;
    pollfd ended{pidFd_, POLLIN, 0};
    if (::poll(&ended, 1, 20) != 0) return false;
  }
  return false;
}

// The printer: each connection is one job, kept whole once the backend has sent it all.
void CupsServer::Listen() {
  for (;;) {
    pollfd ready[2] = {{printer_, POLLIN, 0}, {stopPrinter_[0], POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0) continue;
    if (ready[1].revents != 0) return;
    const int connection = ::accept4(printer_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::string job;
    const bool whole = ReadJob(connection, stopPrinter_[0], job);
    ::close(connection);
    if (!whole) return;
    {
      const std::lock_guard<std::mutex> lock(jobsLock_);
      jobs_.push_back(std::move(job));
    }
    jobArrived_.notify_all();
  }
}

std::vector<std::string> CupsServer::WaitForJobs(std::size_t count,
                                                 std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(jobsLock_);
  jobArrived_.wait_for(lock, timeout, [&] { return jobs_.size() >= count; });
  return jobs_;
}

std::string CupsServer::CompletedJobs(const std::string& queue) const {
  return RunCommand(std::string(LPSTAT) + " -h " + Address() + " -W completed -o " + queue,
                    directory_)
      .output;
}

bool CupsServer::SpoolHolds(const std::string& text) const {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory_ / "spool"))
    if (entry.path().filename().string().starts_with("c") &&
        ReadText(entry.path()).find(text) != std::string::npos)
      return true;
  return false;
}

void CupsServer::StopDaemon() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  ::close(pidFd_);
  pid_ = -1;
}

void CupsServer::StopPrinter() {
  if (listener_.joinable()) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPrinter_[1], &stop, 1);
    listener_.join();
    ::close(printer_);
    ::close(stopPrinter_[0]);
    ::close(stopPrinter_[1]);
  }
}

}  // namespace temporia::e2e
