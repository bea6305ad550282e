/*
 * Looks for a data file relative to the running executable's directory, giving an empty string on
 * failure.
 */
#include "platform/linux/host/installed_files.h"

#include <filesystem>
#include <system_error>

namespace temporia {

std::string InstalledDataFile(std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const fs::path file = executable.parent_path() / TEMPORIA_DATA_FROM_BINDIR / name;
  if (!fs::is_regular_file(file, error)) return {};
  // Folds dot-dot steps by text alone, without following links.
  return file.lexically_normal().string();
}

}  // namespace temporia
