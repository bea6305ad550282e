/*
 * Drives SyncNotes between a note file and a vdir on the fake machine and checks where the changes
 * of each side end up. A test types days with Note, puts items into the vdir as vdirsyncer would
 * bring them, syncs, and reads days, items, state and conflict copies back. The fixture holds one
 * December 2024 record, which Note changes and TrySync loads again from the note file, so each
 * edit builds on what the last sync left. Several tests end with one more sync that must find
 * nothing to do.
 */
#include "interchange/note_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "interchange/icalendar_writer.h"
#include "interchange/note_files.h"
#include "interchange/stored_notes.h"
#include "platform/dos_errors.h"
#include "support/case_name.h"
#include "support/earlier_sync_state.h"
#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

namespace chrono = std::chrono;
namespace fs = std::filesystem;

constexpr std::string_view Identity = "0123456789abcdef0123456789abcdef";
// The item of 5 December, the day most tests work on: its event's UID with ".ics" after it.
const std::string Item = "20241205-0123456789abcdef0123456789abcdef@temporia.ics";

std::string ItemOf(int day) {
  return "202412" + std::string(day < 10 ? "0" : "") + std::to_string(day) + Item.substr(8);
}

// What a day should hold, without the padding of the record. A default Day stands for one without
// text, which is also what NoteOf returns when it finds none.
struct Day {
  std::string title;
  std::vector<std::string> notes;
  bool operator==(const Day&) const = default;
};

// GoogleTest calls this to show a Day in a failed comparison, for instance "Dentist with" / "Ann",
// each in its quotes.
void PrintTo(const Day& day, std::ostream* out) {
  *out << '"' << day.title << '"';
  for (const std::string& note : day.notes) *out << " / \"" << note << '"';
}

