#include "platform/linux/host/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_errors.h"
#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(machine.Directory() / "Data");
    for (const char* name : {"notefile.tpr", "Data/Notes.TXT"}) machine.WriteFile(name, name);
  }
  // C: the test's directory; E: a directory that is not there.
  DriveDirectories DriveC() {
    DriveDirectories drives;
    drives['C' - 'A'] = machine.Directory().string();
    drives['E' - 'A'] = (machine.Directory() / "gone").string();
    return drives;
  }
  // What the file opened holds (each fixture file holds its own name), or the DOS error, with
  // its reason in refusal.
  std::string Opened(std::string_view dosPath) {
    const auto file = files.Open(dosPath, FileMode::Read);
    if (!file) {
      refusal = file.Error().reason;
      return "error " + std::to_string(file.Error().code);
    }
    std::string contents(64, '\0');
    contents.resize((*file)->Read({reinterpret_cast<std::uint8_t*>(contents.data()), 64}));
    return contents;
  }
  FakeMachine machine;
  std::string refusal;
  LinuxHostFiles files{DriveC()};
};

TEST_F(HostFilesTest, DosPathsFindHostFilesWhateverTheirCase) {
  struct Case {
    std::string dosPath;
    std::string opened;
  };
  // The whole path is put in capitals, so the directories above the test's own must be matched
  // without regard to case too.
  std::string absolute = machine.Directory().string();
  std::transform(absolute.begin(), absolute.end(), absolute.begin(), ::toupper);
  for (const Case& c : {
           // Error 2 is for a last name that is missing; a directory missing on the way, or a file
           // in its place, gives 3. The s suffix in the last case keeps the bytes after the NUL,
           // which a plain literal would lose, and the name must not open NOTEFILE.TPR.
           Case{"NOTEFILE.TPR", "notefile.tpr"},
           Case{".\\NoteFile.Tpr", "notefile.tpr"},
           Case{"DATA\\NOTES.TXT", "Data/Notes.TXT"},
           Case{"data/notes.txt", "Data/Notes.TXT"},
           Case{absolute + "\\DATA\\NOTES.TXT", "Data/Notes.TXT"},
           Case{"C:\\DATA\\NOTES.TXT", "Data/Notes.TXT"},
           Case{"c:notefile.tpr", "notefile.tpr"},
           Case{"D:\\NOTEFILE.TPR", "error 3"},
           Case{"E:\\NOTEFILE.TPR", "error 3"},
           Case{"e:notefile.tpr", "error 3"},
           Case{"NOFILE.TPR", "error 2"},
           Case{"NODIR\\NOTEFILE.TPR", "error 3"},
           Case{"NOTEFILE.TPR\\X", "error 3"},
           Case{"DATA\\", "error 3"},
           Case{"DATA", "error 5"},
           Case{"NOTEFILE.TPR\0.BAK"s, "error 3"},
       })
    EXPECT_EQ(Opened(c.dosPath), c.opened) << c.dosPath;
}

// The notes tool's names are the user's own paths: no case is matched, no backslash separates and
// no drive letter stands for a directory.
TEST_F(HostFilesTest, HostNamesAreTakenAsTheyAreGiven) {
  files = LinuxHostFiles(DriveC(), Naming::Host);
  machine.WriteFile("C:\\odd name", "C:\\odd name");
  struct Case {
    std::string path;
    std::string opened;
  };
  for (const Case& c : {
           Case{"notefile.tpr", "notefile.tpr"},
           Case{"Data/Notes.TXT", "Data/Notes.TXT"},
           Case{"C:\\odd name", "C:\\odd name"},
           Case{"NOTEFILE.TPR", "error 2"},
           Case{"data/Notes.TXT", "error 2"},
           Case{"C:\\NOTEFILE.TPR", "error 2"},
       })
    EXPECT_EQ(Opened(c.path), c.opened) << c.path;
}

