#include "files/note_file_dialog.h"

#include <array>
#include <string>

#include "console/primitives.h"

namespace temporia {

namespace {

constexpr int NoteFileSlot = 5;

using WindowLines = std::array<std::string, 3>;

WindowLines CannotOpenOrCreate(std::string_view directory) {
  const std::string shown(directory);
  return {"Couldn't find the notefile in " + shown,
          "Unable to create " + shown + std::string(DefaultNoteFileName),
          "Check directory specification in TEMPSET.EXE"};
}

WindowLines InUse(std::string_view directory) {
  return {"The notefile in " + std::string(directory), "is in use by another TEMPORIA.",
          "Leave that one first, then start this one again."};
}

// Wide and tall enough for the longest line (a 30-character directory) and all three line ends,
// so nothing wraps or scrolls out of sight.
void ShowNoteFileWindow(Console& console, const WindowLines& lines) {
  OpenPopup(console, NoteFileSlot, 10, 10, 74, 15, 15, 11);
  console.Write('\a');
  for (const std::string& line : lines) console.WriteLine(line);
  console.ReadKey();
  ClosePopup(console, NoteFileSlot);
}

}  // namespace

bool OpenNoteFile(Console& console, NoteFileStore& store, HostFiles& files,
                  std::string_view directory, std::string_view name, int mainFg, int mainBg) {
  const NoteFileOpening opening = store.Open(files, directory, name);
  if (opening.triedToCreate) ShowStatus(console, "New File ...", mainFg, mainBg);
  switch (opening.outcome) {
    case NoteFileOpened::Existing:
    case NoteFileOpened::Created:
      return true;
    case NoteFileOpened::Unusable:
      ShowNoteFileWindow(console, CannotOpenOrCreate(directory));
      return false;
    case NoteFileOpened::InUse:
      ShowNoteFileWindow(console, InUse(directory));
      return false;
  }
  return false;
}

std::int16_t LocateMonthRecord(Console& console, NoteFileStore& store, MonthRecord& buffer,
                               std::uint16_t month, std::uint16_t year, int statusBackground) {
  const MonthLookup lookup = store.LocateMonthRecord(buffer, month, year);
  if (!lookup.stored) ClearStatus(console, statusBackground);
  return lookup.recordNumber;
}

void WriteMonthRecord(Console& console, NoteFileStore& store, const MonthRecord& buffer,
                      std::int16_t recordNumber, int mainFg, int mainBg) {
  ShowStatus(console, "Writing NoteFile ... ", mainFg, mainBg);
  store.WriteMonthRecord(buffer, recordNumber);
}

}  // namespace temporia
