// Saves cut short wherever they can be, and note files that are no longer the file the program
// opened: a record is on the disk whole or not at all, and nothing is written into the void.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/note_file.h"
#include "files/note_file_dialog.h"
#include "files/save_journal.h"
#include "files/stored_records.h"
#include "platform/dos_errors.h"
#include "platform/runtime_error.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

namespace fs = std::filesystem;

// The program killed at that point: nothing after it runs, not even the cleaning up.
struct Killed {};

// Host files on which the program is killed at a given step of a save: each write, flush, cut or
// removal is a step, and the write it is killed in gets only its first half to the file.
class KilledFiles : public HostFiles {
 public:
  KilledFiles(HostFiles& files, int steps) : files_(files), stepsLeft_(steps) {}

  Result<std::unique_ptr<HostFile>> Open(std::string_view dosPath, FileMode mode) override {
    Result<std::unique_ptr<HostFile>> file = files_.Open(dosPath, mode);
    if (!file) return file;
    return std::unique_ptr<HostFile>(std::make_unique<File>(std::move(*file), *this));
  }
  Result<> Remove(std::string_view dosPath) override {
    Step();
    return files_.Remove(dosPath);
  }
  Result<> Rename(std::string_view from, std::string_view to) override {
    return files_.Rename(from, to);
  }
  std::optional<FileIdentity> IdentityOf(std::string_view dosPath) override {
    return files_.IdentityOf(dosPath);
  }

  // Counting starts once the file is open, so that the saves are what is cut short.
  void Arm() { armed_ = true; }

 private:
  class File : public HostFile {
   public:
    File(std::unique_ptr<HostFile> file, KilledFiles& files)
        : file_(std::move(file)), files_(files) {}
    std::size_t Read(std::span<std::uint8_t> into) override { return file_->Read(into); }
    void Write(std::span<const std::uint8_t> bytes) override {
      if (files_.LastStep()) {
        file_->Write(bytes.first(bytes.size() / 2));
        throw Killed{};
      }
      file_->Write(bytes);
    }
    void Seek(std::uint64_t offset) override { file_->Seek(offset); }
    void SkipHole() override { file_->SkipHole(); }
    std::uint64_t Size() override { return file_->Size(); }
    void Flush() override {
      files_.Step();
      file_->Flush();
    }
    Result<> Truncate(std::uint64_t size) override {
      files_.Step();
      return file_->Truncate(size);
    }
    Result<> TryLock() override { return file_->TryLock(); }
    FileIdentity Identity() override { return file_->Identity(); }
    std::string FullName() override { return file_->FullName(); }

   private:
    std::unique_ptr<HostFile> file_;
    KilledFiles& files_;
  };

  bool LastStep() { return armed_ && stepsLeft_-- == 0; }
  void Step() {
    if (LastStep()) throw Killed{};
  }

  HostFiles& files_;
  int stepsLeft_;
  bool armed_ = false;
};

class NoteFileSafetyTest : public ProgramTest {
 protected:
  // The file as the next TEMPORIA finds it, once its open has put right what it could.
  std::string AsNextOpenFindsIt() {
    NoteFileStore next;
    repairs = next.Open(machine.files, ".\\", "NOTEFILE.TPR").Take().repairs;
    return machine.FileBytes("NOTEFILE.TPR");
  }
  bool JournalLeft() { return fs::exists(machine.Directory() / "NOTEFILE.TPR.journal"); }

  std::vector<std::string> repairs;
};

