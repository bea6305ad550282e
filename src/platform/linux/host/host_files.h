// DOS file names on the Linux file system. Backslash and slash both separate; every name is
// matched without regard to case, as DOS does, so NOTEFILE.TPR finds notefile.tpr and an
// upper-cased /HOME/ANN/NOTES finds /home/ann/notes. A name that is there as written is always
// the one taken; where only names differing in case are there and more than one does, none is.
// A path that starts with a separator starts at the host's root. A drive letter ("C:\TEMPORIA")
// stands for the host directory of its TEMPORIA_DRIVE_<letter> setting; a letter without one,
// or one whose directory is not there, is path not found.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace temporia {

// The host directory of each drive A to Z; empty for a drive that is not there.
using DriveDirectories = std::array<std::string, 26>;

// TEMPORIA_DRIVE_A to TEMPORIA_DRIVE_Z from the environment.
DriveDirectories DrivesFromEnvironment();

// The DOS error number for what the host said (errno).
int DosErrorOf(int hostError);

// A file of TEMPORIA's own beside the note file, at a host path: the save's journal, the months
// kept beside it, the notes tool's identity and sync state. No link is ever followed to one, so
// that a link planted under its name leads no write, and no read taken as the program's own, to
// another file. For writing it is always made new: a name taken by a file or a link is
// FileExists. For reading, a link, a file of more than one name (a hard link), another user's
// file and what is not a plain file are refused, each with its own reason.
enum class OwnFileUse { Read, CreateNew };
// The open file descriptor, for the caller to close.
Result<int> OpenOwnFile(const std::string& hostPath, OwnFileUse use);

// How the names given are taken: as DOS names, above, or as the host's own, exactly as given,
// for a command of the host that is handed the user's paths (the notes tool).
enum class Naming { Dos, Host };

class LinuxHostFiles : public HostFiles {
 public:
  LinuxHostFiles() : LinuxHostFiles(DrivesFromEnvironment()) {}
  explicit LinuxHostFiles(DriveDirectories drives, Naming naming = Naming::Dos)
      : drives_(std::move(drives)), naming_(naming) {}

  Result<std::unique_ptr<HostFile>> Open(std::string_view dosPath, FileMode mode) override;
  Result<> Remove(std::string_view dosPath) override;
  Result<> Rename(std::string_view from, std::string_view to) override;
  std::optional<FileIdentity> IdentityOf(std::string_view dosPath) override;
  Result<std::string> FullNameOf(std::string_view dosPath) override;
  Result<> MakeDirectory(std::string_view dosPath) override;
  Result<> ListDirectory(std::string_view dosPath,
                         const std::function<void(std::string_view)>& visit) override;
  std::optional<FileStatus> StatusOf(std::string_view dosPath) override;
  Result<UniqueFile> CreateUnique(std::string_view start) override;
  Result<> Replace(std::string_view from, std::string_view to) override;
  Result<> FlushDirectory(std::string_view dosPath, DirectoryFlush what) override;

  // The DOS name under which the program opened the file of identity, if it has: the program's
  // own files, kept safe from printouts. Files named the host's way are not kept here: the notes
  // tool reads a hundred thousand items of a vdir.
  std::optional<std::string> OpenedAs(const FileIdentity& identity) const;
  // The host path the DOS name stands for, whether a file is there yet or not; nothing when the
  // name leads nowhere (a directory that is not there, no such drive, names alike but for case).
  std::optional<std::string> HostPathOf(std::string_view dosPath) const;

 private:
  struct OpenedFile {
    FileIdentity identity;
    std::string dosPath;
  };
  // The host path the name stands for; when it leads nowhere, PathNotFound (FileNotFound for an
  // empty host name), or AccessDenied for names alike but for case, with the reason.
  Result<std::string> Resolve(std::string_view dosPath) const;

  DriveDirectories drives_;
  Naming naming_;
  std::vector<OpenedFile> opened_;
};

}  // namespace temporia
