/*
 * Runs a CalDAV server, a scripted phone and vdirsyncer as processes of their own for the
 * end-to-end tests. The server comes first: its constructor returns only once the phone's make
 * command has succeeded, and the sync configuration is then written from its calendar URL. Each
 * phone command and each sync is a new process started in the object's directory, so a test
 * alternates them and compares what the server and the vdir hold.
 */
#include "e2e/caldav_server.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace temporia::e2e {

namespace fs = std::filesystem;

CalDavServer::CalDavServer(const fs::path& directory) : directory_(directory) {
  const auto radicale = [&](int port) {
    // No configuration but this one: the system's would ask for logins and rights files.
    return ServerCommand{
        DEBIAN_PYTHON3,
        {"python3", "-m", "radicale", "--config", "", "--server-hosts",
         "127.0.0.1:" + std::to_string(port), "--storage-filesystem-folder",
         (directory_ / "storage").string(), "--auth-type", "none", "--logging-level", "warning"}};
  };
  // If Start fails the phone is not run, and the status 1 filled in here leads to the same throw
  // below.
  const CommandResult made = server_.Start(radicale, directory_ / "radicale.log")
                                 ? Phone("make")
                                 : CommandResult{1, "", "no server"};
  if (made.status == 0) return;
  server_.Stop();
  throw std::runtime_error("Radicale does not answer or has no calendar: " + made.errors +
                           FileText(directory_ / "radicale.log"));
}

CommandResult CalDavServer::Phone(const std::string& arguments) const {
  const std::string command = std::string(DEBIAN_PYTHON3) + " " + CALDAV_PHONE;
  // The URL goes in after the first word: "cmd a b" becomes "cmd URL a b", the rest keeping its
  // leading blank.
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
    // Only the first tab splits, so a summary may hold tabs; a repeated UID keeps its last line.
    const std::size_t tab = line.find('\t');
    events[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
  }
  return events;
}

Vdirsyncer::Vdirsyncer(const fs::path& directory, const CalDavServer& server)
    : directory_(directory) {
  fs::create_directories(Vdir());
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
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

CommandResult Vdirsyncer::Sync() const {
  return RunCommand(std::string(VDIRSYNCER) + " -c vdirsyncer.conf sync", directory_);
}

}  // namespace temporia::e2e
