#include "interchange/note_sync.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "interchange/note_files.h"
#include "interchange/stored_notes.h"
#include "support/case_name.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

namespace chrono = std::chrono;
namespace fs = std::filesystem;

constexpr std::string_view Identity = "0123456789abcdef0123456789abcdef";
const std::string Item = "20241205-0123456789abcdef0123456789abcdef@temporia.ics";

std::string ItemOf(int day) {
  return "202412" + std::string(day < 10 ? "0" : "") + std::to_string(day) + Item.substr(8);
}

struct Day {
  std::string title;
  std::vector<std::string> notes;
  bool operator==(const Day&) const = default;
};

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A note file in memory and a vdir with its state and conflict copies in a directory of their own.
class NoteSync : public ::testing::Test {
 protected:
  NoteSync() {
    char name[] = "/tmp/temporia-sync-XXXXXX";
    root_ = ::mkdtemp(name);
    fs::create_directory(Vdir());
    december_ = EmptyMonth(2024, 12);
  }
  ~NoteSync() override { fs::remove_all(root_); }

  fs::path Vdir() const { return root_ / "vdir"; }
  fs::path Conflicts() const { return root_ / "conflicts"; }
  fs::path State() const { return root_ / "state"; }

  // A day of December 2024 as the editors store it.
  void Note(int day, const std::string& title, const std::vector<std::string>& notes = {}) {
    Store(december_, day, TitleLine, title);
    for (int line = 2; line <= LinesPerDay; ++line)
      Store(december_, day, line, line - 2 < static_cast<int>(notes.size()) ? notes[line - 2] : "");
    const NumberedRecord record{0, december_};
    ASSERT_FALSE(file_.store.WriteMonthRecords({&record, 1}));
  }

  Day NoteOf(int day) {
    const std::vector<NoteDay> days = DaysWithNotes(ScanNoteFile(file_.store));
    for (const NoteDay& noteDay : days)
      if (noteDay.year == 2024 && noteDay.month == 12 && noteDay.day == day)
        return {noteDay.title, noteDay.notes};
    return {};
  }

  SyncReport Sync() {
    const SyncReport report = SyncNotes(file_.store, {Vdir(), State(), Conflicts()}, Identity,
                                        chrono::sys_days(chrono::year(2024) / 12 / 22),
                                        [](chrono::sys_seconds utc) { return utc; });
    // December as the sync left it, for the next change.
    MonthRecordBytes bytes{};
    std::copy_n(file_.Bytes().begin(), MonthRecordSize, bytes.begin());
    december_ = DecodeMonthRecord(bytes);
    return report;
  }

