// The note file the calendar would open in its directory: NOTEFILE.TPR in the data directory of
// the CONFIG.TPR there, or of the generic one when the directory holds none. Which directory the
// calendar works in is the host's to say; the caller finds it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/environment.h"
#include "platform/host_files.h"
#include "platform/result.h"

namespace temporia {

// The path on the host, a drive letter replaced by its directory. CONFIG.TPR is read through
// files. One whose colour lines are damaged ends with runtime error 106, as in the calendar.
// Drive letters stand for the directories of TEMPORIA_DRIVE_<X> in environment; a letter none
// names is path not found.
Result<std::filesystem::path> FindCalendarNoteFile(HostFiles& files,
                                                   const std::filesystem::path& calendarDirectory,
                                                   const EnvironmentLookup& environment);

}  // namespace temporia