// A file that is not there reads as an empty string. The tests rely on it when they compare an
// item before and after a sync that removes or creates it.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// An event as a phone makes it: a UID of its own, a file name of vdirsyncer's choosing.
void PutPhoneEvent(const fs::path& path, const std::string& start, const std::string& summary) {
  // The UID is the file's name without its extension, so a second call with the same path changes
  // the same event and does not make another. start may be a time such as 20241209T093000 or a
  // bare date such as 20241210.
  std::ofstream(path.string() + ".part", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:" << path.stem().string()
      << "\r\nDTSTART:" << start << "\r\nSUMMARY:" << summary
      << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  fs::rename(path.string() + ".part", path);
}

// A note file, a vdir, its state and its conflict copies on the fake machine, the sync reaching
// them through its files.
class NoteSync : public ::testing::Test {
 protected:
  NoteSync() {
    fs::create_directory(Vdir());
    // The empty file has to be there before the open, which would otherwise not report an existing
    // one. The vdir is created as well, while the state and the conflict copies are left for the
    // sync to make.
    machine_.WriteFile(NoteFile, "");
    if (store_.Open(machine_.files, NoteFile).Take().outcome != NoteFileOpened::Existing)
      throw std::runtime_error("the note file did not open");
    december_ = EmptyMonth(2024, 12);
  }
  ~NoteSync() override { store_.Close(); }

  static constexpr const char* NoteFile = "NOTEFILE.TPR";
  fs::path Vdir() const { return machine_.Directory() / "vdir"; }
  fs::path Conflicts() const { return machine_.Directory() / "conflicts"; }
  fs::path State() const { return machine_.Directory() / "state"; }
  std::string NoteBytes() const { return machine_.FileBytes(NoteFile); }

  // A day of December 2024 as the editors store it.
  void Note(int day, const std::string& title, const std::vector<std::string>& notes = {}) {
    Store(december_, day, TitleLine, title);
    for (int line = 2; line <= LinesPerDay; ++line)
      Store(december_, day, line, line - 2 < static_cast<int>(notes.size()) ? notes[line - 2] : "");
    // December is always record 0, the only month these tests type in. The whole record is
    // written, so december_ must match the file beforehand or the other days would go back to an
    // older text.
    const NumberedRecord record{0, december_};
    ASSERT_TRUE(store_.WriteMonthRecords({&record, 1}));
  }

  Day NoteOf(int day) {
    const std::vector<NoteDay> days = DaysWithNotes(ScanNoteFile(store_));
    for (const NoteDay& noteDay : days)
      if (noteDay.year == 2024 && noteDay.month == 12 && noteDay.day == day)
        return {noteDay.title, noteDay.notes};
    return {};
  }

  // The files are a parameter so that a test can have the sync meet a failing disk. The clock is
  // fixed, and the conversion from UTC returns its argument, so results do not depend on the
  // machine's time zone.
  Result<SyncReport, SyncFailure> TrySync(HostFiles& files) {
    messages_.clear();
    Result<SyncReport, SyncFailure> report = SyncNotes(
        files, store_, {Vdir(), State(), Conflicts()}, Identity,
        chrono::sys_days(chrono::year(2024) / 12 / 22), [](chrono::sys_seconds utc) { return utc; },
        [&](const std::string& message) { messages_.push_back(message); });
    // December as the sync left it, for the next change.
    const std::string notes = NoteBytes();
    MonthRecordBytes bytes{};
    // A sync that found no notes and imported none leaves the file empty; december_ then stays as
    // it was. A failed sync is loaded too, since it may have saved months before it stopped.
    if (notes.size() >= MonthRecordSize) {
      std::copy_n(notes.begin(), MonthRecordSize, bytes.begin());
      december_ = DecodeMonthRecord(bytes);
    }
    return report;
  }
  Result<SyncReport, SyncFailure> TrySync() { return TrySync(machine_.files); }
  // A sync's report, with the messages it gave.
  struct Synced : SyncReport {
    std::vector<std::string> messages;
  };
  // For syncs that have to succeed; a test that expects a refusal calls TrySync and looks at the
  // error.
  Synced Sync() {
    SyncReport report = TrySync().Take();
    // The messages are moved out, and TrySync clears the member before it is filled again.
    return {report, std::move(messages_)};
  }

  // As vdirsyncer brings an item down: written beside it and renamed into place.
  void PutItem(std::string_view name, const std::string& summary,
               const std::string& description = "") const {
    // The UID is the name without its last four characters, ".ics", so the name must end in that.
    // The event lies on 5 December whatever the name says, which is why the tests pass it Item
    // only.
    const fs::path temporary = Vdir() / ".incoming";
    std::ofstream(temporary, std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:"
        << std::string(name.substr(0, name.size() - 4)) << "\r\nDTSTART;VALUE=DATE:20241205\r\n"
        << "SUMMARY:" << summary << "\r\n"
        << (description.empty() ? "" : "DESCRIPTION:" + description + "\r\n")
        << "END:VEVENT\r\nEND:VCALENDAR\r\n";
    fs::rename(temporary, Vdir() / name);
  }

  // Sorted, because a directory is listed in no fixed order. Every entry is returned, so a
  // temporary file left behind by a sync would show up in the comparisons.
  std::vector<std::string> Items() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Vdir()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The directory need not exist until there is a conflict, and iterating over a missing one would
  // throw.
  std::vector<fs::path> ConflictCopies() const {
    std::vector<fs::path> copies;
    if (fs::exists(Conflicts()))
      for (const auto& entry : fs::directory_iterator(Conflicts())) copies.push_back(entry.path());
    return copies;
  }

  FakeMachine machine_;
  NoteFileStore store_;
  MonthRecord december_;
  std::vector<std::string> messages_;  // of the last sync
};

TEST_F(NoteSync, EveryDayWithTextBecomesOneItemAndAClearedDayRemovesIt) {
  Note(5, "Dentist", {"bring the card"});
  Note(24, "", {"", "presents"});
  const Synced first = Sync();
  EXPECT_EQ(first.itemsWritten, 2);
  EXPECT_EQ(Items(), (std::vector<std::string>{Item, ItemOf(24)}));
  const std::string item = ReadText(Vdir() / Item);
  EXPECT_NE(item.find("SUMMARY:Dentist\r\n"), std::string::npos) << item;
  EXPECT_NE(item.find("DESCRIPTION:bring the card\r\n"), std::string::npos) << item;

  const Synced again = Sync();
  // One sum checks that all the counts are zero, as none of them goes below it.
  EXPECT_EQ(again.itemsWritten + again.itemsRemoved + again.daysChanged, 0);

  Note(24, "");
  const Synced cleared = Sync();
  EXPECT_EQ(cleared.itemsRemoved, 1);
  EXPECT_EQ(cleared.itemsWritten, 0);
  EXPECT_EQ(Items(), std::vector<std::string>{Item});
}

// One day synced as "Dentist", then each side changed or not, then a sync.
struct ChangeCase {
  const char* name;
  const char* here;   // the title typed in the program; nullptr: left alone; "": day cleared
  const char* there;  // the summary brought into the vdir; nullptr: left alone; "": removed
  // What day 5 and its item must be after the sync; itemSummary is null where no item is left.
  Day dayAfter;
  bool itemAfter;
  const char* itemSummary;  // of the item after the sync
  bool conflict;
};

// A conflict needs a text on the other side that would be lost. The same change on both sides is
// none, nor is a removal there against an edit here, where the note file's text is simply uploaded
// again. Clearing the day against an edit there is one: the item goes and its summary is kept as a
// copy. "Dentist with Ann" is too long for the 13 characters of a title and runs on into a note
// line.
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
  // Beside showing that other days are left alone, this keeps the vdir from being empty when the
  // item of day 5 is removed, which the sync would refuse.
  Note(6, "Gym");
  ASSERT_EQ(Sync().itemsWritten, 2);
  if (change.here) Note(5, change.here);
  if (change.there && *change.there) PutItem(Item, change.there);
  if (change.there && !*change.there) fs::remove(Vdir() / Item);
  // Read after the change there and before the sync, so that a difference later on is the sync's
  // own work.
  const std::string before = ReadText(Vdir() / Item);

  const Synced report = Sync();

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
    // The copy holds the side that lost, the item's text, and the one message says where it is.
    EXPECT_NE(ReadText(copies[0]).find(std::string("SUMMARY:") + change.there), std::string::npos);
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_NE(report.messages[0].find(copies[0].string()), std::string::npos) << report.messages[0];
  }
  // The comparison counts as 0 or 1. A removed item reads as empty afterwards and one uploaded
  // again read as empty before, so both count as a change like any rewrite.
  EXPECT_EQ(report.itemsWritten + report.itemsRemoved, ReadText(Vdir() / Item) != before)
      << "at most the one item is written";

  const Synced again = Sync();
  EXPECT_EQ(again.itemsWritten + again.itemsRemoved + again.daysChanged + again.conflicts, 0);
  EXPECT_EQ(NoteOf(5), change.dayAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteSyncChange, ::testing::ValuesIn(ChangeCases), CaseName());

// A run cut short before the note file or the state were written leaves the state, or both, as
// they were before it; the next run must end where a whole run ends, without a conflict and
// without taking the lines a phone's event moved for lines edited in the calendar.
struct CutCase {
  const char* name;
  // Whether the interrupted run got as far as saving the note file; if not, both the note file and
  // the state are put back.
  bool noteFileWritten;
};

class NoteSyncCut : public NoteSync, public ::testing::WithParamInterface<CutCase> {};

TEST_P(NoteSyncCut, TheNextRunFinishesTheJob) {
  Note(5, "Dentist");
  Note(6, "Gym");
  Note(7, "Choir");
  const fs::path phone = Vdir() / "phone-1234.ics", gone = Vdir() / "phone-5678.ics";
  PutPhoneEvent(phone, "20241209T093000", "Call Ann");
  // "Choir practice" has 14 characters, one more than a title holds, so it takes two lines of day
  // 10.
  PutPhoneEvent(gone, "20241210", "Choir practice");
  Sync();
  ASSERT_EQ(NoteOf(10), (Day{"Choir", {"practice"}}));
  const std::string stateBefore = ReadText(State());
  const std::string notesBefore = NoteBytes();
  // Changes of every kind between the two syncs: here a day edited, one cleared and one new; there
  // our item edited, the phone's event moved from the 9th to the 12th, and another removed.
  Note(6, "Gym at 7");
  Note(7, "");
  Note(8, "Cinema");
  PutItem(Item, "Dentist 10:00");
  PutPhoneEvent(phone, "20241212T100000", "Call Ann");
  fs::remove(gone);
  // The note file with the user's edits but without anything the second sync brings in, as a run
  // stopped before saving it would leave it.
  const std::string notesChanged = NoteBytes();
  Sync();

  // The vdir stays as the whole run left it and only the state goes back, so the next run sees
  // items that differ from what the state remembers but agree with what it would write itself.
  std::ofstream(State(), std::ios::binary) << stateBefore;
  if (!GetParam().noteFileWritten) machine_.WriteFile(NoteFile, notesChanged);
  const Synced report = Sync();

  EXPECT_EQ(report.conflicts, 0);
  EXPECT_TRUE(report.messages.empty()) << report.messages[0];
  EXPECT_EQ(NoteOf(5), (Day{"Dentist 10:00", {}}));
  EXPECT_EQ(NoteOf(6), (Day{"Gym at 7", {}}));
  EXPECT_EQ(NoteOf(7), Day{});
  EXPECT_EQ(NoteOf(8), (Day{"Cinema", {}}));
  EXPECT_EQ(NoteOf(9), Day{});
  EXPECT_EQ(NoteOf(10), Day{});
  // The moved event leaves day 9 and appears here once, not a second time from the repeated run.
  // On an empty day its summary is the title and its time goes on the next line.
  EXPECT_EQ(NoteOf(12), (Day{"Call Ann", {"10:00"}}));
  EXPECT_EQ(Items(), (std::vector<std::string>{Item, ItemOf(6), ItemOf(8), "phone-1234.ics"}));
  // The runs did change the note file, so the days compared above are not merely those of the
  // first sync.
  EXPECT_NE(NoteBytes(), notesBefore);
  const Synced again = Sync();
  EXPECT_EQ(again.itemsWritten + again.itemsRemoved + again.daysChanged + again.conflicts, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteSyncCut,
                         ::testing::Values(CutCase{"BeforeTheState", true},
                                           CutCase{"BeforeTheNoteFile", false}),
                         CaseName());

// The machine's files with a vdir that takes no new file, as when its disk is full.
class FullVdir : public HostFiles {
 public:
  // Holds the files by reference, so they must outlive it. Everything but CreateUnique is passed
  // straight on.
  FullVdir(HostFiles& files, std::string vdir) : files_(files), vdir_(std::move(vdir)) {}
  Result<std::unique_ptr<HostFile>> Open(std::string_view path, FileMode mode) override {
    return files_.Open(path, mode);
  }
  Result<> Remove(std::string_view path) override { return files_.Remove(path); }
  Result<> Rename(std::string_view from, std::string_view to) override {
    return files_.Rename(from, to);
  }
  std::optional<FileIdentity> IdentityOf(std::string_view path) override {
    return files_.IdentityOf(path);
  }
  Result<std::string> FullNameOf(std::string_view path) override { return files_.FullNameOf(path); }
  Result<> MakeDirectory(std::string_view path) override { return files_.MakeDirectory(path); }
  Result<> ListDirectory(std::string_view path,
                         const std::function<void(std::string_view)>& visit) override {
    return files_.ListDirectory(path, visit);
  }
  std::optional<FileStatus> StatusOf(std::string_view path) override {
    return files_.StatusOf(path);
  }
  Result<UniqueFile> CreateUnique(std::string_view start) override {
    // Compared as text, so vdir_ must be spelled the way the sync spells it. Paths elsewhere still
    // get their files, so only writing items fails.
    if (start.starts_with(vdir_))
      return Failure{DiskWriteError, std::string(start) + ": No space left on device"};
    return files_.CreateUnique(start);
  }
  Result<> Replace(std::string_view from, std::string_view to) override {
    return files_.Replace(from, to);
  }
  Result<> FlushDirectory(std::string_view path, DirectoryFlush what) override {
    return files_.FlushDirectory(path, what);
  }

 private:
  HostFiles& files_;
  std::string vdir_;
};

// Stopped while it writes the items, the sync has saved the months the note file holds, which the
// items it followed went into, and not the state; the next run finds their text there and finishes
// the job.
TEST_F(NoteSync, AVdirThatTakesNoItemStopsTheSyncAndTheNextRunFinishesIt) {
  Note(5, "Dentist");
  PutPhoneEvent(Vdir() / "phone-1234.ics", "20241206T093000", "Call Ann");
  // In its canonical form, as the sync names its paths; with another spelling the prefix would not
  // match and no write would fail.
  const std::string vdir = fs::canonical(Vdir()).string();
  FullVdir full(machine_.files, vdir);

  const Result<SyncReport, SyncFailure> stopped = TrySync(full);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.Error().code, DiskWriteError);
  EXPECT_EQ(stopped.Error().reason, vdir + "/" + Item + ": No space left on device");
  EXPECT_EQ(NoteOf(6), (Day{"Call Ann", {"09:30"}}));
  EXPECT_FALSE(fs::exists(State()));
  // Nothing half written is left in the vdir, and the phone's item is still there.
  EXPECT_EQ(Items(), std::vector<std::string>{"phone-1234.ics"});

  const Synced done = Sync();
  // Only the day's own item was missing. The phone's event, whose text was saved by the stopped
  // run, gets no second copy of its lines.
  EXPECT_EQ(done.itemsWritten, 1);
  EXPECT_EQ(done.eventsImported, 0) << "its text is there already";
  EXPECT_TRUE(done.messages.empty()) << done.messages[0];
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {}}));
  EXPECT_EQ(NoteOf(6), (Day{"Call Ann", {"09:30"}}));
  EXPECT_EQ(Items(), (std::vector<std::string>{Item, "phone-1234.ics"}));
}

