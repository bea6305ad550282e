#include "files/note_file.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/primitives.h"
#include "files/note_file_dialog.h"
#include "files/stored_records.h"
#include "platform/dos_errors.h"
#include "platform/runtime_error.h"
#include "support/case_name.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

using temporia::testing::PrintTo;

// Months of five records: record 3 repeats the month of record 1.
std::string FiveRecords() {
  return RecordBytes(1, 1991, "one") + RecordBytes(2, 1991, "two") + RecordBytes(3, 1991, "three") +
         RecordBytes(2, 1991, "again") + RecordBytes(12, 2026, "xmas");
}

// Passes opens for reading through and refuses every other, as a host does with a read-only file.
class ReadOnlyFiles : public HostFiles {
 public:
  explicit ReadOnlyFiles(HostFiles& files) : files_(files) {}
  Result<std::unique_ptr<HostFile>> Open(std::string_view dosPath, FileMode mode) override {
    if (mode == FileMode::Read || mode == FileMode::ReadOwn) return files_.Open(dosPath, mode);
    return ReadOnly;
  }
  Result<> Remove(std::string_view) override { return ReadOnly; }
  Result<> Rename(std::string_view, std::string_view) override { return ReadOnly; }
  std::optional<FileIdentity> IdentityOf(std::string_view dosPath) override {
    return files_.IdentityOf(dosPath);
  }

 private:
  inline static const Failure ReadOnly{AccessDenied, "read-only"};
  HostFiles& files_;
};

// While it lives, no file may grow past limit bytes, as on a disk with that much room left: a
// write past it fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit lowered{limit, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int);
};

int RuntimeErrorOf(const auto& operation) {
  try {
    operation();
  } catch (const RuntimeError& error) {
    return error.code;
  }
  return 0;
}

class NoteFileTest : public ProgramTest {
 protected:
  bool Open(std::string_view directory = ".\\") {
    return OpenNoteFile(console, store, machine.files, {directory, directory, "NOTEFILE.TPR"}, 0, 7,
                        said);
  }
  std::int16_t Locate(std::uint16_t month, std::uint16_t year) {
    return LocateMonthRecord(console, store, program.Record, month, year, 7);
  }
  std::string NoteFile() { return machine.FileBytes("NOTEFILE.TPR"); }

  NoteFileStore store;
  std::vector<std::string> said;  // for after the screen
};

TEST_F(NoteFileTest, AMissingNoteFileIsCreatedEmptyAndAnExistingOneOpensUnchanged) {
  ASSERT_TRUE(Open());
  EXPECT_TRUE(std::filesystem::exists(machine.Directory() / "NOTEFILE.TPR"));
  EXPECT_EQ(NoteFile(), "");
  EXPECT_EQ(Text(40, 24, 12), "New File ...");
  EXPECT_EQ(Attribute(40, 24), Colours(0, 7));
  store.Close();

  FakeMachine other;
  other.WriteFile("notefile.tpr", FiveRecords());
  Program p(other.platform);
  NoteFileStore existing;
  ASSERT_TRUE(
      OpenNoteFile(p.console, existing, other.files, {".", ".", "NOTEFILE.TPR"}, 0, 7, said));
  EXPECT_EQ(TextAt(other.screen.Page(), 40, 24, 12), std::string(12, ' '));
  EXPECT_TRUE(other.FileBytes("notefile.tpr") == FiveRecords());
  EXPECT_EQ(LocateMonthRecord(p.console, existing, p.Record, 12, 2026, 7), 4);
}

TEST_F(NoteFileTest, LookupsFindTheFirstRecordOfTheMonthOrPrepareOnePastTheLast) {
  struct Case {
    std::uint16_t month, year;
    std::int16_t number;
    const char* title;
  };
  machine.WriteFile("NOTEFILE.TPR", FiveRecords());
  ASSERT_TRUE(Open());
  for (const Case& c :
       {Case{3, 1991, 2, "three"}, Case{2, 1991, 1, "two"}, Case{12, 2026, 4, "xmas"},
        Case{12, 1991, 5, "                  "}, Case{1, 2026, 5, "                  "}}) {
    ShowStatus(console, "busy", 0, 7);
    EXPECT_EQ(Locate(c.month, c.year), c.number) << c.month << "/" << c.year;
    EXPECT_EQ(program.Record.Month, c.month);
    EXPECT_EQ(program.Record.Year, c.year);
    EXPECT_EQ(program.Record.Line(1, 1).View(), c.title);
    EXPECT_EQ(program.Record.Line(31, 6).View(), std::string(18, ' '));
    EXPECT_EQ(Text(40, 24, 4), c.number == 5 ? "    " : "busy");
  }
  EXPECT_TRUE(NoteFile() == FiveRecords());
}

