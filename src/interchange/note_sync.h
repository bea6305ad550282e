// temporia-notes sync: the note file and a vdir kept in step, both ways, in one run.
//
// An event made elsewhere (on a phone) stays that event: its text comes into its days as import
// puts it, and the sync remembers which lines it went into with the text they got. When the
// event changes, its lines that nobody edited since are replaced by the new text, or cleared
// when it goes; lines the calendar edited meanwhile stay as the day's own text.
//
// A day's own text, the lines that came from no item still in the vdir, is one all-day event of
// a note file: ours, or another note file's on the same calendar, which is then this one's too,
// so that several computers on one calendar share one event per day. What changed on one side
// since the last sync goes to the other; a day changed on both sides keeps the note file's text,
// and the vdir's version is kept as a conflict copy.
//
// Both sides are compared with the state of the last sync, and where both changed, with each
// other: a run cut short anywhere leaves each side and the state whole, and the next run sees
// that the sides agree and finishes the job without a conflict.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/note_file.h"
#include "interchange/icalendar_reader.h"
#include "platform/host_files.h"
#include "platform/result.h"

namespace temporia {

struct SyncPlaces {
  std::string directory;          // the vdir
  std::string statePath;          // the state of the last sync
  std::string conflictDirectory;  // outside the vdir, where conflict copies go
};

struct SyncReport {
  int itemsWritten = 0;
  int itemsRemoved = 0;
  int daysChanged = 0;     // days of the note file changed or cleared from the vdir
  int eventsImported = 0;  // events from elsewhere brought into the note file
  int conflicts = 0;
};

// Why a sync did nothing (a state it cannot trust, a vdir emptied whole, a note file it cannot
// write), after what it had said by then; or why it stopped where it was, a failure in the vdir, of
// the state or of a conflict copy, which says nothing more.
struct SyncFailure : Failure {};

// The messages of a sync (conflicts, edited lines kept, text left out), each once, put aside as
// they come and said when the sync is done or refused: a sync of a large vdir may have many. Those
// of the events imported come after the sync's own.
using SyncMessages = std::function<void(const std::string&)>;

// The store is open for writing, so the note file is locked. The vdir, the state and the copies
// are reached through files. A failed read or write of the note file ends the run with
// RuntimeError; a sync that stops, either way, is finished by the next run.
Result<SyncReport, SyncFailure> SyncNotes(HostFiles& files, NoteFileStore& store,
                                          const SyncPlaces& places, std::string_view identity,
                                          std::chrono::sys_seconds now,
                                          const LocalTimeOfUtc& localTime, const SyncMessages& say);

}  // namespace temporia
