// Files of the operating system under DOS names: "C:\DATA\NOTEFILE.TPR", "NOTEFILE.TPR",
// ".\CONFIG.TPR". An implementation maps them onto the host's files; what cannot be done comes
// back as a failed Result (platform/result.h) with the DOS error number and, as its reason, the
// host's name of the file and the system's word for what went wrong
// ("/home/ann/NOTEFILE.TPR: Permission denied").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace temporia {

enum class FileMode {
  Read,          // an existing file, for reading
  ReadWrite,     // an existing file, for reading and writing
  Create,        // a new empty file (an existing one is emptied), for reading and writing
  OpenOrCreate,  // an existing file as it stands, else a new empty one, for reading and writing
  // The two ways to a file of the program's own beside the note file (its journal, the months
  // it keeps), which no link may lead anywhere else: a new file where no file or link of that
  // name is (FileExists when one is), for reading and writing; or an existing one for reading,
  // refused unless it is a plain file of one name that belongs to the user.
  CreateNew,
  ReadOwn,
};

// Which file a name stands for: two names with the same identity are one file, and a name whose
// identity has changed now stands for another (the file was replaced or deleted).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What tells a plain file that changed from one that did not without reading it: every file
// written whole under a new name and renamed into place has a new identity.
struct FileStatus {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t seconds = 0;  // of the last change, since 1970
  std::int64_t nanoseconds = 0;
};

// An open file. Every failure throws RuntimeError with the DOS error number and, as its reason,
// the file and the system's word for what went wrong.
class HostFile {
 public:
  virtual ~HostFile() = default;
  // Reads up to into.size() bytes; fewer only at the end of the file, 0 past it.
  virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  virtual void Seek(std::uint64_t offset) = 0;
  // The length in bytes; the position stays where it is.
  virtual std::uint64_t Size() = 0;
  // Everything written so far is on the disk when this returns, and so is the name of a file
  // just created.
  virtual void Flush() = 0;
  // Cuts the file to size bytes; the host's failure when it refuses.
  virtual Result<> Truncate(std::uint64_t size) = 0;
  // An exclusive lock held until the file is closed; LockViolation when another process holds
  // one.
  [[nodiscard]] virtual Result<> TryLock() = 0;
  virtual FileIdentity Identity() = 0;
  // The file's full name on the host, the same however it was reached, for a record that must
  // say which file it belongs to.
  virtual std::string FullName() = 0;
  // The program that holds the lock TryLock could not take ("temporia-notes"); empty when the
  // host cannot tell.
  virtual std::string LockHolder() { return {}; }
  // Moves the position past a hole it stands in (bytes a sparse file keeps no data for, which
  // read as zeros), for a reader that is looking for something other than zeros. Files that
  // know of no holes stay where they are.
  virtual void SkipHole() = 0;
};

// A file made under a name of its own (HostFiles::CreateUnique), and that name.
struct UniqueFile {
  std::string dosPath;
  std::unique_ptr<HostFile> file;
};

enum class DirectoryFlush {
  Names,           // the names made and removed in the directory
  WholeFileSystem  // those and everything written on its file system
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  // The open file, never null.
  [[nodiscard]] virtual Result<std::unique_ptr<HostFile>> Open(std::string_view dosPath,
                                                               FileMode mode) = 0;
  // Deletes the file. The callers have a failure to report already and let a failed one be.
  virtual Result<> Remove(std::string_view dosPath) = 0;
  // Gives the file, or the link, at from the name to, which must be free: FileExists when it is
  // not.
  [[nodiscard]] virtual Result<> Rename(std::string_view from, std::string_view to) = 0;
  // The file the name stands for now; nothing when there is none.
  virtual std::optional<FileIdentity> IdentityOf(std::string_view dosPath) = 0;

  // What the notes tool does beside its files: the directories it lists, makes and keeps on the
  // disk, and the files it replaces whole. A machine that keeps no directories, as the calendar
  // needs none, refuses each (AccessDenied).

  // The name with every link on the way resolved, as the host names what it leads to.
  virtual Result<std::string> FullNameOf(std::string_view dosPath);
  // A directory of the program's own, made when it is not there; refused when the name is taken
  // by anything but a directory, a link to one included, which would lead what goes into it
  // elsewhere.
  virtual Result<> MakeDirectory(std::string_view dosPath);
  // Each name in the directory, one at a time as the host gives them, so that a directory of a
  // hundred thousand names is never held whole.
  virtual Result<> ListDirectory(std::string_view dosPath,
                                 const std::function<void(std::string_view name)>& visit);
  // Of a plain file, no link followed; nothing for anything else or nothing there.
  virtual std::optional<FileStatus> StatusOf(std::string_view dosPath);
  // A new file named start and a few characters more, which no other has: for a text written
  // whole before it is given its name with Replace.
  virtual Result<UniqueFile> CreateUnique(std::string_view start);
  // Gives the file at from the name to, in place of whatever was there: a reader of to finds the
  // one or the other, whole.
  virtual Result<> Replace(std::string_view from, std::string_view to);
  // What is named, or written, is on the disk when this returns.
  virtual Result<> FlushDirectory(std::string_view dosPath,
                                  DirectoryFlush what = DirectoryFlush::Names);
};

}  // namespace temporia
