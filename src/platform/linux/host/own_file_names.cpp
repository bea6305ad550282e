#include "platform/linux/host/own_file_names.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <system_error>

namespace temporia {

namespace {

namespace fs = std::filesystem;

// As many links as the system follows before it gives up on a name.
constexpr int MostLinks = 40;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

// The directory with every link and dot in it resolved, as far as it is there.
fs::path Directory(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path.empty() ? "." : path, error);
  const fs::path directory = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : directory;
}

// The name in its directory, the directory resolved: where the program looks for it and what it
// puts beside it.
fs::path InItsDirectory(const fs::path& path) {
  return Directory(path.parent_path()) / path.filename();
}

// Where a file opened or made under path lands: the links at its end followed, also a dangling
// one, whose target an open would create; the directories resolved.
fs::path WhereItLands(fs::path path) {
  for (int link = 0; link < MostLinks; ++link) {
    std::error_code error;
    path = InItsDirectory(path);
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

bool IsSideFileName(std::string_view name, std::string_view ownName) {
  return name.size() > ownName.size() + 1 && name[ownName.size()] == '.' &&
         SameIgnoringCase(name.substr(0, ownName.size()), ownName);
}

}  // namespace

OwnName NamesOwnFile(const fs::path& destination, const fs::path& ownFile, bool withSideFiles) {
  const fs::path own = InItsDirectory(ownFile);
  const std::string ownName = own.filename().string();
  const fs::path landing = WhereItLands(destination);
  if (landing.parent_path() == own.parent_path() &&
      SameIgnoringCase(landing.filename().string(), ownName))
    return OwnName::File;
  if (!withSideFiles) return OwnName::None;
  for (fs::path at = landing; at.has_relative_path(); at = at.parent_path())
    if (at.parent_path() == own.parent_path() && IsSideFileName(at.filename().string(), ownName))
      return OwnName::SideFile;
  return OwnName::None;
}

}  // namespace temporia