TEST_F(NoteFileTest, AnEmptyNoteFileHasNoRecords) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(Locate(7, 2026), 0);
  EXPECT_EQ(program.Record.Month, 7);
  EXPECT_EQ(program.Record.Line(1, 1).View(), std::string(18, ' '));
}

TEST_F(NoteFileTest, WritesOverwriteTheirRecordInPlaceOrAppend) {
  machine.WriteFile("NOTEFILE.TPR", FiveRecords());
  ASSERT_TRUE(Open());
  ASSERT_EQ(Locate(3, 1991), 2);
  program.Record.Line(1, 1) = "changed";
  WriteMonthRecord(console, store, program.Record, 2, 0, 7, program.exitMessages);
  EXPECT_EQ(Text(40, 24, 21), "Writing NoteFile ... ");
  std::string expected = FiveRecords().replace(7076, 3538, RecordBytes(3, 1991, "changed"));
  EXPECT_TRUE(NoteFile() == expected);

  ASSERT_EQ(Locate(8, 2027), 5);
  WriteMonthRecord(console, store, program.Record, 5, 0, 7, program.exitMessages);
  EXPECT_TRUE(NoteFile() == expected + RecordBytes(8, 2027, std::string(18, ' ')));
  EXPECT_EQ(NoteFile().size(), 21228u);
  EXPECT_EQ(Locate(8, 2027), 5);
}

// The open takes off a part record a save left; one that turns up later, written by something
// that ignored the lock, is still read as the end of the file it is.
// The store, not its caller, knows where the file ends: months it appends take the numbers after
// its last record, in the order given, beside a month written over in the same save.
TEST_F(NoteFileTest, MonthsAppendedTogetherAreNumberedByTheStoreFromItsLastRecord) {
  machine.WriteFile("NOTEFILE.TPR", FiveRecords());
  ASSERT_TRUE(Open());
  const NumberedRecord inPlace[] = {{1, TitledMonth(2, 1991, "again")}};
  NumberedRecord appended[] = {{0, TitledMonth(5, 2030, "may")}, {0, TitledMonth(1, 2030, "jan")}};
  ASSERT_TRUE(store.WriteMonthRecords(inPlace, appended));
  EXPECT_EQ(appended[0].number, 5u);
  EXPECT_EQ(appended[1].number, 6u);
  EXPECT_TRUE(NoteFile() == FiveRecords().replace(3538, 3538, RecordBytes(2, 1991, "again")) +
                                RecordBytes(5, 2030, "may") + RecordBytes(1, 2030, "jan"));
}

TEST_F(NoteFileTest, ALookupThatReachesAPartRecordIsRuntimeError100AndWritesNothing) {
  const std::string truncated = FiveRecords().substr(0, 2 * 3538 + 100);
  ASSERT_TRUE(Open());
  machine.WriteFile("NOTEFILE.TPR", truncated);
  EXPECT_EQ(Locate(2, 1991), 1);
  try {
    Locate(3, 1991);
    ADD_FAILURE() << "the part record was read as a whole one";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, 100);
    EXPECT_EQ(error.reason, ".\\NOTEFILE.TPR: ends in part of a record, after record 1");
  }
  EXPECT_TRUE(NoteFile() == truncated);
}

