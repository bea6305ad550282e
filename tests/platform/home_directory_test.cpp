// The calendar's home: which directory the settings name, and that making it puts the generic
// setup files into a new home only, never over a file that is there.
#include "platform/linux/host/home_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/dos_errors.h"

namespace temporia::testing {
namespace {

namespace fs = std::filesystem;

// Owns a fresh directory for one test and deletes it with all it holds at the end of the scope. A
// copy would delete the same directory early, so pass it by reference.
struct Scratch {
  Scratch() {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and not
    // a literal.
    std::string pattern = (fs::temp_directory_path() / "temporia-home-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

// A file that cannot be opened reads as empty, so only a comparison with non-empty text also
// proves that the file is there.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The program's own home at path.
CalendarDirectory Own(const fs::path& path) {
  return {path, true, false};
}

// The \x1B escape ends at '@' because that is no hex digit; a letter from A to F there would
// become part of the number.
const std::array<SeedFile, 2> Seeds = {{{"CONFIG.TPR", "15\r\n."}, {"IBMGRAPH.DRV", "\x1B@\r\n"}}};

TEST(HomeDirectory, TheFirstSettingThatNamesAnAbsolutePathWins) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string home;     // empty when there is none
    std::string problem;  // a part of the message then
  };
  const Case cases[] = {
      {{{"TEMPORIA_HOME", "/srv/cal"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/srv/cal", ""},
      {{{"TEMPORIA_HOME", ""}, {"XDG_DATA_HOME", "/x/"}, {"HOME", "/h"}}, "/x/temporia", ""},
      {{{"XDG_DATA_HOME", "data"}, {"HOME", "/h/"}}, "/h/.local/share/temporia", ""},
      {{{"TEMPORIA_HOME", "cal"}, {"HOME", "/h"}}, "", "not an absolute path: cal"},
      {{{"HOME", "h"}}, "", "set HOME or TEMPORIA_HOME"},
      {{}, "", "set HOME or TEMPORIA_HOME"},
  };
  for (const Case& c : cases) {
    const Result<CalendarDirectory> found = FindHomeDirectory([&](const char* name) -> const char* {
      const auto setting = c.environment.find(name);
      return setting == c.environment.end() ? nullptr : setting->second.c_str();
    });
    if (c.problem.empty()) {
      ASSERT_TRUE(found) << found.Error().reason;
      EXPECT_TRUE(found->isHome);
      EXPECT_EQ(found->path, c.home) << c.home;
    } else {
      ASSERT_FALSE(found) << c.problem;
      EXPECT_EQ(found.Error().code, PathNotFound);
      EXPECT_NE(found.Error().reason.find(c.problem), std::string::npos) << found.Error().reason;
    }
  }
}

TEST(HomeDirectory, ADirectoryWithConfigTprInAnyCaseIsACalendarOfItsOwn) {
  Scratch scratch;
  const auto none = [](const char*) -> const char* { return nullptr; };
  EXPECT_FALSE(FindCalendarDirectory(scratch.path, none)) << "no home without HOME";
  std::ofstream(scratch.path / "config.tpr") << "15\n";
  const Result<CalendarDirectory> found = FindCalendarDirectory(scratch.path, none);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->isHome);
  EXPECT_EQ(found->path, scratch.path);
}

TEST(HomeDirectory, ANewHomeGetsTheSeedsAndAHomeThatIsThereKeepsWhatItHolds) {
  Scratch scratch;
  const fs::path home = scratch.path / "share/temporia";
  ASSERT_TRUE(PrepareHomeDirectory(Own(home), Seeds));
  EXPECT_EQ(Contents(home / "CONFIG.TPR"), "15\r\n.");
  EXPECT_EQ(Contents(home / "IBMGRAPH.DRV"), "\x1B@\r\n");
  EXPECT_EQ(fs::status(home).permissions(), fs::perms::owner_all);

  std::ofstream(home / "CONFIG.TPR") << "mine";
  fs::remove(home / "IBMGRAPH.DRV");
  ASSERT_TRUE(PrepareHomeDirectory(Own(home), Seeds));
  EXPECT_EQ(Contents(home / "CONFIG.TPR"), "mine");
  // A home that was there asks for a missing file as any directory does.
  EXPECT_FALSE(fs::exists(home / "IBMGRAPH.DRV"));

  // Made by hand before the first start, with no setup file in it: as new.
  for (const std::string held : {"", "vdir/", "NOTEFILE.TPR"}) {
    const fs::path made = scratch.path / ("made" + std::to_string(held.size()));
    fs::create_directories(made);
    if (held.ends_with('/'))
      fs::create_directory(made / held);
    else if (!held.empty())
      std::ofstream(made / held) << "notes";
    ASSERT_TRUE(PrepareHomeDirectory(Own(made), Seeds));
    EXPECT_EQ(Contents(made / "CONFIG.TPR"), "15\r\n.") << held;
    if (held == "NOTEFILE.TPR") {
      EXPECT_EQ(Contents(made / held), "notes");
    }
  }
  // One the user named and made is the user's, and asks as any directory does.
  const fs::path named = scratch.path / "named";
  fs::create_directory(named);
  ASSERT_TRUE(PrepareHomeDirectory({named, true, true}, Seeds));
  EXPECT_TRUE(fs::is_empty(named));
}

TEST(HomeDirectory, AFileInTheWayIsNamed) {
  Scratch scratch;
  std::ofstream(scratch.path / "file") << "x";
  const auto reason = [](const Result<>& prepared) {
    return prepared ? std::string() : prepared.Error().reason;
  };
  EXPECT_EQ(reason(PrepareHomeDirectory(Own(scratch.path / "file"), Seeds)),
            "the calendar's home " + (scratch.path / "file").string() + " is not a directory");
  EXPECT_EQ(reason(PrepareHomeDirectory(Own(scratch.path / "file/cal"), Seeds)),
            "cannot make the calendar's home " + (scratch.path / "file/cal").string() +
                ": Not a directory");
  EXPECT_EQ(Contents(scratch.path / "file"), "x");
}

}  // namespace
}  // namespace temporia::testing