  // As vdirsyncer brings an item down: written beside it and renamed into place.
  void PutItem(std::string_view name, const std::string& summary,
               const std::string& description = "") const {
    const fs::path temporary = Vdir() / ".incoming";
    std::ofstream(temporary, std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:"
        << std::string(name.substr(0, name.size() - 4)) << "\r\nDTSTART;VALUE=DATE:20241205\r\n"
        << "SUMMARY:" << summary << "\r\n"
        << (description.empty() ? "" : "DESCRIPTION:" + description + "\r\n")
        << "END:VEVENT\r\nEND:VCALENDAR\r\n";
    fs::rename(temporary, Vdir() / name);
  }

  std::vector<std::string> Items() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Vdir()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<fs::path> ConflictCopies() const {
    std::vector<fs::path> copies;
    if (fs::exists(Conflicts()))
      for (const auto& entry : fs::directory_iterator(Conflicts())) copies.push_back(entry.path());
    return copies;
  }

  NoteFileOnDisk file_;
  MonthRecord december_;
  fs::path root_;
};

TEST_F(NoteSync, EveryDayWithTextBecomesOneItemAndAClearedDayRemovesIt) {
  Note(5, "Dentist", {"bring the card"});
  Note(24, "", {"", "presents"});
  const SyncReport first = Sync();
  EXPECT_EQ(first.itemsWritten, 2);
  EXPECT_EQ(Items(), (std::vector<std::string>{Item, ItemOf(24)}));
  const std::string item = ReadText(Vdir() / Item);
  EXPECT_NE(item.find("SUMMARY:Dentist\r\n"), std::string::npos) << item;
  EXPECT_NE(item.find("DESCRIPTION:bring the card\r\n"), std::string::npos) << item;

  const SyncReport again = Sync();
  EXPECT_EQ(again.itemsWritten + again.itemsRemoved + again.daysChanged, 0);

  Note(24, "");
  const SyncReport cleared = Sync();
  EXPECT_EQ(cleared.itemsRemoved, 1);
  EXPECT_EQ(cleared.itemsWritten, 0);
  EXPECT_EQ(Items(), std::vector<std::string>{Item});
}

// One day synced as "Dentist", then each side changed or not, then a sync.
struct ChangeCase {
  const char* name;
  const char* here;   // the title typed in the program; nullptr: left alone; "": day cleared
  const char* there;  // the summary brought into the vdir; nullptr: left alone; "": removed
  Day dayAfter;
  bool itemAfter;
  const char* itemSummary;  // of the item after the sync
  bool conflict;
};

const ChangeCase ChangeCases[] = {
    {"ChangedHere", "Dentist 9:00", nullptr, {"Dentist 9:00", {}}, true, "Dentist 9:00", false},
    {"ClearedHere", "", nullptr, {}, false, nullptr, false},
    {"ChangedThere", nullptr, "Dentist 10:00", {"Dentist 10:00", {}}, true, "Dentist 10:00", false},
    {"LongerThere",
     nullptr,
     "Dentist with Ann",
     {"Dentist with", {"Ann"}},
     true,
     "Dentist with Ann",
     false},
    {"RemovedThere", nullptr, "", {}, false, nullptr, false},
    {"ChangedAlikeOnBoth",
     "Dentist 9:00",
     "Dentist 9:00",
     {"Dentist 9:00", {}},
     true,
     "Dentist 9:00",
     false},
    {"ChangedOnBoth",
     "Dentist 9:00",
     "Dentist 10:00",
     {"Dentist 9:00", {}},
     true,
     "Dentist 9:00",
     true},
    {"ClearedHereChangedThere", "", "Dentist 10:00", {}, false, nullptr, true},
    {"ChangedHereRemovedThere",
     "Dentist 9:00",
     "",
     {"Dentist 9:00", {}},
     true,
     "Dentist 9:00",
     false},
};

class NoteSyncChange : public NoteSync, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(NoteSyncChange, TheSideThatChangedWinsAndTheNoteFileWinsAConflict) {
  const ChangeCase& change = GetParam();
  Note(5, "Dentist");
  Note(6, "Gym");
  ASSERT_EQ(Sync().itemsWritten, 2);
  if (change.here) Note(5, change.here);
  if (change.there && *change.there) PutItem(Item, change.there);
  if (change.there && !*change.there) fs::remove(Vdir() / Item);
  const std::string before = ReadText(Vdir() / Item);

  const SyncReport report = Sync();

  EXPECT_EQ(NoteOf(5), change.dayAfter);
  EXPECT_EQ(NoteOf(6), (Day{"Gym", {}})) << "another day is left alone";
  ASSERT_EQ(fs::exists(Vdir() / Item), change.itemAfter);
  if (change.itemSummary) {
    const std::string item = ReadText(Vdir() / Item);
    EXPECT_NE(item.find("SUMMARY:" + std::string(change.itemSummary) + "\r\n"), std::string::npos)
        << item;
  }
  const std::vector<fs::path> copies = ConflictCopies();
  EXPECT_EQ(report.conflicts, change.conflict ? 1 : 0);
  ASSERT_EQ(copies.size(), change.conflict ? 1u : 0u);
  if (change.conflict) {
    EXPECT_NE(ReadText(copies[0]).find(std::string("SUMMARY:") + change.there), std::string::npos);
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_NE(report.messages[0].find(copies[0].string()), std::string::npos) << report.messages[0];
  }
  EXPECT_EQ(report.itemsWritten + report.itemsRemoved, ReadText(Vdir() / Item) != before)
      << "at most the one item is written";

