// The note file the calendar would open when started in a directory: NOTEFILE.TPR in the data
// directory of the CONFIG.TPR there, or of the home's when the directory holds none.
#pragma once

#include <filesystem>
#include <string>

#include "platform/linux/host/home_directory.h"

namespace temporia {

struct CalendarNoteFile {
  std::filesystem::path path;  // on the host, a drive letter replaced by its directory
  std::string problem;         // why there is none
};

// A CONFIG.TPR whose colour lines are damaged ends with runtime error 106, as in the calendar.
// Drive letters stand for the directories of TEMPORIA_DRIVE_<X> in environment.
CalendarNoteFile FindCalendarNoteFile(const std::filesystem::path& current,
                                      const EnvironmentLookup& environment);

}  // namespace temporia
