// The files installed with the program: share/temporia beside the bin directory that holds the
// running executable, wherever the installation was put (make install PREFIX=..., or a package).
#pragma once

#include <string>
#include <string_view>

namespace temporia {

// The full host path of the installed file name, or empty when the program is not installed
// (it runs from its build tree) or the file is not there.
std::string InstalledDataFile(std::string_view name);

}  // namespace temporia
