// A real print server for the tests, all on 127.0.0.1 and all gone again with the object: cupsd
// on a free port with its configuration, spool and logs in a directory of its own, and the
// printer its queues print to, an AppSocket printer that this object is (it listens on a port of
// its own and keeps every job it is sent). The program reaches the server through CUPS_SERVER,
// never the machine's own printing.
//
// The queues: Desk (the default, on A4 paper), Stopped (stopped with a paper jam), Closed (it
// takes no jobs) and Refusing (it turns every job away: a password nobody has is wanted to print).
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/loopback_server.h"

namespace temporia::e2e {

class CupsServer {
 public:
  CupsServer();
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // The value for CUPS_SERVER.
  std::string Address() const { return "127.0.0.1:" + std::to_string(daemon_.Port()); }
  const std::filesystem::path& Directory() const { return directory_; }

  // The jobs the printer has been sent, each whole, oldest first; waits up to timeout for count.
  std::vector<std::string> WaitForJobs(std::size_t count, std::chrono::milliseconds timeout);
  // The ids of the queue's jobs that the server counts as completed (lpstat -W completed).
  std::string CompletedJobs(const std::string& queue) const;
  // Whether a job's record in the server's spool holds text (its name, for instance).
  bool SpoolHolds(const std::string& text) const;

 private:
  void WriteConfiguration(int printerPort) const;
  void StartDaemon();
  void Listen();
  void StopPrinter();

  std::filesystem::path directory_;
  LoopbackServer daemon_;
  int printer_ = -1;      // the printer's listening socket
  int stopPrinter_[2]{};  // a byte in it ends the printer's thread
  std::thread listener_;
  std::mutex jobsLock_;
  std::condition_variable jobArrived_;
  std::vector<std::string> jobs_;
};

}  // namespace temporia::e2e
