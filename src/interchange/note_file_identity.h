// The identity of a note file, from which the UIDs of its exported days are made: the same for
// every export and sync of that file wherever it is moved, and another for every other note
// file, so that two note files exported into one calendar never take each other's events.
//
// The note file's own format has no room for it, so it lives in a small file beside it, named
// after it with ".id" added (NOTEFILE.TPR.id): 32 hexadecimal digits of random bits and a line
// end, made on the first export and never changed after. Moved or copied along with its note
// file, it keeps the UIDs; a copy of the note file alone is a calendar of its own.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace temporia {

struct NoteFileIdentity {
  std::string id;       // 32 lowercase hexadecimal digits
  std::string warning;  // empty, or why the identity comes from the note file's path instead
};

std::string IdentityFilePath(std::string_view noteFilePath);

// Reads the identity file, or makes it when there is none. Where it can be neither read nor made
// (a read-only directory, a damaged file, which is never overwritten), the identity is taken from
// the note file's absolute path for this run, and warning says so.
NoteFileIdentity IdentityOfNoteFile(HostFiles& files, std::string_view noteFilePath);

// 20240305-0123456789abcdef0123456789abcdef@temporia
std::string EventUid(std::string_view identity, std::chrono::year_month_day day);

// The day and the identity of a UID made by EventUid, for any note file; nothing for any other
// UID.
struct DayEvent {
  std::chrono::year_month_day day;
  std::string identity;
};
std::optional<DayEvent> DayEventOfUid(std::string_view uid);

// The day of a UID made by EventUid for this identity; nothing for any other UID.
std::optional<std::chrono::year_month_day> DayOfEventUid(std::string_view uid,
                                                         std::string_view identity);

}  // namespace temporia
