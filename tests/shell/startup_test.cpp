/*
 * Runs StartUp on a fake machine and checks what it leaves behind: the files in the temporary
 * directory, the text on the screen, the settings held by the Program and its return value. Tests
 * of a single start use the fixture's machine, changing its files and scripting its keys before
 * the call, since StartUp reads both. Tests with a table of cases build a new machine and Program
 * for each row, so no file or key carries over from one row to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "shell/shell.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

namespace fs = std::filesystem;

// Read in binary, so line ends count when the result is compared with a written file. A file that
// cannot be opened gives an empty string rather than a failure here.
std::string Shipped(const char* name) {
  std::ifstream file(fs::path(TEMPORIA_SOURCE_DIR) / "data" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// CONFIG.TPR with the generic colours but for the panel, and the four texts given.
std::string ConfigFile(int panelFg, int panelBg, const std::string& font, const std::string& path,
                       const std::string& sound) {
  // Ten colours come first, one to a line, with the panel's two leading, then the font, the path,
  // the sound setting and the driver's name.
  return std::to_string(panelFg) + "\r\n" + std::to_string(panelBg) +
         "\r\n15\r\n10\r\n15\r\n9\r\n0\r\n15\r\n0\r\n15\r\n" + font + "\r\n" + path + "\r\n" +
         sound + "\r\nIBMGRAPH.DRV\r\n";
}

class StartUpTest : public ProgramTest {
 protected:
  // Looks only at the top of the temporary directory and only for this exact spelling, so a note
  // file made in a data directory does not count.
  bool NoteFileExists() { return fs::exists(machine.Directory() / "NOTEFILE.TPR"); }
};

TEST_F(StartUpTest, InAnEmptyDirectoryReturnAtBothDialogsWritesTheGenericFiles) {
  fs::remove(machine.Directory() / "CONFIG.TPR");
  fs::remove(machine.Directory() / "IBMGRAPH.DRV");
  // One Return for each of the two dialogs; a further wait for a key would throw ScriptRanDry.
  machine.keyboard.Type("\r\r");
  ASSERT_TRUE(StartUp(program));
  EXPECT_EQ(machine.FileBytes("CONFIG.TPR"), Shipped("CONFIG.TPR"));
  EXPECT_EQ(machine.FileBytes("IBMGRAPH.DRV"), Shipped("IBMGRAPH.DRV"));
  EXPECT_TRUE(NoteFileExists());
  EXPECT_EQ(machine.FileBytes("NOTEFILE.TPR"), "");
  EXPECT_EQ(machine.screen.bells, 2);
  EXPECT_EQ(Text(19, 3, 37), "TEMPORIA - Daily Appointment Calendar");
  EXPECT_EQ(Text(40, 24, 12), "New File ...");
  EXPECT_EQ(program.PrinterCodes[11].View(), "\x1B@");
  EXPECT_EQ(program.configuration.DataPath.View(), ".\\");
}

TEST_F(StartUpTest, QAtTheConfigurationDialogEndsAtOnceLeavingItOnTheScreen) {
  fs::remove(machine.Directory() / "CONFIG.TPR");
  machine.keyboard.Type("q\r");
  EXPECT_FALSE(StartUp(program));
  EXPECT_EQ(Text(1, 1, 31), "Can't find the file: CONFIG.TPR");
  // FakeScreen starts with 6 here, so 32 can only come from a SetCursorType call.
  EXPECT_EQ(machine.screen.cursorStart, 32);
  EXPECT_FALSE(fs::exists(machine.Directory() / "CONFIG.TPR"));
  EXPECT_FALSE(NoteFileExists());
}

TEST_F(StartUpTest, QAtTheDriverDialogGoesOnWithoutPrinterCodes) {
  fs::remove(machine.Directory() / "IBMGRAPH.DRV");
  machine.keyboard.Type("q\r");
  ASSERT_TRUE(StartUp(program));
  // StartUp still returns true here, unlike after q at the configuration dialog, but every code
  // stays empty.
  for (const PrinterCode& code : program.PrinterCodes) EXPECT_TRUE(code.Empty());
  EXPECT_EQ(Text(19, 3, 37), "TEMPORIA - Daily Appointment Calendar");
  EXPECT_TRUE(NoteFileExists());
}

TEST_F(StartUpTest, TheSettingsTakeEffectAsRead) {
  struct Case {
    std::string font, path, sound;
    const char* dataPath;
    std::string noteFile;  // where it was created
    bool soundOn, micro;
  };
  // Exactly 30 characters, so it fills DataPath and leaves no room for the closing backslash the
  // shorter paths get.
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  // A longer path is shown cut, as DataPath holds 30 characters, and used whole.
  const std::string longer = "notes-for-anne-2026-and-the-rest";
  for (const Case& c : {
           // Both words are matched by their beginning and with case: "Microprint more" turns the
           // mode on and "microprint" does not, while "OFFICE" silences the sound and "Off" leaves
           // it on. The path is shown in capitals with a backslash added even after a slash, yet
           // "notes" finds the directory Notes.
           Case{"Microprint more", "notes", "OFF", "NOTES\\", "Notes/NOTEFILE.TPR", false, true},
           Case{"microprint", "Notes/", "Off", "NOTES/\\", "Notes/NOTEFILE.TPR", true, false},
           Case{"Condensed", thirty, "OFFICE", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
                "abcdefghijklmnopqrstuvwxyz0123/NOTEFILE.TPR", false, false},
           Case{"Condensed", longer, "ON", "NOTES-FOR-ANNE-2026-AND-THE-RE",
                longer + "/NOTEFILE.TPR", true, false},
       }) {
    FakeMachine fresh;
    fs::create_directory(fresh.Directory() / "Notes");
    fs::create_directory(fresh.Directory() / "abcdefghijklmnopqrstuvwxyz0123");
    fs::create_directory(fresh.Directory() / longer);
    fresh.WriteFile("CONFIG.TPR", ConfigFile(14, 9, c.font, c.path, c.sound));
    Program p(fresh.platform);
    // No keys are scripted, so this also shows that no dialog waits for one.
    ASSERT_TRUE(StartUp(p)) << c.path;
    EXPECT_EQ(p.configuration.DataPath.View(), c.dataPath);
    EXPECT_TRUE(fs::exists(fresh.Directory() / c.noteFile)) << c.noteFile;
    EXPECT_EQ(p.SoundOn, c.soundOn) << c.sound;
    EXPECT_EQ(p.MicroprintMode, c.micro) << c.font;
    // The panel is 14 on 9, and today swaps the two: 14 becomes the background and 9 without its
    // bright bit, 9 - 8 = 1, the foreground.
    EXPECT_EQ(p.TodayFg, 1);
    EXPECT_EQ(p.TodayBg, 14);
  }
}

// Directories and note files whose names differ only in case: the one named as the setting and
// the program name it is taken; of several others none is guessed at, and nothing is created.
TEST_F(StartUpTest, OfNamesDifferingOnlyInCaseTheExactOneIsTakenAndNoneIsGuessed) {
  struct Case {
    std::vector<std::string> directories, noteFiles;  // the note files go into the first
    std::string opened;                               // the note file used; empty when refused
    std::string named;                                // afterwards, when refused
  };
  for (const Case& c : {
           // The setting is "notes" in every row, and the rows need a file system that tells case
           // apart. The names in a refusal are expected in byte order, capitals first, not in the
           // order they were created.
           Case{{"notes", "Notes"}, {}, "notes/NOTEFILE.TPR", ""},
           Case{{"Notes", "NOTES"}, {}, "", "(NOTES, Notes)"},
           Case{{"notes"}, {"notefile.tpr", "NoteFile.Tpr"}, "", "(NoteFile.Tpr, notefile.tpr)"},
           Case{{"notes"}, {"notefile.tpr", "NOTEFILE.TPR"}, "notes/NOTEFILE.TPR", ""},
       }) {
    SCOPED_TRACE(c.directories.back() + (c.noteFiles.empty() ? "" : " " + c.noteFiles.back()));
    FakeMachine fresh;
    for (const std::string& directory : c.directories)
      fs::create_directory(fresh.Directory() / directory);
    for (const std::string& name : c.noteFiles)
      fresh.WriteFile(fs::path(c.directories[0]) / name, "");
    fresh.WriteFile("CONFIG.TPR", ConfigFile(14, 9, "Condensed", "notes", "OFF"));
    // A key for StartUp to take should it wait for one, as the script would otherwise run dry.
    fresh.keyboard.Type(" ");
    Program p(fresh.platform);
    EXPECT_EQ(StartUp(p), !c.opened.empty());
    std::size_t files = 0;
    for (const std::string& directory : c.directories)
      files += static_cast<std::size_t>(
          std::distance(fs::directory_iterator(fresh.Directory() / directory), {}));
    // One file more than before is expected only when a directory was chosen and held no note
    // file: the rows give 1, 0, 2 and 2.
    EXPECT_EQ(files, c.noteFiles.size() + (c.opened.empty() || !c.noteFiles.empty() ? 0 : 1));
    if (c.opened.empty()) {
      ASSERT_FALSE(p.exitMessages.empty());
      EXPECT_NE(p.exitMessages.back().find(c.named), std::string::npos) << p.exitMessages.back();
    } else {
      EXPECT_TRUE(fs::exists(fresh.Directory() / c.opened));
      EXPECT_EQ(p.configuration.DataPath.View(), "NOTES\\");
    }
  }
}

// The report names the file, the colour and the line end the file was read with: one line ended
// by CR alone makes CR the line end of the whole file, where an editor shows LF lines.
TEST_F(StartUpTest, AColourLineThatIsNotANumberIsRuntimeError106) {
  struct Case {
    std::string contents, reason;
  };
  for (const Case& c : {
           Case{"15\r\nred\r\n",
                "CONFIG.TPR: colour 2 of 10 is not a number (its lines end with CR)"},
           Case{"15\n12\nred\n",
                "CONFIG.TPR: colour 3 of 10 is not a number (its lines end with LF)"},
       }) {
    FakeMachine fresh;
    fresh.WriteFile("CONFIG.TPR", c.contents);
    Program p(fresh.platform);
    try {
      StartUp(p);
      // Reached only when StartUp does not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "a colour name was read as a number";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code, 106);
      EXPECT_EQ(error.reason, c.reason);
    }
    // The colours must be read before the note file is created, so a bad one leaves no note file
    // behind.
    EXPECT_FALSE(fs::exists(fresh.Directory() / "NOTEFILE.TPR"));
  }
}

TEST_F(StartUpTest, ANoteFileInUseEndsTheStartAndExitGivesTheLockBack) {
  // The lock is held through a second handle in the same process, so it must belong to the open
  // file and not to the process.
  auto other = machine.files.Open("NOTEFILE.TPR", FileMode::OpenOrCreate).Take();
  ASSERT_TRUE(other->TryLock());
  machine.keyboard.Type("x");
  EXPECT_FALSE(StartUp(program));
  // The x was taken, so StartUp waited for a key before giving up.
  EXPECT_TRUE(machine.keyboard.Empty());
  // Must come before the next start, which would otherwise be refused as well.
  other.reset();

  Program next(machine.platform);
  ASSERT_TRUE(StartUp(next));
  ExitProgram(next);
  other = machine.files.Open("NOTEFILE.TPR", FileMode::ReadWrite).Take();
  // The Program next is still alive here, so it is ExitProgram and not its destructor that
  // released the lock.
  EXPECT_TRUE(other->TryLock());
}

}  // namespace
}  // namespace temporia::testing
