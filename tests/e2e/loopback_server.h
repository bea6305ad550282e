// What the tests that start a real server share: the server as a child of the test on a free
// port of 127.0.0.1, ended with its object and with the test however the test ends; ports and
// sockets there; and shell commands with their output kept.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace temporia::e2e {

struct CommandResult {
  int status;  // the exit code, 128 + the signal for a command killed by one
  std::string output;
  std::string errors;
};

// The command run by the shell in directory, its standard output and error kept.
CommandResult RunCommand(const std::string& command, const std::filesystem::path& directory);

// The whole of a file; empty when there is none.
std::string FileText(const std::filesystem::path& path);

// A socket listening on 127.0.0.1, on a port of the kernel's choice; throws when there is none.
int ListeningSocket();
// The port a socket is bound to.
int PortOf(int fd);
// A port on 127.0.0.1 that nobody listens on now.
int UnusedPort();

// The program a server runs as, and its arguments, the first of them its name.
struct ServerCommand {
  std::string program;
  std::vector<std::string> arguments;
};

class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Runs the command that commandFor makes for a free port, its output appended to log, and
  // returns true once the server takes connections on that port. Another program may take the
  // port before the server does, so a few ports are tried; false when the server answers on none.
  bool Start(const std::function<ServerCommand(int port)>& commandFor,
             const std::filesystem::path& log);
  void Stop();

  int Port() const { return port_; }
  bool Running() const { return pid_ > 0; }

 private:
  bool Answers() const;

  int port_ = 0;
  pid_t pid_ = -1;
  int pidFd_ = -1;
};

}  // namespace temporia::e2e
