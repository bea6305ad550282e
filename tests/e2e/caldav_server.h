// The real engines of a sync, all on 127.0.0.1 and all gone again when the object is: Radicale as
// the CalDAV server on a free port with a storage of its own, vdirsyncer between it and a vdir,
// and a phone that changes the server's calendar over CalDAV.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "e2e/loopback_server.h"

namespace temporia::e2e {

class CalDavServer {
 public:
  // Starts the server in directory and returns once it answers; throws when it does not.
  explicit CalDavServer(const std::filesystem::path& directory);

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.Port()) + "/"; }
  std::string CalendarUrl() const { return Url() + "temporia/notes/"; }

  // What the phone sees (summaries by UID), and a command of caldav_phone.py run against it.
  std::map<std::string, std::string> Events() const;
  CommandResult Phone(const std::string& arguments) const;

 private:
  std::filesystem::path directory_;
  LoopbackServer server_;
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