// A save killed at each of its steps in turn, until one runs to its end: every time the next open
// finds the records of before or of after, whole, and says so when it put one right.
TEST_F(NoteFileSafetyTest, ASaveKilledAtAnyStepLeavesTheRecordsOfBeforeOrAfter) {
  const std::string before =
      RecordBytes(1, 1991, "one") + RecordBytes(2, 1991, "two") + RecordBytes(3, 1991, "three");
  struct Case {
    const char* name;
    std::vector<NumberedRecord> save;
  };
  const auto record = [](std::uint16_t month, const char* title) {
    return TitledMonth(month, 1991, title);
  };
  const Case cases[] = {
      {"in place", {{1, record(2, "changed")}}},
      {"appended", {{3, record(4, "four")}}},
      {"several",
       {{0, record(1, "first")},
        {2, record(3, "third")},
        {3, record(4, "four")},
        {4, record(5, "five")}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> after{before.substr(0, 3538), before.substr(3538, 3538),
                                   before.substr(7076)};
    for (const NumberedRecord& r : c.save) {
      const MonthRecordBytes bytes = EncodeMonthRecord(r.record);
      after.resize(std::max<std::size_t>(after.size(), r.number + 1));
      after[r.number].assign(bytes.begin(), bytes.end());
    }
    bool finished = false;
    for (int steps = 0; !finished; ++steps) {
      SCOPED_TRACE(std::string(c.name) + ", killed at step " + std::to_string(steps));
      machine.WriteFile("NOTEFILE.TPR", before);
      {
        KilledFiles files(machine.files, steps);
        NoteFileStore store;
        ASSERT_EQ(store.Open(files, ".\\", "NOTEFILE.TPR").Take().outcome,
                  NoteFileOpened::Existing);
        files.Arm();
        try {
          EXPECT_TRUE(store.WriteMonthRecords(c.save));
          finished = true;
        } catch (const Killed&) {
        }
      }
      const std::string found = AsNextOpenFindsIt();
      ASSERT_EQ(found.size() % MonthRecordSize, 0u);
      for (std::size_t n = 0; n < found.size() / MonthRecordSize; ++n) {
        const std::string was = n < 3 ? before.substr(n * 3538, 3538) : "";
        const std::string record = found.substr(n * MonthRecordSize, MonthRecordSize);
        EXPECT_TRUE(record == was || record == after[n]) << "record " << n;
      }
      EXPECT_FALSE(JournalLeft());
      if (finished) {
        EXPECT_TRUE(found == after[0] + after[1] + after[2] + (after.size() > 3 ? after[3] : "") +
                                 (after.size() > 4 ? after[4] : ""));
        EXPECT_TRUE(repairs.empty());
      }
      ASSERT_LT(steps, 20) << "the save never ran to its end";
    }
  }
}

// Host files in a directory where no new file can be made, as when the user may write the note
// file but not the directory it is in.
class NoNewFiles : public HostFiles {
 public:
  explicit NoNewFiles(HostFiles& files) : files_(files) {}
  Result<std::unique_ptr<HostFile>> Open(std::string_view dosPath, FileMode mode) override {
    if (mode == FileMode::Create || mode == FileMode::CreateNew) return Refused;
    return files_.Open(dosPath, mode);
  }
  Result<> Remove(std::string_view dosPath) override { return files_.Remove(dosPath); }
  Result<> Rename(std::string_view, std::string_view) override { return Refused; }
  std::optional<FileIdentity> IdentityOf(std::string_view dosPath) override {
    return files_.IdentityOf(dosPath);
  }

 private:
  inline static const Failure Refused{AccessDenied, "Permission denied"};
  HostFiles& files_;
};

// The journal is a safeguard, not a condition: where it cannot be made, the month is still saved.
TEST_F(NoteFileSafetyTest, ASaveOverAMonthGoesAheadWhereNoJournalCanBeMade) {
  machine.WriteFile("NOTEFILE.TPR", RecordBytes(1, 1991, "one") + RecordBytes(2, 1991, "two"));
  NoNewFiles files(machine.files);
  NoteFileStore store;
  ASSERT_EQ(store.Open(files, ".\\", "NOTEFILE.TPR").Take().outcome, NoteFileOpened::Existing);
  EXPECT_TRUE(store.WriteMonthRecord(TitledMonth(2, 1991, "changed"), 1));
  EXPECT_EQ(machine.FileBytes("NOTEFILE.TPR"),
            RecordBytes(1, 1991, "one") + RecordBytes(2, 1991, "changed"));
  EXPECT_FALSE(JournalLeft());
}

// A journal as the earlier TEMPORIA wrote it: no note file's name, no months replaced.
std::string EarlierFormJournal(std::uint32_t recordNumber, const std::string& record) {
  const auto word = [](std::uint32_t value) {
    return std::string{static_cast<char>(value), static_cast<char>(value >> 8),
                       static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
  };
  const std::string bytes = "TPRJRNL1" + word(1) + word(recordNumber) + record;
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return bytes + word(hash);
}

// A journal beside the note file is a save cut short: whole, of this note file, and with each
// record still holding one of its two months, it is finished; cut short itself, it is dropped,
// since the note file was not touched before it was whole. Anything else is not used: it is kept
// aside under a name of its own, and the note file stays as it was.
TEST_F(NoteFileSafetyTest, AJournalIsFinishedOnlyIntoItsNoteFileAndWhereItsMonthsStillAre) {
  const std::string before = RecordBytes(1, 1991, "one") + RecordBytes(2, 1991, "two");
  const std::string changed = RecordBytes(2, 1991, "changed");
  const std::string after = before.substr(0, 3538) + changed;
  const std::string reordered = RecordBytes(2, 1991, "two") + RecordBytes(1, 1991, "one");
  const std::string noteFile = (fs::canonical(machine.Directory()) / "NOTEFILE.TPR").string();
  const auto journal = [&](std::string_view name, std::uint64_t number, std::uint16_t month) {
    MonthRecordBytes bytes;
    std::copy(changed.begin(), changed.end(), bytes.begin());
    const std::vector<std::uint8_t> encoded = EncodeJournal(name, {{{number, month, 1991, bytes}}});
    return std::string(encoded.begin(), encoded.end());
  };
  const std::string own = journal(noteFile, 1, 2);
  struct Case {
    const char* name;
    std::string noteFile, journal, found, said;
    bool setAside;
  };
  const Case cases[] = {
      {"whole", before, own, after, "was finished: 1 record written again", false},
      {"whole, the record written already", after, own, after, "was finished", false},
      {"cut short by a byte", before, own.substr(0, own.size() - 1), before, "was dropped", false},
      {"cut short in half", before, own.substr(0, own.size() / 2), before, "was dropped", false},
      {"cut short in its name", before, own.substr(0, 20), before, "was dropped", false},
      {"cut short in its first bytes", before, own.substr(0, 3), before, "was dropped", false},
      {"empty", before, "", before, "was dropped", false},
      {"another note file's", before, journal("/elsewhere/NOTEFILE.TPR", 1, 2), before,
       "is the journal of a save into /elsewhere/NOTEFILE.TPR", true},
      {"stale, the file restored in another order", reordered, own, reordered,
       "was written for record 1 holding 1991-02, and the record holds another month now", true},
      {"stale, the file restored shorter", before.substr(0, 3538), own, before.substr(0, 3538),
       "past the end of the note file", true},
      {"of the earlier form", before, EarlierFormJournal(1, changed), after,
       "finished: 1 record written again from .\\NOTEFILE.TPR.journal, a journal of an earlier",
       false},
      {"of the earlier form, stale", reordered, EarlierFormJournal(1, changed), reordered,
       "holds another month now", true},
      {"no journal at all", before, "not a journal of anyone's", before,
       "is no journal of a save of TEMPORIA's", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(machine.Directory() / "NOTEFILE.TPR.journal-unused");
    machine.WriteFile("NOTEFILE.TPR", c.noteFile);
    machine.WriteFile("NOTEFILE.TPR.journal", c.journal);
    EXPECT_TRUE(AsNextOpenFindsIt() == c.found);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_NE(repairs[0].find(c.said), std::string::npos) << repairs[0];
    EXPECT_FALSE(JournalLeft());
    EXPECT_EQ(machine.FileBytes("NOTEFILE.TPR.journal-unused"), c.setAside ? c.journal : "");
    if (c.setAside) {
      EXPECT_NE(repairs[0].find("it was not used, and is kept as .\\NOTEFILE.TPR.journal-unused"),
                std::string::npos)
          << repairs[0];
    }
  }
}

// What is not a journal of the program's own making is not opened to be read as one, however
// large, and whatever it leads to stays as it was; each is kept aside under a name of its own.
TEST_F(NoteFileSafetyTest, ALinkOrAHugeFileAsTheJournalIsKeptAsideUnread) {
  const std::string before = RecordBytes(1, 1991, "one");
  const fs::path dir = machine.Directory();
  machine.WriteFile("victim", "the user's own file");
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* said;
  };
  const Case cases[] = {
      {"a link", [&] { fs::create_symlink(dir / "victim", dir / "NOTEFILE.TPR.journal"); },
       "a link, which is not followed"},
      {"a dangling link",
       [&] { fs::create_symlink(dir / "nothing", dir / "NOTEFILE.TPR.journal"); },
       "a link, which is not followed"},
      {"a hard link", [&] { fs::create_hard_link(dir / "victim", dir / "NOTEFILE.TPR.journal"); },
       "a file of more than one name"},
      {"8 GiB of nothing",
       [&] {
         machine.WriteFile("NOTEFILE.TPR.journal", "");
         fs::resize_file(dir / "NOTEFILE.TPR.journal", std::uintmax_t{8} << 30);
       },
       "is larger than any save into the note file can leave"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.WriteFile("NOTEFILE.TPR", before);
    c.plant();
    EXPECT_TRUE(AsNextOpenFindsIt() == before);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_NE(repairs[0].find(c.said), std::string::npos) << repairs[0];
    const std::string aside =
        "NOTEFILE.TPR.journal-unused" + (++n == 1 ? "" : "-" + std::to_string(n));
    EXPECT_NE(repairs[0].find(aside), std::string::npos) << repairs[0];
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir / aside)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "NOTEFILE.TPR.journal")));
    EXPECT_EQ(machine.FileBytes("victim"), "the user's own file");
    EXPECT_FALSE(fs::exists(dir / "nothing"));
  }
}