TEST_F(NoteSync, AnEventFromElsewhereStaysItselfAndItsChangesFollowIntoItsLines) {
  const fs::path phone = Vdir() / "phone-1234.ics";
  Note(5, "Dentist");
  PutPhoneEvent(phone, "20241205T093000", "Call Ann");
  const Synced first = Sync();
  EXPECT_EQ(first.eventsImported, 1);
  // The title is taken, so the event goes on a note line with its time in front.
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {"09:30 Call Ann"}}));
  // Kept to compare after each step: whatever the phone's event does, the item of day 5 must stay
  // the same to the byte.
  const std::string ours = ReadText(Vdir() / Item);
  EXPECT_EQ(ours.find("Call Ann"), std::string::npos) << "our event carries the day's own text";

  struct Step {
    std::string start, summary;  // of the phone's event; empty: removed
    Day day5, day12;
  };
  const Step steps[] = {
      {"20241205T093000", "Call Ann and Bob", {"Dentist", {"09:30 Call Ann and", "Bob"}}, {}},
      {"20241212T093000", "Call Ann and Bob", {"Dentist", {}}, {"Call Ann and", {"09:30 Bob"}}},
      {"", "", {"Dentist", {}}, {}},
  };
  for (const Step& step : steps) {
    if (step.start.empty())
      fs::remove(phone);
    else
      PutPhoneEvent(phone, step.start, step.summary);
    const Synced report = Sync();
    EXPECT_TRUE(report.messages.empty()) << report.messages[0];
    EXPECT_EQ(NoteOf(5), step.day5) << step.start;
    EXPECT_EQ(NoteOf(12), step.day12) << step.start;
    EXPECT_EQ(Items().size(), step.start.empty() ? 1u : 2u) << "no event of ours for day 12";
    EXPECT_EQ(ReadText(Vdir() / Item), ours) << "the day's own text did not change";
    // The state must have followed the step as well, or the lines would be taken out or put in
    // again here.
    const Synced again = Sync();
    EXPECT_EQ(again.itemsWritten + again.itemsRemoved + again.daysChanged + again.eventsImported,
              0);
  }
}

