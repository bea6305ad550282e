// Where the calendar keeps its files. A directory that holds a CONFIG.TPR is a calendar of its
// own, as a DOS program directory was; started anywhere else the program works in its home:
// $TEMPORIA_HOME, else $XDG_DATA_HOME/temporia, else ~/.local/share/temporia. The first start
// makes the home and puts the generic setup files there, so it opens without a dialog; nothing
// already in a home is ever replaced.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace temporia {

struct CalendarDirectory {
  std::filesystem::path path;
  bool isHome = false;
  std::string problem;  // a line for the user when there is no usable path
};

CalendarDirectory FindHomeDirectory(const EnvironmentLookup& environment);

// current itself when it holds CONFIG.TPR, else the home.
CalendarDirectory FindCalendarDirectory(const std::filesystem::path& current,
                                        const EnvironmentLookup& environment);

// Whether the directory holds CONFIG.TPR, its name in any case, as the program would find it.
bool HoldsConfigFile(const std::filesystem::path& directory);

// A file the program puts into a home it makes.
struct SeedFile {
  std::string_view name;
  std::string contents;
};

// Makes the home when it is not there and puts the seed files into the new home. A home that
// was there is left as it is, so that one without CONFIG.TPR asks for it as any directory does.
// Returns a line for the user, naming the path, when the
// home cannot be used; empty on success.
std::string PrepareHomeDirectory(const std::filesystem::path& home,
                                 std::span<const SeedFile> seeds);

}  // namespace temporia