// Where the journal cannot be moved aside (a directory the user may not write in) it is still not
// used, and the window says so and names it where it is.
TEST_F(NoteFileSafetyTest, AJournalThatCannotBeMovedAsideIsLeftUnusedAndNamed) {
  const std::string before = RecordBytes(1, 1991, "one");
  machine.WriteFile("NOTEFILE.TPR", before);
  fs::create_symlink("elsewhere", machine.Directory() / "NOTEFILE.TPR.journal");
  machine.keyboard.Then([&] {
    EXPECT_EQ(Text(12, 12, 56), "had a journal that does not fit it; none of it was used.");
    EXPECT_EQ(Text(12, 13, 48), "It is kept as NOTEFILE.TPR.journal. Press a key.");
  });
  machine.keyboard.Type(" ");
  NoNewFiles files(machine.files);
  NoteFileStore store;
  std::vector<std::string> afterwards;
  ASSERT_TRUE(
      OpenNoteFile(console, store, files, {".\\", ".\\", "NOTEFILE.TPR"}, 0, 7, afterwards));
  EXPECT_TRUE(machine.keyboard.Empty());
  ASSERT_EQ(afterwards.size(), 1u);
  EXPECT_NE(afterwards[0].find("a link, which is not followed"), std::string::npos)
      << afterwards[0];
  EXPECT_NE(afterwards[0].find("it was not used, and cannot be moved aside"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(machine.Directory() / "NOTEFILE.TPR.journal"));
  EXPECT_TRUE(machine.FileBytes("NOTEFILE.TPR") == before);
}

// While the program has the note file, whatever is put under the journal's name is moved aside
// before the save, never written through, and the user is told; the save still has its journal.
TEST_F(NoteFileSafetyTest, AFileOrLinkPutWhereTheJournalGoesIsMovedAsideAndNotWrittenThrough) {
  const fs::path dir = machine.Directory();
  machine.WriteFile("victim", "the user's own file");
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "a dangling link" : "a link");
    fs::remove(dir / "NOTEFILE.TPR.journal-unused");
    machine.WriteFile("NOTEFILE.TPR", RecordBytes(1, 1991, "one"));
    NoteFileStore store;
    ASSERT_EQ(store.Open(machine.files, ".\\", "NOTEFILE.TPR").Take().outcome,
              NoteFileOpened::Existing);
    fs::create_symlink(dir / (dangling ? "nothing" : "victim"), dir / "NOTEFILE.TPR.journal");
    EXPECT_TRUE(store.WriteMonthRecord(TitledMonth(1, 1991, "changed"), 0));
    EXPECT_EQ(machine.FileBytes("NOTEFILE.TPR"), RecordBytes(1, 1991, "changed"));
    EXPECT_EQ(machine.FileBytes("victim"), "the user's own file");
    EXPECT_FALSE(fs::exists(dir / "nothing"));
    EXPECT_TRUE(fs::is_symlink(dir / "NOTEFILE.TPR.journal-unused"));
    EXPECT_FALSE(JournalLeft());
    const std::vector<std::string> notices = store.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("was put there while the note file was open; it was not used, and "
                              "is kept as .\\NOTEFILE.TPR.journal-unused"),
              std::string::npos)
        << notices[0];
  }
}