// What is amiss with an item outside its events names no event, so the item is named instead.
TEST_F(NoteSync, AnItemCutShortIsNamedAndItsWholeEventsComeIn) {
  // The event is whole and only the closing END:VCALENDAR is missing, so the day is filled
  // although there is something to report.
  std::ofstream(Vdir() / "cut.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:cut\r\nDTSTART;VALUE=DATE:20241205\r\n"
         "SUMMARY:Cut\r\nEND:VEVENT\r\n";
  const Synced report = Sync();
  EXPECT_EQ(NoteOf(5), (Day{"Cut", {}}));
  ASSERT_EQ(report.messages.size(), 1u);
  EXPECT_TRUE(report.messages[0].ends_with(
      "/cut.ics: the file ends before END:VCALENDAR; it may have been cut short"))
      << report.messages[0];
}

TEST_F(NoteSync, ALineOfAnEventEditedInTheCalendarStaysAndIsNamedByTheEvent) {
  const fs::path phone = Vdir() / "phone-1234.ics";
  Note(5, "Dentist");
  PutPhoneEvent(phone, "20241205T093000", "Call Ann");
  Sync();
  // One character more and the line is no longer the one the event brought, so it passes to the
  // day and goes out with our item.
  Note(5, "Dentist", {"09:30 Call Ann!"});
  Sync();
  EXPECT_NE(ReadText(Vdir() / Item).find("DESCRIPTION:09:30 Call Ann!"), std::string::npos)
      << "the edited line is the day's own text";
  PutPhoneEvent(phone, "20241205T093000", "Call Ann");
  const Synced savedAgain = Sync();
  EXPECT_EQ(savedAgain.messages.size() + savedAgain.conflicts + savedAgain.daysChanged, 0u)
      << "saved again as it was, it brings nothing new";

  // A real change this time. The line it would replace has been edited, so that stays, the new one
  // is added below it, and the message names both the event and the edited text.
  PutPhoneEvent(phone, "20241205T100000", "Call Ann");
  const Synced changed = Sync();
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {"09:30 Call Ann!", "10:00 Call Ann"}}));
  ASSERT_EQ(changed.messages.size(), 1u);
  EXPECT_NE(changed.messages[0].find("\"Call Ann\" 2024-12-05: changed elsewhere, but \"09:30 "
                                     "Call Ann!\" was edited in the calendar"),
            std::string::npos)
      << changed.messages[0];
  ASSERT_EQ(ConflictCopies().size(), 1u);
  EXPECT_NE(changed.messages[0].find(ConflictCopies()[0].string()), std::string::npos);

  // The new line is edited too before the event goes, so there is none left that the removal may
  // take out.
  Note(5, "Dentist", {"09:30 Call Ann!", "10:00 Call Ann?"});
  fs::remove(phone);
  const Synced removed = Sync();
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {"09:30 Call Ann!", "10:00 Call Ann?"}}));
  ASSERT_EQ(removed.messages.size(), 1u);
  EXPECT_NE(removed.messages[0].find("\"Call Ann\" 2024-12-05: removed elsewhere, but \"10:00 Call "
                                     "Ann?\" was edited"),
            std::string::npos)
      << removed.messages[0];
  // Both lines are now the day's own and go out in its item; iCalendar writes the line break
  // between them as a backslash and an n.
  EXPECT_NE(ReadText(Vdir() / Item).find("DESCRIPTION:09:30 Call Ann!\\n10:00 Call Ann?"),
            std::string::npos);
}

