// What the two setup files, CONFIG.TPR and the printer driver file, do when they cannot be
// opened: the missing-file dialog on a cleared screen, and the generic file written on request.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "files/text_file.h"
#include "platform/host_files.h"

namespace temporia {

// "Can't find the file: " and the name tried, the MessagePanel offering a re-try, the generic
// file (genericLine names it) or Q, then the line the user types, cut to keep characters, with
// the cursor shown while it is typed when cursorShown. The dialog stays on the screen; the cursor
// is hidden again.
std::string AskForMissingFile(Console& console, std::string_view tried,
                              std::string_view genericLine, std::size_t keep, bool cursorShown);

// The lines, each followed by CR LF: the bytes of a generic file.
std::string GenericFileContents(std::span<const std::string_view> lines);

// Creates or empties the file at dosPath, writes the lines to it, each followed by CR LF, and
// reads it back from the disk. A failure on the way ends the program (RuntimeError); a file the
// disk could not take whole is removed first.
TextFile WriteGenericFile(HostFiles& files, std::string_view dosPath,
                          std::span<const std::string_view> lines);

}  // namespace temporia