// The program's open shows a window for what it put right, and keeps the details for after the
// screen is given back.
TEST_F(NoteFileSafetyTest, APartRecordIsTakenOffOnOpenWithAWindowAndAWordAfterwards) {
  const std::string whole = RecordBytes(1, 1991, "one");
  machine.WriteFile("NOTEFILE.TPR", whole + "part of a record");
  machine.keyboard.Then([&] {
    EXPECT_EQ(Text(12, 11, 22), "The notefile in DATA\\ ");
    EXPECT_EQ(Text(12, 12, 30), "had a save that was cut short.");
    EXPECT_EQ(Text(12, 13, 40), "It is whole again; press a key to go on.");
  });
  machine.keyboard.Type(" ");
  NoteFileStore store;
  std::vector<std::string> afterwards;
  ASSERT_TRUE(OpenNoteFile(console, store, machine.files, {"DATA\\", ".\\", "NOTEFILE.TPR"}, 0, 7,
                           afterwards));
  EXPECT_TRUE(machine.keyboard.Empty());
  EXPECT_TRUE(machine.FileBytes("NOTEFILE.TPR") == whole);
  ASSERT_EQ(afterwards.size(), 1u);
  EXPECT_NE(afterwards[0].find("ended in 16 bytes"), std::string::npos) << afterwards[0];
}