// The event of a day as another note file on the same calendar wrote it, under the name vdirsyncer
// gives an item whose UID holds an "@".
void PutOthersEvent(const fs::path& path, const std::string& identity, const std::string& summary) {
  // The UID has the form of our own, a date, an identity and "@temporia", but with the other
  // file's identity. The path is up to the caller, so the name need not match the UID.
  std::ofstream(path.string() + ".part", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:20241205-" << identity
      << "@temporia\r\nDTSTART;VALUE=DATE:20241205\r\nSUMMARY:" << summary
      << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  fs::rename(path.string() + ".part", path);
}

TEST_F(NoteSync, AnotherNoteFilesEventOfADayIsTakenAsThisOnesAndTwoOfADayBecomeOne) {
  const std::string other(32, 'e');
  const fs::path theirs = Vdir() / "5c1d0e7e-random.ics";
  PutOthersEvent(theirs, other, "Dentist");
  const Synced adopted = Sync();
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {}}));
  // The event stands for day 5 already, so no second one is uploaded beside it.
  EXPECT_EQ(adopted.itemsWritten, 0);
  EXPECT_EQ(Items(), std::vector<std::string>{theirs.filename()});

  Note(5, "Dentist 9:00");
  Sync();
  EXPECT_EQ(Items(), std::vector<std::string>{theirs.filename()});
  const std::string item = ReadText(theirs);
  // The edit goes into their item under its own UID and file name; a UID of ours would make it a
  // different event for the other note file.
  EXPECT_NE(item.find("UID:20241205-" + other + "@temporia"), std::string::npos) << item;
  EXPECT_NE(item.find("SUMMARY:Dentist 9:00"), std::string::npos) << item;

  // A third note file made one of its own for the same day before it saw this one.
  PutOthersEvent(Vdir() / "0-first.ics", std::string(32, 'a'), "Dentist 10:00");
  // Two items now stand for day 5. Sorted by name, "0-first.ics" comes before
  // "5c1d0e7e-random.ics", so it remains and the other is removed.
  const Synced merged = Sync();
  EXPECT_EQ(merged.conflicts, 0);
  EXPECT_EQ(NoteOf(5), (Day{"Dentist 10:00", {}})) << "unchanged here, the other's text comes";
  EXPECT_EQ(Items(), std::vector<std::string>{"0-first.ics"}) << "the first name stays";
  const Synced again = Sync();
  EXPECT_EQ(again.itemsWritten + again.itemsRemoved + again.daysChanged + again.conflicts, 0);
}

