// The notes tool's own files beside the note file, its identity and its sync state, read through
// the machine's files: never through a link, never a file of several names or another user's
// (FileMode::ReadOwn), never one larger than the caller can take. No such file is a failure of
// its own, FileNotFound, which the callers take as a file not made yet.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace temporia {

// The whole of the file, if it is no larger than mostBytes.
Result<std::string> ReadOwnFile(HostFiles& files, const std::string& path, std::size_t mostBytes);

// The same in pieces of a few pages, each passed to piece as it is read, for a file that need not
// be held whole.
Result<> ReadOwnFileInPieces(HostFiles& files, const std::string& path, std::size_t mostBytes,
                             const std::function<void(std::string_view)>& piece);

// What an open file's reads and writes throw, as a failure of the caller's to give back: a vdir
// or a state that cannot be written is the sync's failure, not the end of the program.
Result<> Guarded(const std::function<void()>& access);

// The failure said of path, the file the caller knows, where it names the temporary one that was
// written first ("temporary: No space left on device").
Failure SaidOf(const std::string& path, std::string_view temporary, Failure failure);

}  // namespace temporia