// A file that does not begin with a month is no note file a save was cut short in, such as an
// iCalendar file named where the note file goes: its end is not cut off, and it is not opened.
TEST_F(NoteFileSafetyTest, AFileThatBeginsWithNoMonthIsLeftWholeAndNotOpened) {
  const std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";
  for (const std::string& bytes :
       {calendar, calendar + std::string(2 * MonthRecordSize, 'x'), RecordBytes(13, 1991, "")}) {
    machine.WriteFile("NOTEFILE.TPR", bytes + "part");
    NoteFileStore store;
    try {
      store.Open(machine.files, ".\\", "NOTEFILE.TPR");
      ADD_FAILURE() << "opened as a note file";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code, 100);
      EXPECT_NE(error.reason.find(".\\NOTEFILE.TPR: begins with no month"), std::string::npos)
          << error.reason;
    }
    // Nor is it read as one that holds no month.
    const Result<NoteFileOpening> reading = store.OpenToRead(machine.files, ".\\NOTEFILE.TPR");
    ASSERT_FALSE(reading);
    EXPECT_EQ(reading.Error().code, 100);
    EXPECT_NE(reading.Error().reason.find("begins with no month"), std::string::npos)
        << reading.Error().reason;
    EXPECT_TRUE(machine.FileBytes("NOTEFILE.TPR") == bytes + "part");
  }
}

