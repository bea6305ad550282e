/*
 * Runs a private cupsd in a temporary directory and plays the network printer behind its queues.
 * The constructor opens the printer socket first, because its port goes into the queue
 * definitions, then starts the listening thread, writes the configuration and launches the daemon.
 * Jobs travel from cupsd over loopback to that thread, which appends them to a list shared with
 * waiting tests under a mutex. Teardown goes daemon, printer thread, directory.
 */
#include "e2e/cups_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace temporia::e2e {

namespace {

namespace fs = std::filesystem;

// Reads until the other side has sent all it will, or until stop has a byte.
bool ReadJob(int connection, int stop, std::string& job) {
  char block[65536];
  for (;;) {
    // The timeout of -1 waits indefinitely, so the stop pipe is what gets the thread out of a
    // connection that stays open but silent.
    pollfd ready[2] = {{connection, POLLIN, 0}, {stop, POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0) continue;
    // Stop is looked at before the data, so a job still in transit at shutdown is dropped, not
    // stored in part.
    if (ready[1].revents != 0) return false;
    const ssize_t got = ::read(connection, block, sizeof block);
    // A read of 0 means the sender has closed its side, which is the only mark of a job's end
    // here; a negative result is an error and the job does not count as whole.
    if (got <= 0) return got == 0;
    job.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace

CupsServer::CupsServer() {
  // mkdtemp replaces the six X's in place, so the string must be writable and holds the real path
  // afterwards.
  std::string pattern = (fs::temp_directory_path() / "temporia-cups-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  directory_ = pattern;
  // cupsd runs its backends as lp, which must reach its spool and files.
  ::chmod(directory_.c_str(), 0755);
  printer_ = ListeningSocket();
  if (::pipe2(stopPrinter_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // Listen uses both the socket and the pipe, so the thread may start only once they exist.
  listener_ = std::thread([this] { Listen(); });
  WriteConfiguration(PortOf(printer_));
  // A constructor that throws gets no destructor call, and destroying a thread that is still
  // joinable would terminate the process, so the thread is joined here first.
  try {
    StartDaemon();
  } catch (...) {
    StopPrinter();
    throw;
  }
}

CupsServer::~CupsServer() {
  daemon_.Stop();
  StopPrinter();
  // With an error code, remove_all reports a failed deletion without throwing out of the
  // destructor.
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
  const std::string conf = FileText(directory_ / "cupsd.conf");
  // Called with a port, this rewrites listen.conf as a Listen line followed by the fixed settings;
  // the temporary stream is closed at the end of its statement, so the file is complete before the
  // command is returned.
  const auto cupsd = [&](int port) {
    std::ofstream(directory_ / "listen.conf") << "Listen 127.0.0.1:" << port << "\n" << conf;
    return ServerCommand{CUPSD,
                         {"cupsd", "-f", "-c", (directory_ / "listen.conf").string(), "-s",
                          (directory_ / "cups-files.conf").string()}};
  };
  if (!daemon_.Start(cupsd, directory_ / "log" / "cupsd.out"))
    throw std::runtime_error("cupsd does not answer: " + FileText(directory_ / "log/cupsd.out") +
                             FileText(directory_ / "log/error_log"));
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
    // Connections are read one at a time on this thread, so jobs are stored in the order they were
    // accepted.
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
  // The predicate also covers jobs that came before the call. Jobs are never removed, so count is
  // a running total: after one job, waiting for the next means asking for 2. On timeout the list
  // is returned as it stands, perhaps shorter than count.
  jobArrived_.wait_for(lock, timeout, [&] { return jobs_.size() >= count; });
  return jobs_;
}

std::string CupsServer::CompletedJobs(const std::string& queue) const {
  return RunCommand(std::string(LPSTAT) + " -h " + Address() + " -W completed -o " + queue,
                    directory_)
      .output;
}

bool CupsServer::SpoolHolds(const std::string& text) const {
  // CUPS names a job's control file with a leading c and its document files with a leading d, so
  // only the job records are searched, not the printed data.
  for (const fs::directory_entry& entry : fs::directory_iterator(directory_ / "spool"))
    if (entry.path().filename().string().starts_with("c") &&
        FileText(entry.path()).find(text) != std::string::npos)
      return true;
  return false;
}

void CupsServer::StopPrinter() {
  // After the join the thread is no longer joinable, so a second call does nothing and the
  // descriptors are not closed twice.
  if (listener_.joinable()) {
    const char stop = 1;
    // The byte is never read out, so the pipe stays readable whether the thread is waiting in
    // Listen or in ReadJob. The descriptors are closed only after the join because the thread
    // polls them until then.
    [[maybe_unused]] const ssize_t written = ::write(stopPrinter_[1], &stop, 1);
    listener_.join();
    ::close(printer_);
    ::close(stopPrinter_[0]);
    ::close(stopPrinter_[1]);
  }
}

}  // namespace temporia::e2e
