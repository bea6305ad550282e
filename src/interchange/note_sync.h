// temporia-notes sync: the note file and a vdir kept in step, both ways, in one run. Every day
// with a title or a note is one all-day event of ours in the vdir, named after its UID; what
// changed on one side since the last sync goes to the other; a day changed on both sides keeps
// the note file's text, and the vdir's version is kept as a conflict copy; an event from
// elsewhere is imported once, as import does it, and later changes to it are only reported.
//
// Both sides are compared with the state of the last sync, and where both changed, with each
// other: a run cut short anywhere leaves each side and the state whole, and the next run sees
// that the sides agree and finishes the job without a conflict.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "files/note_file.h"
#include "interchange/icalendar_reader.h"

namespace temporia {

struct SyncPlaces {
  std::string directory;          // the vdir
  std::string statePath;          // the state of the last sync
  std::string conflictDirectory;  // outside the vdir, where conflict copies go
};

struct SyncReport {
  std::string refusal;                // why nothing was done; empty when the sync ran
  std::vector<std::string> messages;  // conflicts, changes not merged, text left out
  int itemsWritten = 0;
  int itemsRemoved = 0;
  int daysChanged = 0;     // days of the note file changed or cleared from the vdir
  int eventsImported = 0;  // events from elsewhere brought into the note file
  int conflicts = 0;
};

// The store is open for writing, so the note file is locked. A failed read or write of the note
// file ends the run with RuntimeError, one in the vdir or of the state with std::runtime_error; in
// both cases the next run finishes what this one left.
SyncReport SyncNotes(NoteFileStore& store, const SyncPlaces& places, std::string_view identity,
                     std::chrono::sys_seconds now, const LocalTimeOfUtc& localTime);

}  // namespace temporia