using testing::EarlierHash;
using testing::TagOf;

TEST_F(NoteSync, AStateOfTheEarlierFormIsCarriedOverWithoutCopies) {
  // What the earlier form left: the phone's event imported into day 5 beside the day's own
  // title, day 6 the phone's alone, and each whole day uploaded again as an event of ours.
  Note(5, "Dentist", {"09:30 Call Ann"});
  Note(6, "Choir");
  PutPhoneEvent(Vdir() / "phone-1234.ics", "20241205T093000", "Call Ann");
  std::ofstream(Vdir() / "choir.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:choir\r\nDTSTART;VALUE=DATE:20241206\r\n"
         "SUMMARY:Choir\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  std::ostringstream ours;
  std::vector<std::string> warnings;
  WriteICalendar(ours, {{2024, 12, 5, "Dentist", {"09:30 Call Ann"}}}, {}, Identity, warnings);
  std::ofstream(Vdir() / Item, std::ios::binary) << ours.str();
  // Empties the stream for the second calendar; without this the item of day 6 would hold both.
  ours.str("");
  WriteICalendar(ours, {{2024, 12, 6, "Choir", {}}}, {}, Identity, warnings);
  std::ofstream(Vdir() / ItemOf(6), std::ios::binary) << ours.str();
  // Days are written in the state as their number since 1 January 1970, which makes 5 December
  // 2024 day 20062.
  const int day5 =
      static_cast<int>(chrono::sys_days(chrono::year(2024) / 12 / 5).time_since_epoch().count());
  // One line for each day, with its number, the hash of its text and the tag of its item, and one
  // for each foreign item, with its tag and name. Hashes and tags must match the notes and files
  // set up above, or the sync would see changes on both sides.
  std::ofstream(State(), std::ios::binary)
      << "temporia-notes sync state 1\ndirectory " << fs::canonical(Vdir()).string()
      << "\nidentity " << Identity << "\nday " << day5 << ' '
      << EarlierHash({"Dentist", "09:30 Call Ann"}) << ' ' << TagOf(Vdir() / Item) << "\nday "
      << day5 + 1 << ' ' << EarlierHash({"Choir"}) << ' '
      << TagOf(Vdir() / ItemOf(6))
      // The items out of name order, as a state written by hand may give them.
      << "\nforeign " << TagOf(Vdir() / "phone-1234.ics") << " phone-1234.ics\nforeign "
      << TagOf(Vdir() / "choir.ics") << " choir.ics\n";

  const Synced carried = Sync();
  EXPECT_EQ(carried.conflicts + carried.daysChanged + carried.eventsImported, 0);
  EXPECT_TRUE(carried.messages.empty()) << carried.messages[0];
  // Day 6 is the phone's text alone, so its item of ours goes. Day 5 keeps one, rewritten without
  // the phone's line.
  EXPECT_EQ(Items(), (std::vector<std::string>{Item, "choir.ics", "phone-1234.ics"}));
  const std::string item = ReadText(Vdir() / Item);
  EXPECT_NE(item.find("SUMMARY:Dentist"), std::string::npos) << item;
  EXPECT_EQ(item.find("Call Ann"), std::string::npos) << item;
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {"09:30 Call Ann"}}));
  EXPECT_EQ(NoteOf(6), (Day{"Choir", {}}));
  // The header is 28 characters with its line break; the old state has been replaced by one of the
  // newer form.
  EXPECT_EQ(ReadText(State()).substr(0, 28), "temporia-notes sync state 2\n");
  const Synced again = Sync();
  EXPECT_EQ(again.itemsWritten + again.itemsRemoved + again.daysChanged + again.conflicts, 0);
}

