/*
 * Checks how a note file gets its 32-character identity from the .id file beside it, what takes
 * its place when that file cannot be used, and how event UIDs are built from an identity and a day
 * and read back.
 */
#include "interchange/note_file_identity.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fake_platform.h"

namespace temporia::testing {
namespace {

namespace chrono = std::chrono;

std::string Contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(NoteFileIdentity, MadeOnceBesideTheNoteFileAndKeptThereafter) {
  FakeMachine machine;
  const NoteFileIdentity first = IdentityOfNoteFile(machine.files, "NOTEFILE.TPR");
  EXPECT_EQ(first.warning, "");
  EXPECT_EQ(first.id.size(), 32u);
  // The bare name is looked up in the current directory, which has to be the fake machine's for
  // this to find the file.
  EXPECT_EQ(Contents("NOTEFILE.TPR.id"), first.id + "\n");
  EXPECT_EQ(IdentityOfNoteFile(machine.files, "NOTEFILE.TPR").id, first.id);
  EXPECT_NE(IdentityOfNoteFile(machine.files, "OTHER.TPR").id, first.id);
}

TEST(NoteFileIdentity, ADamagedOrUnwritableIdentityFallsBackToThePathAndSaysSo) {
  FakeMachine machine;
  std::ofstream("NOTEFILE.TPR.id") << "not an identity\n";
  const NoteFileIdentity damaged = IdentityOfNoteFile(machine.files, "NOTEFILE.TPR");
  EXPECT_NE(damaged.warning.find("NOTEFILE.TPR.id holds no identity"), std::string::npos)
      << damaged.warning;
  // The damaged file is not replaced, so the second call below meets it again and must arrive at
  // the same id.
  EXPECT_EQ(Contents("NOTEFILE.TPR.id"), "not an identity\n");
  EXPECT_EQ(IdentityOfNoteFile(machine.files, "NOTEFILE.TPR").id, damaged.id);

  // The directory does not exist, so no identity file can be created beside the note file.
  const NoteFileIdentity nowhere =
      IdentityOfNoteFile(machine.files, "no-such-directory/NOTEFILE.TPR");
  EXPECT_NE(nowhere.warning.find("change when it moves"), std::string::npos) << nowhere.warning;
  EXPECT_EQ(nowhere.id.size(), 32u);
  EXPECT_NE(nowhere.id, damaged.id);
}

TEST(NoteFileIdentity, AUidGivesBackItsDayOnlyForItsOwnNoteFile) {
  const std::string identity = "0123456789abcdef0123456789abcdef";
  const chrono::year_month_day day = chrono::year(2024) / 2 / 29;
  const std::string uid = EventUid(identity, day);
  EXPECT_EQ(uid, "20240229-0123456789abcdef0123456789abcdef@temporia");
  EXPECT_EQ(DayOfEventUid(uid, identity), day);
  EXPECT_EQ(EventUid(identity, chrono::year(812) / 1 / 5).substr(0, 8), "08120105");
  // Turned down in turn: another identity, no identity, 30 February, a letter in the date, a
  // character too many, and a UID of another form.
  for (const std::string& other : std::vector<std::string>{
           "20240229-ffffffffffffffffffffffffffffffff@temporia", "20240229@temporia",
           "20240230-0123456789abcdef0123456789abcdef@temporia",
           "2024022x-0123456789abcdef0123456789abcdef@temporia", uid + "x", "meeting@example.org"})
    EXPECT_EQ(DayOfEventUid(other, identity), std::nullopt) << other;
}

}  // namespace
}  // namespace temporia::testing
