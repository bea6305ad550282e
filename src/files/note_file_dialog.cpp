#include "files/note_file_dialog.h"

#include <array>
#include <string>
#include <vector>

#include "console/primitives.h"
#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

constexpr int NoteFileSlot = 5;

using WindowLines = std::array<std::string, 3>;

WindowLines CannotOpenOrCreate(std::string_view directory) {
  const std::string shown(directory);
  // The directory and the name are joined as they stand, so the directory must bring its own
  // separator: "C:\NOTES\" gives "C:\NOTES\NOTEFILE.TPR".
  return {"Couldn't find the notefile in " + shown,
          "Unable to create " + shown + std::string(DefaultNoteFileName),
          "Check directory specification in TEMPSET.EXE"};
}

WindowLines PutRight(std::string_view directory) {
  return {"The notefile in " + std::string(directory), "had a save that was cut short.",
          "It is whole again; press a key to go on."};
}

// The name alone: the whole path may not fit the window.
WindowLines Gone(const NoteFileGone& gone) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
  // kept. An empty keptIn stays empty by the same route, which selects the "could not be kept"
  // line below.
  const std::string kept = gone.keptIn.substr(gone.keptIn.find_last_of("\\/") + 1);
  return {"The notefile was deleted or replaced while TEMPORIA ran,",
          "so nothing could be saved into it.",
          kept.empty() ? "This month could not be kept." : "This month is kept in " + kept + "."};
}

// The name alone, as in Gone: the whole path may not fit the window.
WindowLines SetAside(std::string_view directory, const std::string& aside) {
  return {"The notefile in " + std::string(directory),
          "had a journal that does not fit it; none of it was used.",
          "It is kept as " + aside.substr(aside.find_last_of("\\/") + 1) + ". Press a key."};
}

// The tool holds the file for moments only; another calendar until its user leaves it.
WindowLines InUse(std::string_view directory, std::string_view holder) {
  if (holder == "temporia-notes")
    return {"The notefile in " + std::string(directory), "is in use by temporia-notes.",
            "Start TEMPORIA again once it is done."};
  return {"The notefile in " + std::string(directory), "is in use by another TEMPORIA.",
          "Leave that one first, then start this one again."};
}

// Wide and tall enough for the longest line (a 30-character directory) and all three line ends,
// so nothing wraps or scrolls out of sight.
void ShowNoteFileWindow(Console& console, const WindowLines& lines) {
  OpenPopup(console, NoteFileSlot, 10, 10, 74, 15, 15, 11);
  console.Write('\a');
  for (const std::string& line : lines) console.WriteLine(line);
  // Holds the window up until the user has seen it; which key it was does not matter.
  console.ReadKey();
  ClosePopup(console, NoteFileSlot);
}

// The program ends after this window: its text stays for the user to read once the screen has
// been given back.
void ShowNoteFileWindow(Console& console, const WindowLines& lines,
                        std::vector<std::string>& afterwards) {
  ShowNoteFileWindow(console, lines);
  afterwards.insert(afterwards.end(), lines.begin(), lines.end());
}

std::string Joined(const WindowLines& lines) {
  return lines[0] + "\n" + lines[1] + "\n" + lines[2];
}

}  // namespace

bool OpenNoteFile(Console& console, NoteFileStore& store, HostFiles& files,
                  const NoteFileLocation& where, int mainFg, int mainBg,
                  std::vector<std::string>& afterwards) {
  const Result<NoteFileOpening> opened = store.Open(files, where.hostDirectory, where.name);
  // Only a file that was not there, and could not be made either, fails to open.
  if (!opened || opened->triedToCreate) ShowStatus(console, "New File ...", mainFg, mainBg);
  if (!opened) {
    ShowNoteFileWindow(console, CannotOpenOrCreate(where.shownDirectory), afterwards);
    afterwards.push_back(opened.Error().reason);
    return false;
  }
  const NoteFileOpening& opening = *opened;
  switch (opening.outcome) {
    case NoteFileOpened::Existing:
    case NoteFileOpened::Created:
      afterwards.insert(afterwards.end(), opening.repairs.begin(), opening.repairs.end());
      if (!opening.unusedJournal.empty())
        ShowNoteFileWindow(console, SetAside(where.shownDirectory, opening.unusedJournal));
      else if (!opening.repairs.empty())
        ShowNoteFileWindow(console, PutRight(where.shownDirectory));
      return true;
    case NoteFileOpened::InUse:
      ShowNoteFileWindow(console, InUse(where.shownDirectory, opening.holder), afterwards);
      return false;
  }
  return false;
}

std::int16_t LocateMonthRecord(Console& console, NoteFileStore& store, MonthRecord& buffer,
                               std::uint16_t month, std::uint16_t year, int statusBackground) {
  const MonthLookup lookup = store.LocateMonthRecord(buffer, month, year);
  // The number returned is then the record count, so a save of this buffer under it appends the
  // month.
  if (!lookup.stored) ClearStatus(console, statusBackground);
  return lookup.recordNumber;
}

void WriteMonthRecord(Console& console, NoteFileStore& store, const MonthRecord& buffer,
                      std::int16_t recordNumber, int mainFg, int mainBg,
                      std::vector<std::string>& afterwards) {
  ShowStatus(console, "Writing NoteFile ... ", mainFg, mainBg);
  const NoteFileSave saved = store.WriteMonthRecord(buffer, recordNumber);
  const std::vector<std::string> notices = store.TakeNotices();
  afterwards.insert(afterwards.end(), notices.begin(), notices.end());
  if (!saved) {
    const WindowLines lines = Gone(saved.Error());
    ShowNoteFileWindow(console, lines);
    throw RuntimeError(saved.Error().code, Joined(lines) + "\n" + saved.Error().reason);
  }
}

}  // namespace temporia