TEST_F(NoteSync, AnEmptyNoteFileIsFilledFromItsVdirAndAgreeingSidesAreTakenAsTheyAre) {
  PutItem(Item, "Dentist", "bring the card\\nand the letter");
  Note(6, "Gym");
  Sync();
  // Without a state the next sync cannot know which side changed. Both hold the same text, so it
  // must take them as agreeing and not as a conflict.
  ASSERT_TRUE(fs::remove(State()));
  const std::string items = ReadText(Vdir() / Item) + ReadText(Vdir() / ItemOf(6));
  const Synced report = Sync();
  EXPECT_EQ(report.itemsWritten + report.itemsRemoved + report.daysChanged + report.conflicts, 0);
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {"bring the card", "and the letter"}}));
  EXPECT_EQ(ReadText(Vdir() / Item) + ReadText(Vdir() / ItemOf(6)), items);
}

TEST_F(NoteSync, AStateItCannotTrustStopsTheSyncBeforeAnythingIsWritten) {
  Note(5, "Dentist");
  // Each state is refused for its own reason: another vdir, another note file's identity, a
  // damaged line, named by its number, and no header at all.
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
    const Result<SyncReport, SyncFailure> report = TrySync();
    ASSERT_FALSE(report);
    EXPECT_NE(report.Error().reason.find(bad.reason), std::string::npos) << report.Error().reason;
    // Day 5 is waiting to be uploaded, so an empty vdir shows that the sync stopped before it
    // wrote an item.
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(ReadText(State()), bad.state);
  }
}

TEST_F(NoteSync, AVdirEmptiedWholeClearsNoDay) {
  Note(5, "Dentist");
  Note(6, "Gym");
  Sync();
  for (const std::string& name : Items()) fs::remove(Vdir() / name);
  // Taken at its word, the empty vdir would mean that both events were removed and both days are
  // to be cleared. The sync stops instead.
  const Result<SyncReport, SyncFailure> report = TrySync();
  ASSERT_FALSE(report);
  EXPECT_NE(report.Error().reason.find("is empty, but the last sync left 2 events there"),
            std::string::npos)
      << report.Error().reason;
  EXPECT_EQ(NoteOf(5), (Day{"Dentist", {}}));
  // With the state gone nothing is remembered of the earlier items, so the same empty vdir is
  // filled from the notes.
  fs::remove(State());
  EXPECT_EQ(Sync().itemsWritten, 2);
}

}  // namespace
}  // namespace temporia::testing
