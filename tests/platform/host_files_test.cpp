#include "platform/linux/host/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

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
  // What the file opened holds (each fixture file holds its own name), or the DOS error.
  std::string Opened(std::string_view dosPath) {
    int error = 0;
    const auto file = files.Open(dosPath, FileMode::Read, error);
    if (!file) return "error " + std::to_string(error);
    std::string contents(64, '\0');
    contents.resize(file->Read({reinterpret_cast<std::uint8_t*>(contents.data()), 64}));
    return contents;
  }
  FakeMachine machine;
  LinuxHostFiles files{DriveC()};
};

TEST_F(HostFilesTest, DosPathsFindHostFilesWhateverTheirCase) {
  struct Case {
    std::string dosPath;
    std::string opened;
  };
  std::string absolute = machine.Directory().string();
  std::transform(absolute.begin(), absolute.end(), absolute.begin(), ::toupper);
  for (const Case& c : {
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

TEST_F(HostFilesTest, DriveLettersComeFromTheHostSettings) {
  ::setenv("TEMPORIA_DRIVE_Q", (machine.Directory() / "Data").c_str(), 1);
  const DriveDirectories drives = DrivesFromEnvironment();
  ::unsetenv("TEMPORIA_DRIVE_Q");
  files = LinuxHostFiles(drives);
  EXPECT_EQ(Opened("Q:\\NOTES.TXT"), "Data/Notes.TXT");
}

TEST_F(HostFilesTest, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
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
    int error = 0;
    EXPECT_EQ(files.Open(c.dosPath, c.mode, error), nullptr) << c.dosPath;
    EXPECT_NE(files.FailureReason().find(c.reason), std::string::npos) << files.FailureReason();
  }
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
  EXPECT_NE(files.FailureReason().find("(TWIN.TXT, Twin.txt)"), std::string::npos)
      << files.FailureReason();
  int error = 0;
  EXPECT_EQ(files.Open("dATA\\NEW", FileMode::Create, error), nullptr);
  EXPECT_EQ(files.Open("twin.txt", FileMode::Create, error), nullptr);
  EXPECT_FALSE(fs::exists(machine.Directory() / "twin.txt"));
  for (const char* directory : {"data", "DATA", "Data"})
    EXPECT_FALSE(fs::exists(machine.Directory() / directory / "NEW"));
}

TEST_F(HostFilesTest, CreatingKeepsTheProgramsNameOrTheExistingFileOfThatName) {
  int error = 0;
  ASSERT_NE(files.Open("NEW.TPR", FileMode::Create, error), nullptr);
  ASSERT_NE(files.Open("NOTEFILE.TPR", FileMode::OpenOrCreate, error), nullptr);
  EXPECT_EQ(machine.FileBytes("notefile.tpr"), "notefile.tpr");
  ASSERT_NE(files.Open("DATA\\NOTES.TXT", FileMode::Create, error), nullptr);
  EXPECT_EQ(machine.FileBytes("Data/Notes.TXT"), "");
  EXPECT_TRUE(fs::exists(machine.Directory() / "NEW.TPR"));
  EXPECT_FALSE(fs::exists(machine.Directory() / "NOTEFILE.TPR"));
}

TEST_F(HostFilesTest, TheLockShutsOutASecondOpeningUntilTheFirstCloses) {
  int error = 0;
  auto first = files.Open("NOTEFILE.TPR", FileMode::ReadWrite, error);
  auto second = files.Open("NOTEFILE.TPR", FileMode::ReadWrite, error);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->TryLock());
  EXPECT_FALSE(second->TryLock());
  first.reset();
  EXPECT_TRUE(second->TryLock());
}

TEST_F(HostFilesTest, SizeLeavesThePositionWhereItWas) {
  int error = 0;
  auto file = files.Open("NOTEFILE.TPR", FileMode::Read, error);
  std::uint8_t head[4];
  ASSERT_EQ(file->Read(head), 4u);
  EXPECT_EQ(file->Size(), 12u);
  std::uint8_t next[2];
  ASSERT_EQ(file->Read(next), 2u);
  EXPECT_EQ(std::string(next, next + 2), "fi");
}

}  // namespace
}  // namespace temporia::testing