// A lookup reads many records at a time; the month is found wherever it falls in a read, and a
// part record after whole reads is still an error.
TEST_F(NoteFileTest, LookupsFindTheMonthOnEitherSideOfEveryReadBoundary) {
  struct Case {
    int records, at;
  };
  for (const Case c : {Case{1, 0}, Case{63, 62}, Case{64, 63}, Case{65, 64}, Case{129, 128},
                       Case{130, 127}, Case{128, -1}, Case{129, -1}}) {
    SCOPED_TRACE(std::to_string(c.records) + " records, the month at " + std::to_string(c.at));
    std::string file;
    for (int i = 0; i < c.records; ++i)
      file += i == c.at ? RecordBytes(6, 2026, "here") : RecordBytes(5, 2026, "other");
    machine.WriteFile("NOTEFILE.TPR", file);
    NoteFileStore fresh;
    ASSERT_TRUE(
        OpenNoteFile(console, fresh, machine.files, {".\\", ".\\", "NOTEFILE.TPR"}, 0, 7, said));
    const std::int16_t number = LocateMonthRecord(console, fresh, program.Record, 6, 2026, 7);
    EXPECT_EQ(number, c.at >= 0 ? c.at : c.records);
    EXPECT_EQ(program.Record.Line(1, 1).View(), c.at >= 0 ? "here" : std::string(18, ' '));

    machine.WriteFile("NOTEFILE.TPR", file + "part");
    EXPECT_EQ(
        RuntimeErrorOf([&] { LocateMonthRecord(console, fresh, program.Record, 7, 2026, 7); }),
        100);
  }
}

// Record numbers are signed 16-bit, so record 32767 is the last one a lookup may give. Past it no
// number is left to write a record at: the lookup ends the program before anything is written.
TEST_F(NoteFileTest, ALookupPastRecord32767IsRuntimeError156AndWritesNothing) {
  const auto path = machine.Directory() / "NOTEFILE.TPR";
  { std::ofstream file(path, std::ios::binary); }
  std::filesystem::resize_file(path, 32767 * MonthRecordSize);  // blank records of month 0
  {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << RecordBytes(4, 2026, "last one");
  }
  ASSERT_TRUE(Open());
  EXPECT_EQ(Locate(4, 2026), 32767);
  EXPECT_EQ(program.Record.Line(1, 1).View(), "last one");
  EXPECT_EQ(RuntimeErrorOf([&] { Locate(5, 2026); }), 156);

  {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << RecordBytes(6, 2026, "too far");
  }
  EXPECT_EQ(RuntimeErrorOf([&] { Locate(6, 2026); }), 156);
  EXPECT_EQ(std::filesystem::file_size(path), 32769 * MonthRecordSize);
}

TEST_F(NoteFileTest, AnAppendTheDiskCannotTakeIsRuntimeError101AndLeavesTheFileAsItWas) {
  const std::string twoRecords = RecordBytes(1, 1991, "one") + RecordBytes(2, 1991, "two");
  machine.WriteFile("NOTEFILE.TPR", twoRecords);
  ASSERT_TRUE(Open());
  const FileSizeLimit roomForHalfARecordMore(twoRecords.size() + MonthRecordSize / 2);

  ASSERT_EQ(Locate(3, 1991), 2);
  program.Record.Line(1, 1) = "lost";
  EXPECT_EQ(RuntimeErrorOf([&] {
              WriteMonthRecord(console, store, program.Record, 2, 0, 7, program.exitMessages);
            }),
            101);
  EXPECT_TRUE(NoteFile() == twoRecords);

  // A record written over in place needs no more room.
  ASSERT_EQ(Locate(2, 1991), 1);
  program.Record.Line(1, 1) = "changed";
  WriteMonthRecord(console, store, program.Record, 1, 0, 7, program.exitMessages);
  EXPECT_TRUE(NoteFile() == RecordBytes(1, 1991, "one") + RecordBytes(2, 1991, "changed"));
}

// The cases a user meets: a directory that is not there, a note file the host will not let us
// write, a note file another TEMPORIA has open.
struct UnusableCase {
  const char* name;
  std::string directory;
  bool readOnly, heldByAnother;
  std::array<std::string, 3> lines;
  std::string reason = {};  // for after the screen; none for a file in use, the window says all
  const char* holder = nullptr;  // the name of the program holding it, when not this one's
};

class UnusableNoteFile : public ::testing::TestWithParam<UnusableCase> {
 protected:
  // OpenNoteFile on a fresh machine whose note file holds one record; keys as scripted.
  bool Open(std::string_view keys) {
    machine.WriteFile("NOTEFILE.TPR", RecordBytes(1, 1991, "kept"));
    machine.keyboard.Type(keys);
    other = machine.files.Open("NOTEFILE.TPR", FileMode::ReadWrite).Take();
    if (GetParam().heldByAnother && !other->TryLock()) ADD_FAILURE() << "no lock for the other";
    ReadOnlyFiles readOnly(machine.files);
    HostFiles& files = GetParam().readOnly ? readOnly : static_cast<HostFiles&>(machine.files);
    // The lock's holder is known by the name of its process: this one, named for the case.
    std::array<char, 16> ownName{};
    prctl(PR_GET_NAME, ownName.data());
    if (GetParam().holder) prctl(PR_SET_NAME, GetParam().holder);
    const auto named = [&] { prctl(PR_SET_NAME, ownName.data()); };
    try {
      const bool opened =
          OpenNoteFile(program.console, store, files,
                       {GetParam().directory, GetParam().directory, "NOTEFILE.TPR"}, 0, 7, said);
      named();
      return opened;
    } catch (...) {
      named();
      throw;
    }
  }
  std::string Text(int column, int row, std::size_t length) {
    return TextAt(machine.screen.Page(), column, row, static_cast<int>(length));
  }

