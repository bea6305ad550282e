// Whether a path on the host names one of the program's own files by the rules the program finds
// them by (host_files.h): in the file's directory under its name in any case, whether a file is
// there yet or not, and through links to either. Where the file has side files, every name made
// of its name, a dot and more (NOTEFILE.TPR.journal, NOTEFILE.TPR.kept-2), and whatever lies in a
// directory of such a name (NOTEFILE.TPR.conflicts/), is one of them.
#pragma once

#include <filesystem>

namespace temporia {

enum class OwnName {
  None,
  File,      // the file itself
  SideFile,  // one of its side files
};

// ownFile is the host path the program's name for the file resolves to.
OwnName NamesOwnFile(const std::filesystem::path& destination, const std::filesystem::path& ownFile,
                     bool withSideFiles);

}  // namespace temporia
