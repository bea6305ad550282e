/*
 * Default answers for a host without directories: an implementation that overrides none of these
 * has each call fail with AccessDenied and the name it was given, except the status query.
 */
#include "platform/host_files.h"

#include "platform/dos_errors.h"

namespace temporia {

namespace {

Failure NoDirectories(std::string_view dosPath) {
  return {AccessDenied, std::string(dosPath) + ": this machine keeps no directories"};
}

}  // namespace

Result<std::string> HostFiles::FullNameOf(std::string_view dosPath) {
  return NoDirectories(dosPath);
}

Result<> HostFiles::MakeDirectory(std::string_view dosPath) {
  return NoDirectories(dosPath);
}

Result<> HostFiles::ListDirectory(std::string_view dosPath,
                                  const std::function<void(std::string_view)>&) {
  return NoDirectories(dosPath);
}

// With no Result to carry a reason, this answers as it would for a name where nothing is.
std::optional<FileStatus> HostFiles::StatusOf(std::string_view) {
  return std::nullopt;
}

Result<UniqueFile> HostFiles::CreateUnique(std::string_view start) {
  return NoDirectories(start);
}

Result<> HostFiles::Replace(std::string_view from, std::string_view) {
  return NoDirectories(from);
}

Result<> HostFiles::FlushDirectory(std::string_view dosPath, DirectoryFlush) {
  return NoDirectories(dosPath);
}

}  // namespace temporia