  FakeMachine machine;
  Program program{machine.platform};
  std::unique_ptr<HostFile> other;
  NoteFileStore store;
  std::vector<std::string> said;
};

TEST_P(UnusableNoteFile, IsExplainedInAWindowThatStaysUntilAKey) {
  EXPECT_THROW(Open(""), ScriptRanDry);
  EXPECT_EQ(Text(10, 10, 1), "\xC9");
  EXPECT_EQ(Text(74, 15, 1), "\xBC");
  EXPECT_EQ(AttributeAt(machine.screen.Page(), 12, 11), Colours(15, 3));
  for (int row = 0; row < 3; ++row) {
    const std::string& line = GetParam().lines[static_cast<std::size_t>(row)];
    EXPECT_EQ(Text(12, 11 + row, line.size()), line);
  }
  EXPECT_EQ(machine.screen.bells, 1);
}

TEST_P(UnusableNoteFile, EndsAfterTheKeyWithTheFileUntouchedAndTheScreenBack) {
  EXPECT_FALSE(Open("x"));
  EXPECT_TRUE(machine.FileBytes("NOTEFILE.TPR") == RecordBytes(1, 1991, "kept"));
  // The window's text, then why, for the user to read once the screen is given back.
  const std::array<std::string, 3>& lines = GetParam().lines;
  ASSERT_EQ(said.size(), lines.size() + (GetParam().reason.empty() ? 0 : 1));
  EXPECT_TRUE(std::equal(lines.begin(), lines.end(), said.begin()));
  if (!GetParam().reason.empty()) {
    EXPECT_NE(said.back().find(GetParam().reason), std::string::npos) << said.back();
  }
  for (int row = 10; row <= 15; ++row) EXPECT_EQ(Text(1, row, 80), std::string(80, ' '));
}

std::array<std::string, 3> CannotOpen(const std::string& directory) {
  return {"Couldn't find the notefile in " + directory,
          "Unable to create " + directory + "NOTEFILE.TPR",
          "Check directory specification in TEMPSET.EXE"};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableNoteFile,
    ::testing::Values(UnusableCase{"MissingDirectory", "NODIR\\", false, false,
                                   CannotOpen("NODIR\\"), "NODIR: No such file or directory"},
                      UnusableCase{"ReadOnly", ".\\", true, false, CannotOpen(".\\"), "read-only"},
                      UnusableCase{"HeldByAnother",
                                   ".\\",
                                   false,
                                   true,
                                   {"The notefile in .\\", "is in use by another TEMPORIA.",
                                    "Leave that one first, then start this one again."}},
                      UnusableCase{"HeldByTheNotesTool",
                                   ".\\",
                                   false,
                                   true,
                                   {"The notefile in .\\", "is in use by temporia-notes.",
                                    "Start TEMPORIA again once it is done."},
                                   {},
                                   "temporia-notes"}),
    CaseName());

TEST_F(NoteFileTest, TheErrorWindowShowsAllThreeLinesForTheLongestDirectory) {
  const std::string directory = "C:\\A-DIRECTORY-OF-THIRTY-CHARS";
  ASSERT_EQ(directory.size(), 30u);
  EXPECT_THROW(OpenNoteFile(console, store, machine.files, {directory, directory, "NOTEFILE.TPR"},
                            0, 7, said),
               ScriptRanDry);
  EXPECT_EQ(Text(12, 11, 61), "Couldn't find the notefile in " + directory + " ");
  EXPECT_EQ(Text(12, 12, 61), "Unable to create " + directory + "NOTEFILE.TPR  ");
  EXPECT_EQ(Text(12, 13, 44), "Check directory specification in TEMPSET.EXE");
}

}  // namespace
}  // namespace temporia::testing
