// Where the calendar keeps its files. A directory that holds a CONFIG.TPR is a calendar of its
// own, as a DOS program directory was; started anywhere else the program works in its home:
// $TEMPORIA_HOME, else $XDG_DATA_HOME/temporia, else ~/.local/share/temporia. The first start
// makes the home (or takes its own one made by hand that holds none of its setup files yet) and
// puts the generic setup files there, so it opens without a dialog; nothing already in a home is
// ever replaced.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/result.h"

namespace temporia {

struct CalendarDirectory {
  std::filesystem::path path;
  bool isHome = false;
  bool named = false;  // by TEMPORIA_HOME: a directory of the user's, not the program's own
};

// Without a setting that names an absolute path, path not found, its reason a line for the user.
Result<CalendarDirectory> FindHomeDirectory(const EnvironmentLookup& environment);

// current itself when it holds CONFIG.TPR, else the home.
Result<CalendarDirectory> FindCalendarDirectory(const std::filesystem::path& current,
                                                const EnvironmentLookup& environment);

// Whether the directory holds CONFIG.TPR, its name in any case, as the program would find it.
bool HoldsConfigFile(const std::filesystem::path& directory);

// A file the program puts into a home it makes.
struct SeedFile {
  std::string_view name;
  std::string contents;
};

// Makes the home when it is not there and puts the seed files into a new home: one made now, or
// a home of the program's own that holds none of the seeds yet, in any case (made by hand before
// the first start, empty or with only a vdir or a note file in it). Any other is left as it is,
// so that a home without CONFIG.TPR, or a directory named by TEMPORIA_HOME that was there,
// asks for it as any directory does. A home that cannot be used is a failure whose reason is a
// line for the user, naming the path.
Result<> PrepareHomeDirectory(const CalendarDirectory& home, std::span<const SeedFile> seeds);

}  // namespace temporia