TEST_F(HostFilesTest, DriveLettersComeFromTheHostSettings) {
  ::setenv("TEMPORIA_DRIVE_Q", (machine.Directory() / "Data").c_str(), 1);
  // Read before the variable is removed again, so that it does not leak into later tests.
  const DriveDirectories drives = DrivesFromEnvironment();
  ::unsetenv("TEMPORIA_DRIVE_Q");
  files = LinuxHostFiles(drives);
  EXPECT_EQ(Opened("Q:\\NOTES.TXT"), "Data/Notes.TXT");
}

TEST_F(HostFilesTest, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
  // Opening a FIFO for reading normally blocks until a writer comes, so a mistake here shows as a
  // hanging test rather than a failed one.
  ASSERT_EQ(::mkfifo((machine.Directory() / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(Opened("PIPE"), "error 5");
}

// The user is told which file it was and what the system said of it.
TEST_F(HostFilesTest, AFailedOpenNamesTheFileAndTheReason) {
  ASSERT_EQ(::mkfifo((machine.Directory() / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string dosPath;
    FileMode mode;
    std::string reason;
  };
  for (const Case& c : {
           Case{"PIPE", FileMode::ReadWrite, "./pipe: a FIFO, not a file"},
           Case{"DATA", FileMode::ReadWrite, "./Data: Is a directory"},
           Case{"NODIR\\NOTEFILE.TPR", FileMode::OpenOrCreate,
                "./NODIR: No such file or directory"},
           Case{"NOFILE.TPR", FileMode::Read, "./NOFILE.TPR: No such file or directory"},
           Case{"E:\\NOTEFILE.TPR", FileMode::Read, "gone: E: stands for no directory"},
           Case{"D:NOTEFILE.TPR", FileMode::Read, "D: is no drive (TEMPORIA_DRIVE_D is not set)"},
       }) {
    const auto file = files.Open(c.dosPath, c.mode);
    ASSERT_FALSE(file) << c.dosPath;
    EXPECT_NE(file.Error().reason.find(c.reason), std::string::npos) << file.Error().reason;
  }
  // A data path of ".\" adds nothing to the name shown.
  const auto file = files.Open(".\\NOFILE.TPR", FileMode::Read);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.Error().reason, "./NOFILE.TPR: No such file or directory");
}

// Names that differ only in case: the exact one always wins; of several others none is taken,
// and creating under such a name creates nothing.
TEST_F(HostFilesTest, OfNamesDifferingOnlyInCaseTheExactOneWinsAndNoneIsGuessed) {
  fs::create_directory(machine.Directory() / "data");
  fs::create_directory(machine.Directory() / "DATA");
  machine.WriteFile("data/x", "data/x");
  machine.WriteFile("Twin.txt", "Twin.txt");
  machine.WriteFile("TWIN.TXT", "TWIN.TXT");
  for (const auto& [dosPath, opened] : std::vector<std::pair<std::string, std::string>>{
           {"data\\x", "data/x"},
           {"Data\\Notes.TXT", "Data/Notes.TXT"},
           {"dATA\\Notes.TXT", "error 5"},
           {"Twin.txt", "Twin.txt"},
           {"TWIN.TXT", "TWIN.TXT"},
           {"twin.txt", "error 5"},
       })
    EXPECT_EQ(Opened(dosPath), opened) << dosPath;
  EXPECT_NE(refusal.find("(TWIN.TXT, Twin.txt)"), std::string::npos) << refusal;
  EXPECT_FALSE(files.Open("dATA\\NEW", FileMode::Create));
  EXPECT_FALSE(files.Open("twin.txt", FileMode::Create));
  EXPECT_FALSE(fs::exists(machine.Directory() / "twin.txt"));
  for (const char* directory : {"data", "DATA", "Data"})
    EXPECT_FALSE(fs::exists(machine.Directory() / directory / "NEW"));
}

TEST_F(HostFilesTest, CreatingKeepsTheProgramsNameOrTheExistingFileOfThatName) {
  ASSERT_TRUE(files.Open("NEW.TPR", FileMode::Create));
  ASSERT_TRUE(files.Open("NOTEFILE.TPR", FileMode::OpenOrCreate));
  EXPECT_EQ(machine.FileBytes("notefile.tpr"), "notefile.tpr");
  ASSERT_TRUE(files.Open("DATA\\NOTES.TXT", FileMode::Create));
  EXPECT_EQ(machine.FileBytes("Data/Notes.TXT"), "");
  EXPECT_TRUE(fs::exists(machine.Directory() / "NEW.TPR"));
  EXPECT_FALSE(fs::exists(machine.Directory() / "NOTEFILE.TPR"));
}

// The save takes off the part of a record a full disk left; a file the host will not cut must say
// so, or the part would stay unseen in the note file.
TEST_F(HostFilesTest, AFileTheHostWillNotCutShortSaysWhich) {
  auto readOnly = files.Open("NOTEFILE.TPR", FileMode::Read).Take();
  const Result<> cut = readOnly->Truncate(4);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.Error().code, AccessDenied);
  EXPECT_NE(cut.Error().reason.find("notefile.tpr: "), std::string::npos) << cut.Error().reason;
  EXPECT_EQ(readOnly->Size(), std::string("notefile.tpr").size());

  auto writable = files.Open("NOTEFILE.TPR", FileMode::ReadWrite).Take();
  ASSERT_TRUE(writable->Truncate(4));
  EXPECT_EQ(writable->Size(), 4u);
}

TEST_F(HostFilesTest, TheLockShutsOutASecondOpeningUntilTheFirstCloses) {
  auto first = files.Open("NOTEFILE.TPR", FileMode::ReadWrite).Take();
  auto second = files.Open("NOTEFILE.TPR", FileMode::ReadWrite).Take();
  EXPECT_TRUE(first->TryLock());
  const Result<> refused = second->TryLock();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error().code, LockViolation);
  EXPECT_EQ(second->LockHolder(), "temporia_unit_t");  // the holder's name, cut as the system does
  first.reset();
  EXPECT_TRUE(second->TryLock());
}

// A file of the program's own is never reached through a link: made new, any name already taken
// is refused and what it leads to is left alone; read, only a plain file of one name is taken.
TEST_F(HostFilesTest, OwnFilesAreMadeNewAndReadOnlyWhenNoLinkLeadsToThem) {
  const fs::path dir = machine.Directory();
  machine.WriteFile("victim", "victim");
  struct Case {
    const char* name;
    void (*plant)(const fs::path& dir);
    const char* readRefusal;  // nullptr when it is read
  };
  const Case cases[] = {
      {"a plain file", [](const fs::path& d) { std::ofstream(d / "OWN") << "own"; }, nullptr},
      {"a link", [](const fs::path& d) { fs::create_symlink(d / "victim", d / "OWN"); },
       "./OWN: a link, which is not followed"},
      {"a dangling link", [](const fs::path& d) { fs::create_symlink(d / "nothing", d / "OWN"); },
       "./OWN: a link, which is not followed"},
      {"a hard link", [](const fs::path& d) { fs::create_hard_link(d / "victim", d / "OWN"); },
       "./OWN: a file of more than one name"},
      {"a directory", [](const fs::path& d) { fs::create_directory(d / "OWN"); },
       "./OWN: not a plain file"},
      {"a FIFO", [](const fs::path& d) { ::mkfifo((d / "OWN").c_str(), 0600); },
       "./OWN: not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "OWN");
    c.plant(dir);
    const auto made = files.Open("OWN", FileMode::CreateNew);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.Error().code, FileExists);
    const auto read = files.Open("OWN", FileMode::ReadOwn);
    EXPECT_EQ(static_cast<bool>(read), c.readRefusal == nullptr);
    if (c.readRefusal) {
      EXPECT_NE(read.Error().reason.find(c.readRefusal), std::string::npos) << read.Error().reason;
    }
    EXPECT_EQ(machine.FileBytes("victim"), "victim");
    EXPECT_FALSE(fs::exists(dir / "nothing"));
  }
  fs::remove(dir / "OWN");
  const auto made = files.Open("OWN", FileMode::CreateNew).Take();
  made->Write(std::vector<std::uint8_t>{'n', 'e', 'w'});
  EXPECT_EQ(machine.FileBytes("OWN"), "new");
}

// A directory of the program's own is made, or taken when it is one; a link to a directory is
// not, since what goes into it would land elsewhere.
TEST_F(HostFilesTest, AnOwnDirectoryIsMadeOrTakenButNeverReachedThroughALink) {
  const fs::path dir = machine.Directory();
  fs::create_directory_symlink(dir / "Data", dir / "linked");
  struct Case {
    const char* name;
    bool made;
    const char* reason;
  };
  for (const Case& c : {Case{"new", true, ""}, Case{"Data", true, ""},
                        Case{"linked", false, "a link, which is not followed"},
                        Case{"notefile.tpr", false, "not a directory"}}) {
    const Result<> made = files.MakeDirectory((dir / c.name).string());
    EXPECT_EQ(static_cast<bool>(made), c.made) << c.name;
    if (!made) {
      EXPECT_NE(made.Error().reason.find(c.reason), std::string::npos) << c.name;
    }
  }
  EXPECT_TRUE(fs::is_directory(dir / "new"));
}

// Moving a file aside never takes a name that is there: not a file's, not a link's.
TEST_F(HostFilesTest, ARenameNeverPutsAFileOverAnother) {
  const fs::path dir = machine.Directory();
  fs::create_symlink(dir / "nothing", dir / "TAKEN");
  const Result<> refused = files.Rename("NOTEFILE.TPR", "TAKEN");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error().code, FileExists);
  EXPECT_NE(refused.Error().reason.find("./TAKEN: File exists"), std::string::npos)
      << refused.Error().reason;
  EXPECT_EQ(machine.FileBytes("notefile.tpr"), "notefile.tpr");
  EXPECT_TRUE(fs::is_symlink(dir / "TAKEN"));
  EXPECT_TRUE(files.Rename("TAKEN", "MOVED"));
  EXPECT_TRUE(fs::is_symlink(dir / "MOVED"));
  EXPECT_FALSE(fs::exists(dir / "nothing"));
}

// The one name of a file, however it is reached, for a journal to say which note file it is of.
TEST_F(HostFilesTest, AFilesFullNameIsTheSameHoweverItIsReached) {
  fs::create_directory_symlink(machine.Directory() / "Data", machine.Directory() / "link");
  const std::string expected = (fs::canonical(machine.Directory()) / "Data/Notes.TXT").string();
  for (const char* dosPath : {"DATA\\NOTES.TXT", ".\\data\\..\\Data\\notes.txt", "LINK\\NOTES.TXT",
                              "C:\\DATA\\NOTES.TXT"}) {
    const auto file = files.Open(dosPath, FileMode::Read);
    ASSERT_TRUE(file) << dosPath;
    EXPECT_EQ((*file)->FullName(), expected) << dosPath;
  }
}

// A path is used whole, however long; one longer than the system takes is refused as it stands,
// never opened as the shorter path that part of it would be.
TEST_F(HostFilesTest, APathOfAnyLengthIsUsedWholeOrRefused) {
  std::string deep = ".";
  for (int i = 0; deep.size() < 300; ++i) deep += "/directory-" + std::to_string(i);
  fs::create_directories(machine.Directory() / deep);
  machine.WriteFile(deep + "/NOTES.TXT", "deep");
  EXPECT_EQ(Opened(deep + "\\NOTES.TXT"), "deep");
  const std::string tooLong = std::string(5000, '/') + "Data\\Notes.TXT";
  EXPECT_EQ(Opened(tooLong), "error 3");
  EXPECT_NE(refusal.find("5014 characters, longer than the 4095 a path can have"),
            std::string::npos)
      << refusal;
}

TEST_F(HostFilesTest, SizeLeavesThePositionWhereItWas) {
  auto file = files.Open("NOTEFILE.TPR", FileMode::Read).Take();
  std::uint8_t head[4];
  ASSERT_EQ(file->Read(head), 4u);
  EXPECT_EQ(file->Size(), 12u);
  std::uint8_t next[2];
  ASSERT_EQ(file->Read(next), 2u);
  EXPECT_EQ(std::string(next, next + 2), "fi");
}

}  // namespace
}  // namespace temporia::testing
