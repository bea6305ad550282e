// temporia-notes without a file name: the note file of the calendar started in that directory,
// wherever the data directory of its CONFIG.TPR points.
#include "interchange/calendar_note_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "platform/linux/host/home_directory.h"
#include "platform/linux/host/host_files.h"
#include "platform/runtime_error.h"

namespace temporia::testing {
namespace {

namespace fs = std::filesystem;

struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "temporia-notes-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

// As temporia-notes finds it: the calendar's directory first, then the note file there.
Result<fs::path> Found(const fs::path& current, const EnvironmentLookup& environment) {
  const Result<CalendarDirectory> place = FindCalendarDirectory(current, environment);
  if (!place) return place.Error();
  LinuxHostFiles files;
  return FindCalendarNoteFile(files, place->path, environment);
}

std::string Config(const std::string& dataPath) {
  return "15\r\n12\r\n15\r\n10\r\n15\r\n9\r\n0\r\n15\r\n0\r\n15\r\nCondensed\r\n" + dataPath +
         "\r\nON \r\nIBMGRAPH.DRV\r\n";
}

TEST(CalendarNoteFile, TheDataDirectoryOfTheCalendarsConfigTpr) {
  Scratch scratch;
  const fs::path here = scratch.path / "here", home = scratch.path / "home";
  fs::create_directories(here);
  const std::map<std::string, std::string> environment = {{"TEMPORIA_HOME", home.string()},
                                                          {"TEMPORIA_DRIVE_C", "/mnt/c"}};
  const auto lookup = [&](const char* name) -> const char* {
    const auto setting = environment.find(name);
    return setting == environment.end() ? nullptr : setting->second.c_str();
  };
  struct Case {
    const char* config;  // in here; nullptr for none
    fs::path expected;   // empty when there is none
    std::string problem;
  };
  const Case cases[] = {
      {nullptr, home / "NOTEFILE.TPR", ""},  // the generic one the home is to get
      {".", here / "NOTEFILE.TPR", ""},
      {"notes\\", here / "notes/NOTEFILE.TPR", ""},
      {"\\srv\\cal", "/srv/cal/NOTEFILE.TPR", ""},
      {"c:\\CAL", "/mnt/c/CAL/NOTEFILE.TPR", ""},
      {"D:\\CAL", "", "D:\\CAL\\NOTEFILE.TPR is on drive D:, which TEMPORIA_DRIVE_D does not set"},
  };
  for (const Case& c : cases) {
    fs::remove(here / "CONFIG.TPR");
    if (c.config != nullptr)
      std::ofstream(here / "CONFIG.TPR", std::ios::binary) << Config(c.config);
    const Result<fs::path> found = Found(here, lookup);
    EXPECT_EQ(found ? *found : fs::path(), c.expected) << (c.config ? c.config : "none");
    EXPECT_EQ(found ? "" : found.Error().reason, c.problem);
  }
  std::ofstream(here / "CONFIG.TPR", std::ios::binary) << "blue\r\n";
  EXPECT_THROW(Found(here, lookup), RuntimeError);
}

}  // namespace
}  // namespace temporia::testing