  const SyncReport again = Sync();
  EXPECT_EQ(again.itemsWritten + again.itemsRemoved + again.daysChanged + again.conflicts, 0);
  EXPECT_EQ(NoteOf(5), change.dayAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteSyncChange, ::testing::ValuesIn(ChangeCases), CaseName());

// A run cut short before the note file or the state were written leaves the state, or both, as
// they were before it; the next run must end where a whole run ends, without a conflict.
struct CutCase {
  const char* name;
  bool noteFileWritten;
};

class NoteSyncCut : public NoteSync, public ::testing::WithParamInterface<CutCase> {};

TEST_P(NoteSyncCut, TheNextRunFinishesTheJob) {
  Note(5, "Dentist");
  Note(6, "Gym");
  Note(7, "Choir");
  Sync();
  const std::string stateBefore = ReadText(State());
  const std::string notesBefore = file_.Bytes();
  Note(6, "Gym at 7");
  Note(7, "");
  Note(8, "Cinema");
  PutItem(Item, "Dentist 10:00");
  const std::string notesChanged = file_.Bytes();
  Sync();

  std::ofstream(State(), std::ios::binary) << stateBefore;
  if (!GetParam().noteFileWritten) std::ofstream(file_.Path(), std::ios::binary) << notesChanged;
  const SyncReport report = Sync();

  EXPECT_EQ(report.conflicts, 0);
  EXPECT_TRUE(report.messages.empty()) << report.messages[0];
  EXPECT_EQ(NoteOf(5), (Day{"Dentist 10:00", {}}));
  EXPECT_EQ(NoteOf(6), (Day{"Gym at 7", {}}));
  EXPECT_EQ(NoteOf(7), Day{});
  EXPECT_EQ(NoteOf(8), (Day{"Cinema", {}}));
  EXPECT_EQ(Items(), (std::vector<std::string>{Item, ItemOf(6), ItemOf(8)}));
  EXPECT_NE(file_.Bytes(), notesBefore);
  const SyncReport again = Sync();
  EXPECT_EQ(again.itemsWritten + again.itemsRemoved + again.daysChanged + again.conflicts, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteSyncCut,
                         ::testing::Values(CutCase{"BeforeTheState", true},
                                           CutCase{"BeforeTheNoteFile", false}),
                         CaseName());

TEST_F(NoteSync, AnEventFromElsewhereIsImportedOnceAndItsLaterChangesAreOnlyReported) {
  Note(5, "Dentist");
  std::ofstream(Vdir() / "phone-1234.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:phone-1234\r\nDTSTART:20241205T093000\r\n"
         "SUMMARY:Call Ann\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  const SyncReport first = Sync();
  EXPECT_EQ(first.eventsImported, 1);
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {"09:30 Call Ann"}}));
  EXPECT_NE(ReadText(Vdir() / Item).find("DESCRIPTION:09:30 Call Ann"), std::string::npos)
      << "the day as it is now goes out";

  Note(5, "Dentist");
  const SyncReport second = Sync();
  EXPECT_EQ(second.eventsImported, 0) << "cleared in the program, it does not come back";
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {}}));

  std::ofstream(Vdir() / "phone-1234.ics", std::ios::app) << "\r\n";
  const SyncReport changed = Sync();
  EXPECT_EQ(changed.daysChanged + changed.eventsImported, 0);
  ASSERT_EQ(changed.messages.size(), 1u);
  EXPECT_NE(changed.messages[0].find("phone-1234.ics changed"), std::string::npos);
  EXPECT_TRUE(Sync().messages.empty()) << "reported once";

  fs::remove(Vdir() / "phone-1234.ics");
  const SyncReport removed = Sync();
  ASSERT_EQ(removed.messages.size(), 1u);
  EXPECT_NE(removed.messages[0].find("was removed"), std::string::npos);
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {}}));
}

TEST_F(NoteSync, AnEmptyNoteFileIsFilledFromItsVdirAndAgreeingSidesAreTakenAsTheyAre) {
  PutItem(Item, "Dentist", "bring the card\\nand the letter");
  Note(6, "Gym");
  Sync();
  ASSERT_TRUE(fs::remove(State()));
  const std::string items = ReadText(Vdir() / Item) + ReadText(Vdir() / ItemOf(6));
  const SyncReport report = Sync();
  EXPECT_EQ(report.itemsWritten + report.itemsRemoved + report.daysChanged + report.conflicts, 0);
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {"bring the card", "and the letter"}}));
  EXPECT_EQ(ReadText(Vdir() / Item) + ReadText(Vdir() / ItemOf(6)), items);
}

TEST_F(NoteSync, AStateItCannotTrustStopsTheSyncBeforeAnythingIsWritten) {
  Note(5, "Dentist");
  const struct {
    std::string state;
    std::string reason;
  } cases[] = {
      {"temporia-notes sync state 1\ndirectory /elsewhere\n", "synced with /elsewhere"},
      {"temporia-notes sync state 1\nidentity 00000000000000000000000000000000\n",
       "identity is not the one of its last sync"},
      {"temporia-notes sync state 1\nday 20000 zz tag\n", "line 2: damaged"},
      {"something else\n", "no sync state"},
  };
  for (const auto& bad : cases) {
    std::ofstream(State(), std::ios::binary) << bad.state;
    const SyncReport report = Sync();
    EXPECT_NE(report.refusal.find(bad.reason), std::string::npos) << report.refusal;
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(ReadText(State()), bad.state);
  }
}

TEST_F(NoteSync, AVdirEmptiedWholeClearsNoDay) {
  Note(5, "Dentist");
  Note(6, "Gym");
  Sync();
  for (const std::string& name : Items()) fs::remove(Vdir() / name);
  const SyncReport report = Sync();
  EXPECT_NE(report.refusal.find("is empty, but the last sync left 2 events there"),
            std::string::npos)
      << report.refusal;
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {}}));
  fs::remove(State());
  EXPECT_EQ(Sync().itemsWritten, 2);
}

}  // namespace
}  // namespace temporia::testing
