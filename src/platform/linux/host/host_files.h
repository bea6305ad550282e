// DOS file names on the Linux file system. Backslash and slash both separate; every name is
// matched without regard to case, as DOS does, so NOTEFILE.TPR finds notefile.tpr and an
// upper-cased /HOME/ANN/NOTES finds /home/ann/notes. A name that is there as written is always
// the one taken; where only names differing in case are there and more than one does, none is.
// A path that starts with a separator starts at the host's root. A drive letter ("C:\TEMPORIA")
// stands for the host directory of its TEMPORIA_DRIVE_<letter> setting; a letter without one,
// or one whose directory is not there, is path not found.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace temporia {

// The host directory of each drive A to Z; empty for a drive that is not there.
using DriveDirectories = std::array<std::string, 26>;

// TEMPORIA_DRIVE_A to TEMPORIA_DRIVE_Z from the environment.
DriveDirectories DrivesFromEnvironment();

// A file of TEMPORIA's own beside the note file, at a host path: the save's journal, the months
// kept beside it, the notes tool's identity and sync state. No link is ever followed to one, so
// that a link planted under its name leads no write, and no read taken as the program's own, to
// another file. For writing it is always made new: a name taken by a file or a link is
// FileExists. For reading, a link, a file of more than one name (a hard link), another user's
// file and what is not a plain file are refused, each with its own reason.
enum class OwnFileUse { Read, CreateNew };
// The open file descriptor, for the caller to close.
Result<int> OpenOwnFile(const std::string& hostPath, OwnFileUse use);

// A directory of TEMPORIA's own at a host path, made when it is not there; false, with the
// reason, when it cannot be made or the name is taken by anything but a directory (a link to one
// included, which would lead what goes into it elsewhere).
bool MakeOwnDirectory(const std::string& hostPath, std::string& reason);

// The whole of an own file, if it is no larger than mostBytes. Nothing when it cannot be had:
// reason then says why, and stays empty when there is no such file.
std::optional<std::string> ReadOwnFile(const std::string& hostPath, std::size_t mostBytes,
                                       std::string& reason);
// The same in pieces of a few pages, each passed to piece as it is read, for a file that need not
// be held whole; false when it cannot be had, with reason as above.
bool ReadOwnFileInPieces(const std::string& hostPath, std::size_t mostBytes, std::string& reason,
                         const std::function<void(std::string_view)>& piece);

class LinuxHostFiles : public HostFiles {
 public:
  LinuxHostFiles() : LinuxHostFiles(DrivesFromEnvironment()) {}
  explicit LinuxHostFiles(DriveDirectories drives) : drives_(std::move(drives)) {}

  Result<std::unique_ptr<HostFile>> Open(std::string_view dosPath, FileMode mode) override;
  Result<> Remove(std::string_view dosPath) override;
  Result<> Rename(std::string_view from, std::string_view to) override;
  std::optional<FileIdentity> IdentityOf(std::string_view dosPath) override;

  // The DOS name under which the program opened the file of identity, if it has: the program's
  // own files, kept safe from printouts.
  std::optional<std::string> OpenedAs(const FileIdentity& identity) const;
  // The host path the DOS name stands for, whether a file is there yet or not; nothing when the
  // name leads nowhere (a directory that is not there, no such drive, names alike but for case).
  std::optional<std::string> HostPathOf(std::string_view dosPath) const;

 private:
  struct OpenedFile {
    FileIdentity identity;
    std::string dosPath;
  };
  // The host path the DOS name stands for; PathNotFound, or AccessDenied for names alike but for
  // case, with the reason, when it leads nowhere.
  Result<std::string> Resolve(std::string_view dosPath) const;

  DriveDirectories drives_;
  std::vector<OpenedFile> opened_;
};

}  // namespace temporia
