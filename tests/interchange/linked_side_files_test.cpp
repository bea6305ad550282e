// The notes tool's files beside the note file, its identity and its sync state, found to be a
// link or a second name of another file: not taken as the tool's own, and what they lead to is
// neither read as one nor written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "interchange/note_file_identity.h"
#include "interchange/sync_state.h"
#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// One way to put something at the path "at" that leads elsewhere: plant gets the file to lead to
// and the path to stand at, and said is the wording the refusal must contain.
struct Planted {
  const char* name;
  std::function<void(const fs::path& target, const fs::path& at)> plant;
  const char* said;
};

// The dangling link ignores the target it is handed and points to the relative name "nothing",
// which resolves beside the link itself.
const Planted Links[] = {
    {"a link", [](const fs::path& t, const fs::path& at) { fs::create_symlink(t, at); },
     "a link, which is not followed"},
    {"a dangling link",
     [](const fs::path&, const fs::path& at) { fs::create_symlink("nothing", at); },
     "a link, which is not followed"},
    {"a hard link", [](const fs::path& t, const fs::path& at) { fs::create_hard_link(t, at); },
     "a file of more than one name"},
};

TEST(LinkedSideFiles, AnIdentityFileThatIsALinkIsNotTakenAndNothingIsMadeThrough) {
  for (const Planted& link : Links) {
    SCOPED_TRACE(link.name);
    FakeMachine machine;
    // Well formed as an identity, so it can only be turned down for how it is reached, not for
    // what it holds.
    const std::string identity(32, 'a');
    machine.WriteFile("elsewhere", identity + "\n");
    link.plant(machine.Directory() / "elsewhere", machine.Directory() / "NOTEFILE.TPR.id");
    const NoteFileIdentity found = IdentityOfNoteFile(machine.files, "NOTEFILE.TPR");
    EXPECT_NE(found.id, identity);
    EXPECT_NE(found.warning.find(link.said), std::string::npos) << found.warning;
    EXPECT_NE(found.warning.find("the UIDs are made from the note file's path"), std::string::npos);
    EXPECT_EQ(Contents(machine.Directory() / "elsewhere"), identity + "\n");
    // Writing through the dangling link would create this file.
    EXPECT_FALSE(fs::exists(machine.Directory() / "nothing"));
  }
}

TEST(LinkedSideFiles, ASyncStateThatIsALinkStopsTheSyncAndIsLeftAsItIs) {
  for (const Planted& link : Links) {
    SCOPED_TRACE(link.name);
    FakeMachine machine;
    // The text starts with a header line, and the reason expected below must still speak of the
    // link and not of the contents.
    const std::string state = "temporia-notes sync state 1\ndirectory /elsewhere\n";
    machine.WriteFile("elsewhere", state);
    const fs::path path = machine.Directory() / "NOTEFILE.TPR.sync";
    link.plant(machine.Directory() / "elsewhere", path);
    const Result<SyncState> read = ReadSyncState(machine.files, path.string());
    // Unlike a linked identity, which gives a warning and an id made from the path, a linked state
    // gives no value at all.
    ASSERT_FALSE(read);
    EXPECT_NE(read.Error().reason.find(link.said), std::string::npos) << read.Error().reason;
    EXPECT_EQ(Contents(machine.Directory() / "elsewhere"), state);
  }
}

}  // namespace
}  // namespace temporia::testing