// Deleted, or another file renamed over it: the save goes into neither, the user is told in a
// window, and the month is kept beside it in a note file of its own, named in the report.
TEST_F(NoteFileSafetyTest, ANoteFileDeletedOrReplacedIsNotWrittenAndTheMonthIsKeptBesideIt) {
  const std::string original = RecordBytes(1, 1991, "one");
  const std::string replacement = RecordBytes(7, 2000, "someone else's");
  struct Case {
    const char* name;
    bool replaced;
    bool keptBefore;          // a kept file of an earlier run is there already
    bool keptAsLink = false;  // or a link that leads nowhere, under the kept file's name
  };
  for (const Case c :
       {Case{"deleted", false, false}, Case{"replaced", true, false},
        Case{"replaced again", true, true}, Case{"a link where it is kept", true, true, true}}) {
    SCOPED_TRACE(c.name);
    FakeMachine fresh;
    Program p(fresh.platform);
    fresh.WriteFile("NOTEFILE.TPR", original);
    if (c.keptAsLink)
      fs::create_symlink("nothing", fresh.Directory() / "NOTEFILE.TPR.kept");
    else if (c.keptBefore)
      fresh.WriteFile("NOTEFILE.TPR.kept", "earlier");
    std::vector<std::string> afterwards;
    ASSERT_TRUE(OpenNoteFile(p.console, p.NoteFile, fresh.files, {".\\", ".\\", "NOTEFILE.TPR"}, 0,
                             7, afterwards));
    ASSERT_EQ(LocateMonthRecord(p.console, p.NoteFile, p.Record, 1, 1991, 7), 0);
    p.Record.Line(1, 1) = "edited";
    const MonthRecordBytes edited = EncodeMonthRecord(p.Record);
    fs::remove(fresh.Directory() / "NOTEFILE.TPR");
    if (c.replaced) {
      fresh.WriteFile("other", replacement);
      fs::rename(fresh.Directory() / "other", fresh.Directory() / "NOTEFILE.TPR");
    }
    const std::string kept = c.keptBefore ? "NOTEFILE.TPR.kept-2" : "NOTEFILE.TPR.kept";
    fresh.keyboard.Then([&] {
      EXPECT_EQ(TextAt(fresh.screen.Page(), 12, 11, 56),
                "The notefile was deleted or replaced while TEMPORIA ran,");
      EXPECT_EQ(TextAt(fresh.screen.Page(), 12, 13, 23 + static_cast<int>(kept.size())),
                "This month is kept in " + kept + ".");
    });
    fresh.keyboard.Type(" ");
    try {
      WriteMonthRecord(p.console, p.NoteFile, p.Record, 0, 0, 7, p.exitMessages);
      ADD_FAILURE() << "the save went into a file no one reads";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code, 101);
      EXPECT_NE(error.reason.find(c.replaced ? "was replaced" : "was deleted"), std::string::npos);
      EXPECT_NE(error.reason.find(kept), std::string::npos) << error.reason;
    }
    EXPECT_TRUE(fresh.keyboard.Empty());
    EXPECT_EQ(fresh.FileBytes("NOTEFILE.TPR"), c.replaced ? replacement : "");
    EXPECT_TRUE(fresh.FileBytes(kept) == std::string(edited.begin(), edited.end()));
    if (c.keptAsLink) {
      EXPECT_TRUE(fs::is_symlink(fresh.Directory() / "NOTEFILE.TPR.kept"));
      EXPECT_FALSE(fs::exists(fresh.Directory() / "nothing"));
    } else if (c.keptBefore) {
      EXPECT_EQ(fresh.FileBytes("NOTEFILE.TPR.kept"), "earlier");
    }
  }
}

}  // namespace
}  // namespace temporia::testing
