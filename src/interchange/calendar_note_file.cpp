#include "interchange/calendar_note_file.h"

#include <algorithm>
#include <cctype>

#include "files/config_file.h"
#include "files/note_file.h"
#include "platform/dos_errors.h"

namespace temporia {

namespace {

namespace fs = std::filesystem;

// A home without CONFIG.TPR is to get the generic one.
std::string DataPathOf(HostFiles& files, const fs::path& directory) {
  std::optional<TextFile> setupText = OpenTextFile(files, (directory / "CONFIG.TPR").string());
  if (!setupText) setupText.emplace(GenericConfigFile());
  return ReadConfiguration(*setupText).dataPathLine;
}

std::string WithSlashes(std::string path) {
  std::ranges::replace(path, '\\', '/');
  return path;
}

// "C:\NOTES\NOTEFILE.TPR" in the directory of TEMPORIA_DRIVE_C.
Result<fs::path> OnDrive(const std::string& dosPath, const EnvironmentLookup& environment) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
  const std::string setting = std::string("TEMPORIA_DRIVE_") + letter;
  const char* directory = environment(setting.c_str());
  if (directory == nullptr || *directory == '\0')
    return Failure{PathNotFound,
                   dosPath + " is on drive " + letter + ":, which " + setting + " does not set"};
  const std::string onDrive = WithSlashes(dosPath.substr(2));
  return (fs::path(directory) / onDrive.substr(onDrive.find_first_not_of('/'))).lexically_normal();
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

}  // namespace

Result<fs::path> FindCalendarNoteFile(HostFiles& files, const fs::path& calendarDirectory,
                                      const EnvironmentLookup& environment) {
  std::string dataPath = DataPathOf(files, calendarDirectory);
  // As the calendar does: a data directory without a closing backslash gets one.
  if (dataPath.empty() || (dataPath.back() != '\\' && dataPath.back() != '/')) dataPath += '\\';
  const std::string dosPath = dataPath + std::string(DefaultNoteFileName);
  if (HasDrive(dosPath)) return OnDrive(dosPath, environment);
  // A path from the root stays one; any other is taken from the calendar's directory.
  return (calendarDirectory / WithSlashes(dosPath)).lexically_normal();
}

}  // namespace temporia
