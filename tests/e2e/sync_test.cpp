// temporia-notes sync between the calendar's note file and a CalDAV server, with the real
// engines: Radicale on 127.0.0.1, vdirsyncer between it and the vdir, and a phone changing the
// server's calendar over CalDAV. The calendar is the real program in a terminal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/caldav_server.h"
#include "e2e/calendar_session.h"
#include "support/earlier_sync_state.h"

extern char** environ;

namespace temporia::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view NoteFile = "NOTEFILE.TPR";

fs::path MadeDirectory() {
  std::string pattern = (fs::temp_directory_path() / "temporia-sync-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  fs::create_directory(fs::path(pattern) / "server");
  return pattern;
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The user's directory with the note file and what sync keeps beside it, the server, and
// vdirsyncer with the vdir.
class SyncWithAServer : public ::testing::Test {
 protected:
  SyncWithAServer()
      : home_(MadeDirectory()), server_(home_ / "server"), vdirsyncer_(home_, server_) {}
  ~SyncWithAServer() override { fs::remove_all(home_); }

  // The calendar on the note file in home, until the keys of use are done and ESC ends it.
  void InTheCalendar(const std::function<void(TerminalSession&)>& use) const {
    InTheCalendarOf(home_, use);
  }
  static void InTheCalendarOf(const fs::path& home,
                              const std::function<void(TerminalSession&)>& use) {
    TerminalSession session({.fakeTime = FakeNow});
    if (fs::exists(home / NoteFile))
      session.WriteFile(std::string(NoteFile), ReadText(home / NoteFile));
    StartOnTheCalendar(session);
    ASSERT_TRUE(WaitForTheClockToTick(session));
    use(session);
    ASSERT_TRUE(WaitForTheClockToTick(session));
    session.SendKeys(keys::Esc);
    ASSERT_EQ(session.WaitForExit(), 0);
    std::ofstream(home / NoteFile, std::ios::binary) << session.ReadFile(std::string(NoteFile));
  }

  // The titles of days 1, 2, ... in the Notepad, the old ones replaced, and saved.
  void TypeTitles(const std::vector<std::string>& titles) {
    InTheCalendar([&](TerminalSession& session) {
      session.SendKeys(keys::F2);
      ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
      for (std::size_t day = 1; day <= titles.size(); ++day) {
        if (day > 1) session.SendKeys(keys::Down);
        session.SendKeys(std::string(keys::Home) + std::string(keys::CtrlEnd) + titles[day - 1]);
        ASSERT_TRUE(session.WaitForText(35, 6 + static_cast<int>(day),
                                        " " + std::to_string(day) + ": " + titles[day - 1]));
      }
      session.SendKeys(keys::Esc);
      ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
    });
  }

  // The title of one day of December in the Notepad of the note file in home, replaced.
  static void TypeTitleOn(const fs::path& home, int day, const std::string& title) {
    InTheCalendarOf(home, [&](TerminalSession& session) {
      session.SendKeys(keys::F2);
      ASSERT_TRUE(session.WaitForText(35, 6, "Day ----Title----"));
      for (int down = 1; down < day; ++down) session.SendKeys(keys::Down);
      session.SendKeys(std::string(keys::Home) + std::string(keys::CtrlEnd) + title);
      ASSERT_TRUE(session.WaitForText(35, 6 + day,
                                      (day < 10 ? " " : "") + std::to_string(day) + ": " + title));
      session.SendKeys(keys::Esc);
      ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
    });
  }

  CommandResult Notes(const std::string& arguments) const {
    return RunCommand(std::string(TEMPORIA_NOTES_BINARY) + " " + arguments, home_);
  }
  CommandResult Sync() const {
    return Notes("sync " + vdirsyncer_.Vdir().string() + " NOTEFILE.TPR");
  }

  // Both steps of the timer: the note file with the vdir, the vdir with the server.
  void SyncAll() const {
    const CommandResult notes = Sync();
    ASSERT_EQ(notes.status, 0) << notes.errors;
    const CommandResult vdir = vdirsyncer_.Sync();
    ASSERT_EQ(vdir.status, 0) << vdir.errors;
  }

  // One run of the documented timer in home: vdirsyncer, temporia-notes, vdirsyncer. What
  // temporia-notes said.
  static CommandResult Round(const fs::path& home, const Vdirsyncer& vdirsyncer) {
    const CommandResult down = vdirsyncer.Sync();
    EXPECT_EQ(down.status, 0) << down.errors;
    const CommandResult notes = RunCommand(std::string(TEMPORIA_NOTES_BINARY) + " sync " +
                                               vdirsyncer.Vdir().string() + " NOTEFILE.TPR",
                                           home);
    EXPECT_EQ(notes.status, 0) << notes.errors;
    const CommandResult up = vdirsyncer.Sync();
    EXPECT_EQ(up.status, 0) << up.errors;
    return notes;
  }
  CommandResult Round() const { return Round(home_, vdirsyncer_); }

  static std::string List(const fs::path& home) {
    return RunCommand(std::string(TEMPORIA_NOTES_BINARY) + " list NOTEFILE.TPR", home).output;
  }

  // The UID of the server's event on that day of December 2026.
  std::string EventOn(int day) const {
    const std::string date = "202612" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    for (const auto& [uid, summary] : server_.Events())
      if (uid.starts_with(date + "-")) return uid;
    return "";
  }

  fs::path home_;
  CalDavServer server_;
  Vdirsyncer vdirsyncer_;
};

TEST_F(SyncWithAServer, ATitleTypedInTheCalendarReachesThePhoneAndThePhonesChangeComesBack) {
  TypeTitles({"Dentist"});
  SyncAll();
  const std::string uid = EventOn(1);
  ASSERT_NE(uid, "") << "the event is on the server";
  EXPECT_EQ(server_.Events(), (std::map<std::string, std::string>{{uid, "Dentist"}}));

  ASSERT_EQ(server_.Phone("retitle " + uid + " 'Dentist 10:00'").status, 0);
  ASSERT_EQ(vdirsyncer_.Sync().status, 0);
  const CommandResult notes = Sync();
  ASSERT_EQ(notes.status, 0) << notes.errors;
  EXPECT_EQ(notes.errors, "");

  InTheCalendar([](TerminalSession& session) {
    session.SendKeys(keys::F2);
    EXPECT_TRUE(session.WaitForText(35, 7, " 1: Dentist 10:00"));
    session.SendKeys(keys::Esc);
    ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
  });
}

TEST_F(SyncWithAServer, AChangeOnBothSidesKeepsBothAndARemovalOnThePhoneClearsTheDay) {
  // Two days, so that the phone's removal does not empty the calendar, which vdirsyncer would
  // refuse to bring down.
  TypeTitles({"Dentist", "Gym"});
  SyncAll();
  const std::string uid = EventOn(1);
  ASSERT_NE(uid, "");
  ASSERT_EQ(server_.Phone("retitle " + uid + " 'Dentist moved'").status, 0);
  TypeTitles({"Dentist 9:30"});
  ASSERT_EQ(vdirsyncer_.Sync().status, 0);

  const CommandResult conflict = Sync();
  ASSERT_EQ(conflict.status, 0) << conflict.errors;
  const fs::path copies = home_ / "NOTEFILE.TPR.conflicts";
  ASSERT_TRUE(fs::is_directory(copies));
  const fs::path copy = fs::directory_iterator(copies)->path();
  EXPECT_NE(ReadText(copy).find("SUMMARY:Dentist moved"), std::string::npos);
  EXPECT_NE(conflict.errors.find("2026-12-01: changed in the note file and in "), std::string::npos)
      << conflict.errors;
  EXPECT_NE(conflict.errors.find(copy.string()), std::string::npos) << conflict.errors;
  ASSERT_EQ(vdirsyncer_.Sync().status, 0);
  EXPECT_EQ(server_.Events().at(uid), "Dentist 9:30");

  ASSERT_EQ(server_.Phone("remove " + uid).status, 0);
  const CommandResult removal = vdirsyncer_.Sync();
  ASSERT_EQ(removal.status, 0) << removal.errors << removal.output;
  ASSERT_EQ(Sync().status, 0);
  EXPECT_EQ(Notes("list NOTEFILE.TPR").output, "2026-12-02  Gym\n");
  SyncAll();
  EXPECT_EQ(server_.Events().size(), 1u);
}

TEST_F(SyncWithAServer, ThePhonesEventsStayTheirOwnAndTheCalendarFollowsTheirChanges) {
  TypeTitles({"Dentist"});
  ASSERT_EQ(server_.Phone("add lunch-1 20261203T120000 20261203T130000 Lunch").status, 0);
  ASSERT_EQ(server_.Phone("add trip-1 20261210 20261213 Trip").status, 0);
  ASSERT_EQ(server_.Phone("add party-1 20261205 20261206 'Geburtstag von Łukasz'").status, 0);
  for (int round = 0; round < 5; ++round) Round();
  const std::string dentist = EventOn(1);
  EXPECT_EQ(server_.Events(),
            (std::map<std::string, std::string>{{dentist, "Dentist"},
                                                {"lunch-1", "Lunch"},
                                                {"trip-1", "Trip"},
                                                {"party-1", "Geburtstag von Łukasz"}}));
  EXPECT_EQ(List(home_),
            "2026-12-01  Dentist\n"
            "2026-12-03  Lunch\n            12:00-13:00\n"
            "2026-12-05  Geburtstag\n            von ?ukasz\n"
            "2026-12-10  Trip\n2026-12-11  Trip\n2026-12-12  Trip\n");
  InTheCalendar([](TerminalSession& session) {
    session.SendKeys(keys::F2);
    EXPECT_TRUE(session.WaitForText(35, 9, " 3: Lunch"));
    EXPECT_TRUE(session.WaitForText(35, 11, " 5: Geburtstag"));
    session.SendKeys(keys::Esc);
    ASSERT_TRUE(session.WaitForText(3, 20, "Month  : "));
  });

  ASSERT_EQ(server_.Phone("retitle lunch-1 'Lunch w/ Ann'").status, 0);
  ASSERT_EQ(server_.Phone("move trip-1 7").status, 0);
  Round();
  EXPECT_EQ(List(home_),
            "2026-12-01  Dentist\n"
            "2026-12-03  Lunch w/ Ann\n            12:00-13:00\n"
            "2026-12-05  Geburtstag\n            von ?ukasz\n"
            "2026-12-17  Trip\n2026-12-18  Trip\n2026-12-19  Trip\n");
  EXPECT_EQ(server_.Events().size(), 4u) << "no copies";

  TypeTitleOn(home_, 5, "Geburtstag!");
  ASSERT_EQ(server_.Phone("remove party-1").status, 0);
  const CommandResult removed = Round();
  EXPECT_NE(removed.errors.find("\"Geburtstag von ?ukasz\" 2026-12-05: removed elsewhere, but "
                                "\"Geburtstag!\" was edited in the calendar"),
            std::string::npos)
      << removed.errors;
  EXPECT_EQ(List(home_),
            "2026-12-01  Dentist\n"
            "2026-12-03  Lunch w/ Ann\n            12:00-13:00\n"
            "2026-12-05  Geburtstag!\n"
            "2026-12-17  Trip\n2026-12-18  Trip\n2026-12-19  Trip\n");
  const auto events = server_.Events();
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(events.at(EventOn(5)), "Geburtstag!") << "the edited line is the day's own now";
}

// What a round may change in a home: the note file, the state, the vdir's items.
std::map<std::string, std::string> Written(const fs::path& home, const fs::path& vdir) {
  std::map<std::string, std::string> files;
  for (const char* name : {"NOTEFILE.TPR", "NOTEFILE.TPR.sync"})
    files[name] = ReadText(home / name);
  for (const fs::directory_entry& entry : fs::directory_iterator(vdir))
    files[entry.path().filename()] =
        ReadText(entry.path()) + std::to_string(entry.last_write_time().time_since_epoch().count());
  return files;
}

TEST_F(SyncWithAServer, TwoComputersOnOneCalendarShareOneEventPerDayAndSettle) {
  const fs::path otherHome = home_ / "b";
  fs::create_directory(otherHome);
  const Vdirsyncer other(otherHome, server_);
  ASSERT_EQ(server_.Phone("add gym-1 20261208 20261209 Gym").status, 0);
  TypeTitleOn(home_, 1, "Dentist");
  Round();
  Round(otherHome, other);
  EXPECT_EQ(List(otherHome), "2026-12-01  Dentist\n2026-12-08  Gym\n");
  const std::string dentist = EventOn(1);
  EXPECT_EQ(server_.Events(),
            (std::map<std::string, std::string>{{dentist, "Dentist"}, {"gym-1", "Gym"}}));

  TypeTitleOn(otherHome, 1, "Dentist 9:00");
  Round(otherHome, other);
  Round();
  EXPECT_EQ(List(home_), "2026-12-01  Dentist 9:00\n2026-12-08  Gym\n");

  // The same day changed on both before either syncs: the second to sync keeps its text.
  TypeTitleOn(home_, 1, "Dentist 9:30");
  TypeTitleOn(otherHome, 1, "Dentist 10:0");
  Round();
  const CommandResult second = Round(otherHome, other);
  EXPECT_NE(second.errors.find("2026-12-01: changed in the note file and in "), std::string::npos)
      << second.errors;
  const fs::path copies = otherHome / "NOTEFILE.TPR.conflicts";
  ASSERT_TRUE(fs::is_directory(copies));
  const fs::path copy = fs::directory_iterator(copies)->path();
  EXPECT_NE(second.errors.find(copy.string()), std::string::npos) << second.errors;
  EXPECT_NE(ReadText(copy).find("SUMMARY:Dentist 9:30"), std::string::npos);
  Round();
  EXPECT_EQ(List(home_), "2026-12-01  Dentist 10:0\n2026-12-08  Gym\n");
  EXPECT_EQ(List(otherHome), List(home_));
  EXPECT_EQ(server_.Events(),
            (std::map<std::string, std::string>{{dentist, "Dentist 10:0"}, {"gym-1", "Gym"}}));

  Round(otherHome, other);
  const auto before = Written(home_, vdirsyncer_.Vdir());
  const auto otherBefore = Written(otherHome, other.Vdir());
  for (int round = 0; round < 10; ++round) {
    const CommandResult here = Round(), there = Round(otherHome, other);
    for (const CommandResult& notes : {here, there})
      EXPECT_NE(notes.output.find(": 0 items written, 0 removed; 0 days changed"),
                std::string::npos)
          << notes.output;
  }
  EXPECT_EQ(Written(home_, vdirsyncer_.Vdir()), before);
  EXPECT_EQ(Written(otherHome, other.Vdir()), otherBefore);
  EXPECT_EQ(server_.Events().size(), 2u);
}

using testing::EarlierHash;
using testing::TagOf;

// As the earlier form left a phone's event: imported into its day, and the whole day uploaded
// again as an event of the note file beside the original.
TEST_F(SyncWithAServer, AStateOfTheEarlierFormIsCarriedOverAndTheCopiesGo) {
  TypeTitles({"Dentist"});
  ASSERT_EQ(server_.Phone("add lunch-1 20261203T120000 20261203T130000 Lunch").status, 0);
  ASSERT_EQ(vdirsyncer_.Sync().status, 0);
  const fs::path vdir = vdirsyncer_.Vdir();
  ASSERT_EQ(Notes("import " + (vdir / "lunch-1.ics").string() + " NOTEFILE.TPR").status, 0);
  ASSERT_EQ(Notes("ics NOTEFILE.TPR").status, 0);
  const std::string identity = ReadText(home_ / "NOTEFILE.TPR.id").substr(0, 32);
  const auto ours = [&](int day, const std::string& title, const std::string& notes) {
    const std::string date = "2026120" + std::to_string(day);
    const fs::path path = vdir / (date + "-" + identity + "@temporia.ics");
    std::ofstream(path, std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//TEMPORIA//temporia-notes//EN\r\n"
           "BEGIN:VEVENT\r\nUID:"
        << date << "-" << identity << "@temporia\r\nDTSTAMP:20261201T000000Z\r\n"
        << "DTSTART;VALUE=DATE:" << date << "\r\nSUMMARY:" << title << "\r\n"
        << (notes.empty() ? "" : "DESCRIPTION:" + notes + "\r\n")
        << "END:VEVENT\r\nEND:VCALENDAR\r\n";
    return path;
  };
  const fs::path dentist = ours(1, "Dentist", ""), lunch = ours(3, "Lunch", "12:00-13:00");
  const auto dayNumber = [](int day) {
    return std::to_string(
        std::chrono::sys_days(std::chrono::year(2026) / 12 / day).time_since_epoch().count());
  };
  std::ofstream(home_ / "NOTEFILE.TPR.sync", std::ios::binary)
      << "temporia-notes sync state 1\ndirectory " << fs::canonical(vdir).string() << "\nidentity "
      << identity << "\nday " << dayNumber(1) << ' ' << EarlierHash({"Dentist"}) << ' '
      << TagOf(dentist) << "\nday " << dayNumber(3) << ' ' << EarlierHash({"Lunch", "12:00-13:00"})
      << ' ' << TagOf(lunch) << "\nforeign " << TagOf(vdir / "lunch-1.ics") << " lunch-1.ics\n";
  ASSERT_EQ(vdirsyncer_.Sync().status, 0);
  ASSERT_EQ(server_.Events().size(), 3u) << "the copy is on the server";
  const std::string dentistTag = TagOf(dentist);

  const CommandResult carried = Round();
  EXPECT_EQ(carried.errors.find("conflict"), std::string::npos) << carried.errors;
  EXPECT_NE(carried.output.find(": 0 items written, 1 removed; 0 days changed"), std::string::npos)
      << carried.output;
  EXPECT_EQ(TagOf(dentist), dentistTag) << "the day of ours alone is not uploaded again";
  Round();
  EXPECT_EQ(server_.Events(),
            (std::map<std::string, std::string>{{"20261201-" + identity + "@temporia", "Dentist"},
                                                {"lunch-1", "Lunch"}}));
  EXPECT_EQ(Notes("list NOTEFILE.TPR").output,
            "2026-12-01  Dentist\n2026-12-03  Lunch\n            12:00-13:00\n");
}

// The lines of the first fenced block after marker in docs/sync.md, without the fences and the
// indent of a block in a list.
std::vector<std::string> GuideBlock(const std::string& guide, const std::string& marker) {
  std::istringstream text(guide.substr(guide.find(marker)));
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(text, line);) {
    line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
    if (line.starts_with("```") && inside) break;
    if (line.starts_with("```"))
      inside = true;
    else if (inside)
      lines.push_back(line);
  }
  return lines;
}

// What docs/sync.md quotes as code right after start.
std::string GuideCode(const std::string& guide, const std::string& start) {
  const std::size_t from = guide.find(start) + start.size();
  return guide.substr(from, guide.find('`', from) - from);
}

// The setup of docs/sync.md as a user pastes it into a fresh home, with the test's server in
// place of the example one: the vdir, vdirsyncer's configuration, the commands of step 3, the
// calendar's first start, and then the systemd service's commands as systemd runs them.
TEST_F(SyncWithAServer, TheGuidesCommandsWorkInAFreshHome) {
  const std::string guide = ReadText(fs::path(TEMPORIA_SOURCE_DIR) / "docs/sync.md");
  const fs::path user = home_ / "user";
  fs::create_directory(user);
  const std::string environment =
      "env -u TEMPORIA_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=" + user.string() +
      " PATH=" + fs::path(TEMPORIA_NOTES_BINARY).parent_path().string() + ":/usr/bin:/bin ";
  const auto run = [&](const std::string& command) {
    const CommandResult result = RunCommand(environment + "sh -c '" + command + "'", user);
    EXPECT_EQ(result.status, 0) << command << "\n" << result.errors;
  };
  run(GuideCode(guide, "1. Make the vdir: `"));
  std::string config;
  for (const std::string& line : GuideBlock(guide, "`~/.config/vdirsyncer/config`"))
    config += line + "\n";
  config = config.substr(0, config.find("[storage temporia_server]")) +
           "[storage temporia_server]\ntype = \"caldav\"\nurl = \"" + server_.CalendarUrl() +
           "\"\nusername = \"temporia\"\npassword = \"temporia\"\n";
  fs::create_directories(user / ".config/vdirsyncer");
  std::ofstream(user / ".config/vdirsyncer/config") << config;
  run(GuideCode(guide, "3. `"));
  const std::vector<std::string> byHand = GuideBlock(guide, "3. `");
  ASSERT_EQ(byHand.size(), 3u);
  for (const std::string& line : byHand) run(line);

  const fs::path calendarHome = user / ".local/share/temporia";
  TerminalSession calendar(
      {.fakeTime = FakeNow,
       .environment = {{"HOME", user.string()}, {"TEMPORIA_HOME", ""}, {"XDG_DATA_HOME", ""}}});
  // Started where there is no CONFIG.TPR, so in its home.
  calendar.Start();
  ASSERT_TRUE(calendar.WaitForText(3, 20, "Month  : "));
  calendar.SendKeys(keys::F2);
  ASSERT_TRUE(calendar.WaitForText(35, 6, "Day ----Title----"));
  calendar.SendKeys("Dentist");
  ASSERT_TRUE(calendar.WaitForText(35, 7, " 1: Dentist"));
  calendar.SendKeys(keys::Esc);
  ASSERT_TRUE(calendar.WaitForText(3, 20, "Month  : "));
  ASSERT_TRUE(WaitForTheClockToTick(calendar));
  calendar.SendKeys(keys::Esc);
  ASSERT_EQ(calendar.WaitForExit(), 0);
  EXPECT_TRUE(fs::exists(calendarHome / "CONFIG.TPR")) << "the home made by hand is new";
  ASSERT_EQ(server_.Phone("add gym-1 20261208 20261209 Gym").status, 0);

  const std::vector<std::string> service =
      GuideBlock(guide, "`~/.config/systemd/user/temporia-sync.service`");
  EXPECT_NE(std::find(service.begin(), service.end(), "WorkingDirectory=%h"), service.end());
  int commands = 0;
  for (const std::string& line : service) {
    if (!line.starts_with("ExecStart=")) continue;
    std::string command = line.substr(line.find('=') + 1);
    EXPECT_NE(command[0], '/') << "systemd finds it in /usr/local/bin or /usr/bin";
    for (std::size_t at; (at = command.find("%h")) != std::string::npos;)
      command.replace(at, 2, user.string());
    run(command);
    ++commands;
  }
  EXPECT_EQ(commands, 3);
  EXPECT_EQ(
      RunCommand(std::string(TEMPORIA_NOTES_BINARY) + " list NOTEFILE.TPR", calendarHome).output,
      "2026-12-01  Dentist\n2026-12-08  Gym\n");
  EXPECT_EQ(server_.Events().size(), 2u);
}

TEST(Sync, WhileTheCalendarHasTheNoteFileOpenASyncIsRefusedAndWritesNothing) {
  TerminalSession calendar({.fakeTime = FakeNow});
  calendar.WriteFile("NOTEFILE.TPR", "");
  fs::create_directory(calendar.Directory() / "vdir");
  StartOnTheCalendar(calendar);
  const CommandResult refused = RunCommand(
      std::string(TEMPORIA_NOTES_BINARY) + " sync vdir NOTEFILE.TPR", calendar.Directory());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(
      refused.errors,
      "temporia-notes: NOTEFILE.TPR is open in TEMPORIA; leave the calendar first. Nothing is "
      "synced\n");
  EXPECT_TRUE(fs::is_empty(calendar.Directory() / "vdir"));
  EXPECT_FALSE(fs::exists(calendar.Directory() / "NOTEFILE.TPR.sync"));
  calendar.SendKeys(keys::Esc);
  EXPECT_EQ(calendar.WaitForExit(), 0);
}

// A month record with a title on every day, and five note lines on every day when full: the
// items of full days are longer than the others.
std::string FilledMonth(int year, int month, int days, bool full) {
  const auto line = [](std::string text, std::size_t length) {
    text.resize(length, ' ');
    return static_cast<char>(length) + text + std::string(18 - length, ' ');
  };
  std::string record = {static_cast<char>(month), 0, static_cast<char>(year & 0xff),
                        static_cast<char>(year >> 8)};
  for (int day = 1; day <= 31; ++day) {
    const std::string number = std::to_string(day);
    record += line(day <= days ? (full ? "Full day " : "Day ") + number : "", 13);
    for (int note = 1; note <= 5; ++note)
      record +=
          line(day <= days && full ? "note " + std::to_string(note) + " of day " + number : "", 18);
  }
  return record;
}

// The sync stopped by a file grown past its limit (a write fails as on a full disk): first while
// it writes the items of February (longer than January's), then while it writes its state.
// Neither leaves a side half done, and the third run ends where one whole run would have,
// without a conflict.
TEST_F(SyncWithAServer, ASyncKilledMidwayIsFinishedByTheNext) {
  std::ofstream(home_ / NoteFile, std::ios::binary)
      << FilledMonth(2027, 1, 31, false) << FilledMonth(2027, 2, 28, true);
  const std::string sync = "sync " + vdirsyncer_.Vdir().string() + " NOTEFILE.TPR";
  const auto items = [&] {
    return std::count_if(fs::directory_iterator(vdirsyncer_.Vdir()), fs::directory_iterator(),
                         [](const fs::directory_entry& entry) {
                           return entry.path().extension() == ".ics" &&
                                  !entry.path().filename().string().starts_with(".");
                         });
  };
  const auto killedAt = [&](int limit) {
    return RunCommand("prlimit --fsize=" + std::to_string(limit) + " " + TEMPORIA_NOTES_BINARY +
                          " " + sync,
                      home_)
        .status;
  };
  ASSERT_EQ(killedAt(350), 1);
  EXPECT_EQ(items(), 31) << "January's items are there, none of February's";
  ASSERT_EQ(killedAt(1000), 1);
  EXPECT_EQ(items(), 59);
  EXPECT_FALSE(fs::exists(home_ / "NOTEFILE.TPR.sync"));

  const CommandResult finished = Sync();
  ASSERT_EQ(finished.status, 0) << finished.errors;
  EXPECT_EQ(finished.errors, "");
  EXPECT_NE(finished.output.find(": 0 items written, 0 removed; 0 days changed"), std::string::npos)
      << finished.output;
  ASSERT_EQ(vdirsyncer_.Sync().status, 0);
  const auto events = server_.Events();
  EXPECT_EQ(events.size(), 59u);
  EXPECT_EQ(events.begin()->second, "Day 1");
  EXPECT_EQ(events.rbegin()->second, "Full day 28");
  EXPECT_NE(Sync().output.find(": 0 items written, 0 removed; 0 days changed"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(vdirsyncer_.Vdir()), fs::directory_iterator()), 59)
      << "what the writes cut short left behind is gone";
}

// The peak resident memory of one run of temporia-notes in directory, in kilobytes; its
// standard output in output.
long PeakKilobytesOf(const std::vector<std::string>& arguments, const fs::path& directory,
                     std::string& output) {
  std::vector<std::string> words = {TEMPORIA_NOTES_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const fs::path outputPath = directory / ".output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int status = 0;
  rusage usage{};
  const bool ran = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                   ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  output = ReadText(outputPath);
  return ran ? usage.ru_maxrss : -1;
}

// A note file of a hundred years of days, each with its title, and its five notes when full.
void WriteHundredYears(const fs::path& path, bool full = false) {
  constexpr int Days = 36500;
  std::ofstream notes(path, std::ios::binary);
  int days = 0;
  for (int year = 2000; days < Days; ++year)
    for (unsigned month = 1; month <= 12 && days < Days; ++month) {
      const std::chrono::year_month_day_last last(std::chrono::year(year) / month /
                                                  std::chrono::last);
      const int length = std::min(static_cast<int>(unsigned(last.day())), Days - days);
      notes << FilledMonth(year, static_cast<int>(month), length, full);
      days += length;
    }
}

constexpr long MostKilobytes = 16 * 1024;

// A hundred years of days that all hold text, synced from the start and again after a month
// changed: the sync holds no more than a few months of the note file and a small record of each
// day, so its memory stays well within what a large calendar would take whole.
TEST(Sync, AHundredYearsOfFilledDaysAreSyncedInLittleMemory) {
  const fs::path home = MadeDirectory();
  WriteHundredYears(home / NoteFile);
  fs::create_directory(home / "vdir");
  const std::vector<std::string> sync = {"sync", "vdir", std::string(NoteFile)};
  std::string output;
  EXPECT_LT(PeakKilobytesOf(sync, home, output), MostKilobytes);
  EXPECT_NE(output.find(": 36500 items written, 0 removed"), std::string::npos) << output;
  {
    std::fstream notes(home / NoteFile, std::ios::binary | std::ios::in | std::ios::out);
    notes << FilledMonth(2000, 1, 31, true);
  }
  const long changed = PeakKilobytesOf(sync, home, output);
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, MostKilobytes);
  EXPECT_NE(output.find(": 31 items written, 0 removed; 0 days changed"), std::string::npos)
      << output;
  fs::remove_all(home);
}

// A word on every one of those days: the search keeps where it found it, not the days, and
// prints them a month at a time.
TEST(Search, AWordOnEveryDayOfAHundredYearsIsFoundInLittleMemory) {
  const fs::path home = MadeDirectory();
  WriteHundredYears(home / NoteFile, true);
  std::string output;
  EXPECT_LT(PeakKilobytesOf({"search", "DAY", std::string(NoteFile)}, home, output), MostKilobytes);
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 6 * 36500);
  EXPECT_TRUE(output.starts_with("2000-01-01  Full day 1\n            note 1 of day 1\n"))
      << output.substr(0, 80);
  fs::remove_all(home);
}

// The same days beside a phone's worth of events of its own, 63,500 under names as long as a
// phone gives them: the first sync brings them into months all over the calendar, and holds those
// months packed; a sync after one of them changed and one went meets the items the last sync knew
// one by one, and holds none of them whole.
TEST(Sync, AHundredYearsOfDaysBesideManyPhoneEventsAreSyncedInLittleMemory) {
  constexpr int PhoneEvents = 63500, Days = 36500;
  const fs::path home = MadeDirectory();
  WriteHundredYears(home / NoteFile);
  fs::create_directory(home / "vdir");
  const auto name = [](int event) {
    char text[48];
    std::snprintf(text, sizeof text, "%08x-5e1f-4c7a-9d2b-%012d.ics",
                  static_cast<unsigned>(event) * 2654435761u, event);
    return std::string(text);
  };
  const auto item = [&](int event, const std::string& summary) {
    const std::chrono::year_month_day date(std::chrono::sys_days(std::chrono::year(2000) / 1 / 1) +
                                           std::chrono::days(event % Days));
    char day[16];
    std::snprintf(day, sizeof day, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    const std::string hour = event < Days ? "09" : "14";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:" +
           name(event) + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + day + "T" + hour +
           "0000\r\nDTEND:" + day + "T" + hour + "3000\r\nSUMMARY:" + summary +
           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  };
  for (int event = 0; event < PhoneEvents; ++event)
    std::ofstream(home / "vdir" / name(event), std::ios::binary) << item(event, "Call");
  const std::vector<std::string> sync = {"sync", "vdir", std::string(NoteFile)};
  std::string output;
  const long first = PeakKilobytesOf(sync, home, output);
  EXPECT_GT(first, 0);
  EXPECT_LT(first, MostKilobytes);
  EXPECT_NE(output.find(": 36500 items written, 0 removed; 0 days changed and 63500 events"),
            std::string::npos)
      << output;
  {
    std::ofstream(home / "vdir" / "changed.ics", std::ios::binary) << item(7, "Dentist");
    fs::rename(home / "vdir" / "changed.ics", home / "vdir" / name(7));
    fs::remove(home / "vdir" / name(PhoneEvents - 1));
  }
  const long changed = PeakKilobytesOf(sync, home, output);
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, MostKilobytes);
  EXPECT_NE(output.find(": 0 items written, 0 removed; 2 days changed and 1 event imported"),
            std::string::npos)
      << output;
  EXPECT_NE(ReadText(home / NoteFile).find("Dentist"), std::string::npos);
  fs::remove_all(home);
}

}  // namespace
}  // namespace temporia::e2e
