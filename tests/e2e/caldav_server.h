// The real engines of a sync, all on 127.0.0.1 and all gone again when the object is: Radicale as
// the CalDAV server on a free port with a storage of its own, vdirsyncer between it and a vdir,
// and a phone that changes the server's calendar over CalDAV.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

namespace temporia::e2e {

struct CommandResult {
  int status;  // the exit code, 128 + the signal for a command killed by one
  std::string output;
  std::string errors;
};

// The command run by the shell in directory, its standard output and error kept.
CommandResult RunCommand(const std::string& command, const std::filesystem::path& directory);

class CalDavServer {
 public:
  // Starts the server in directory and returns once it answers; throws when it does not.
  explicit CalDavServer(const std::filesystem::path& directory);
  ~CalDavServer();
  CalDavServer(const CalDavServer&) = delete;
  CalDavServer& operator=(const CalDavServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string CalendarUrl() const { return Url() + "temporia/notes/"; }

  // What the phone sees (summaries by UID), and a command of caldav_phone.py run against it.
  std::map<std::string, std::string> Events() const;
  CommandResult Phone(const std::string& arguments) const;

 private:
  bool Answers() const;
  void Stop();

  std::filesystem::path directory_;
  int port_ = 0;
  pid_t pid_ = -1;
  int pidFd_ = -1;
};

// vdirsyncer with a configuration of its own in directory: the vdir directory/vdir paired with
// the server's calendar.
class Vdirsyncer {
 public:
  Vdirsyncer(const std::filesystem::path& directory, const CalDavServer& server);
  std::filesystem::path Vdir() const { return directory_ / "vdir"; }
  CommandResult Sync() const;

 private:
  std::filesystem::path directory_;
};

}  // namespace temporia::e2e
