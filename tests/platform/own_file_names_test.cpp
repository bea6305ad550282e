/*
 * Checks how NamesOwnFile sorts a destination path against one of the program's files: the file
 * itself, one of its side files, or neither. The fixture lays out a real file, a subdirectory and
 * symbolic links, and the tests reach the names by several routes and in different letter case.
 * The paths are relative, so they depend on the temporary current directory that the machine
 * member provides before SetUp runs.
 */
#include "platform/linux/host/own_file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

namespace fs = std::filesystem;

// The note file as data/notefile.tpr, its program's name for it NOTEFILE.TPR; links to the data
// directory and to names in it from elsewhere.
class OwnFileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("data/sub");
    fs::create_directory("elsewhere");
    std::ofstream("data/notefile.tpr") << "notes";
    fs::create_directory_symlink("../data", "elsewhere/data-link");
    // The journal is not there, so a path through this link resolves only if the link is followed
    // without needing its target to exist.
    fs::create_symlink("../data/NOTEFILE.TPR.journal", "elsewhere/dangling");
    // A link's target is taken from the link's own directory: this one leads to
    // elsewhere/dangling, and so to the journal in two steps.
    fs::create_symlink("dangling", "elsewhere/to-dangling");
    fs::create_symlink("data-link/notefile.tpr", "elsewhere/to-notes");
  }
  FakeMachine machine;  // for its temporary current directory
};

TEST_F(OwnFileNamesTest, TheFileInAnyCaseAndItsSideFilesThereOrNotYet) {
  struct Case {
    const char* destination;
    OwnName named;
  };
  // The None rows are near misses: a longer extension with no further dot, a dot with nothing
  // after it, a missing extension, and the right name in the wrong directory.
  const Case cases[] = {
      {"data/NOTEFILE.TPR", OwnName::File},
      {"data/notefile.tpr", OwnName::File},
      {"data/NoteFile.Tpr", OwnName::File},
      {"./data/sub/../NOTEFILE.TPR", OwnName::File},
      {"elsewhere/data-link/NOTEFILE.TPR", OwnName::File},
      {"elsewhere/to-notes", OwnName::File},
      {"data/NOTEFILE.TPR.id", OwnName::SideFile},
      {"data/notefile.tpr.sync", OwnName::SideFile},
      {"data/NOTEFILE.TPR.journal", OwnName::SideFile},
      {"data/NOTEFILE.TPR.journal-unused-2", OwnName::SideFile},
      {"data/NOTEFILE.TPR.KEPT-3", OwnName::SideFile},
      {"data/NOTEFILE.TPR.conflicts", OwnName::SideFile},
      {"data/NOTEFILE.TPR.conflicts/a.ics", OwnName::SideFile},
      {"elsewhere/data-link/NOTEFILE.TPR.sync", OwnName::SideFile},
      {"elsewhere/dangling", OwnName::SideFile},
      {"elsewhere/to-dangling", OwnName::SideFile},
      {"data/NOTEFILE.TPRX", OwnName::None},
      {"data/NOTEFILE.TPR.", OwnName::None},
      {"data/NOTEFILE", OwnName::None},
      {"data/sub/NOTEFILE.TPR", OwnName::None},
      {"elsewhere/NOTEFILE.TPR.id", OwnName::None},
      {"NOTEFILE.TPR", OwnName::None},
      {"/dev/null", OwnName::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    EXPECT_EQ(NamesOwnFile(c.destination, "data/notefile.tpr", true), c.named);
  }
}

TEST_F(OwnFileNamesTest, AFileWithoutSideFilesIsNamedByItsOwnNameAlone) {
  EXPECT_EQ(NamesOwnFile("data/config.tpr", "data/CONFIG.TPR", false), OwnName::File);
  EXPECT_EQ(NamesOwnFile(fs::absolute("data/Config.Tpr"), "data/CONFIG.TPR", false), OwnName::File);
  // The same suffix counts as a side file in the table above; the false passed here is what turns
  // it into None.
  EXPECT_EQ(NamesOwnFile("data/CONFIG.TPR.id", "data/CONFIG.TPR", false), OwnName::None);
}

}  // namespace
}  // namespace temporia::testing
