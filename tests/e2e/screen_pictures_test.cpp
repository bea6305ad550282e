// Every screen's main states seen whole: a key script from the start, and the 80 x 25 picture,
// characters and colours, that it must leave on the terminal (tests/e2e/pictures). The clock
// stands at a fixed time, so the clock line is part of the picture too.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/calendar_session.h"
#include "e2e/screen_picture.h"
#include "support/case_name.h"

namespace temporia::e2e {
namespace {

using temporia::testing::CaseName;
using temporia::testing::PrintTo;

// The keys of a step, then what shows that the program has answered them.
struct Step {
  std::string keys;
  int column, row;
  std::string_view text;
};

enum class Files {
  Ready,           // the generic settings with the sound off, the help file, some notes
  None,            // an empty directory
  NoDataDirectory  // the settings name a data directory that is not there
};

struct PictureCase {
  std::string name;
  Files files;
  std::map<std::string, std::string> environment;
  std::vector<Step> steps;  // the first one's keys are empty: it waits for the start
};

std::string Times(int n, std::string_view keys) {
  std::string all;
  for (int i = 0; i < n; ++i) all += keys;
  return all;
}

// December 2026 with titles on the 1st, the 22nd and the 31st (longer than a title shows) and
// notes on the 22nd and the 31st.
std::string DecemberNotes() {
  std::string record("\x0C\x00\xEA\x07", 4);
  for (int line = 0; line < 31 * 6; ++line) record += '\x12' + std::string(18, ' ');
  const auto put = [&](int day, int line, const std::string& text) {
    const std::size_t at = 4 + 114 * static_cast<std::size_t>(day - 1) + 19 * (line - 1);
    record[at] = static_cast<char>(text.size());
    record.replace(at + 1, 18, text + std::string(18 - text.size(), ' '));
  };
  put(1, 1, "Payday");
  put(22, 1, "Dentist");
  put(22, 2, "10:30 Dr. Brandt");
  put(22, 3, "bring the card");
  put(31, 1, "New Year's Eve");
  put(31, 2, "party at Ann's");
  return record;
}

const Step OnTheCalendar{"", 47, 1, "04:12:09 AM"};
const Step Notepad{std::string(keys::F2), 35, 6, "Day ----Title----"};

const std::vector<PictureCase> Cases = {
    {"calendar", Files::Ready, {}, {OnTheCalendar}},
    {"notepad_page_1", Files::Ready, {}, {OnTheCalendar, Notepad}},
    {"notepad_page_2",
     Files::Ready,
     {},
     {OnTheCalendar, Notepad, {std::string(keys::PgDn), 35, 7, "16:"}}},
    {"day_notes_editor",
     Files::Ready,
     {},
     {OnTheCalendar,
      Notepad,
      {std::string(keys::PgDn) + Times(6, keys::Down) + std::string(keys::F2), 3, 20,
       "Move Cursor  : "}}},
    {"month_view", Files::Ready, {}, {OnTheCalendar, {std::string(keys::F6), 1, 24, "▌"}}},
    {"help",
     Files::Ready,
     {},
     {OnTheCalendar, {std::string(keys::F1), 4, 2, "   Help File: Calendar"}}},
    {"print_prompt",
     Files::Ready,
     {},
     {OnTheCalendar, {std::string(keys::F3), 3, 24, "PRN Driver: IBMGRAPH.DRV"}}},
    {"printer_not_responding",
     Files::Ready,
     {{"TEMPORIA_LPT1", "/dev/temporia-e2e-no-printer"}},
     {OnTheCalendar, {std::string(keys::F3), 3, 20, "The Printer Is Not Responding."}}},
    {"program_information",
     Files::Ready,
     {},
     {OnTheCalendar, {std::string(keys::F10), 12, 4, "TEMPORIA " TEMPORIA_VERSION}}},
    {"new_month_entry",
     Files::Ready,
     {},
     {OnTheCalendar, {std::string(keys::Enter), 4, 20, "New Month: "}}},
    {"missing_configuration", Files::None, {}, {{"", 1, 1, "Can't find the file: CONFIG.TPR"}}},
    {"missing_printer_driver",
     Files::None,
     {},
     {{"", 1, 1, "Can't find the file: CONFIG.TPR"},
      {std::string(keys::Enter), 1, 1, "Can't find the file: IBMGRAPH.DRV"}}},
    {"note_file_not_found", Files::NoDataDirectory, {}, {{"", 12, 12, "Unable to create"}}},
};

void PutFiles(TerminalSession& session, Files files) {
  if (files == Files::None) return;
  std::string config(QuietConfig);
  if (files == Files::NoDataDirectory)
    config.replace(config.find("\r\n.\r\n"), 5, "\r\nNOWHERE\r\n");
  session.WriteFile("CONFIG.TPR", config);
  session.WriteFile("IBMGRAPH.DRV", Shipped("IBMGRAPH.DRV"));
  session.WriteFile("HELP.TPR", Shipped("HELP.TPR"));
  session.WriteFile("NOTEFILE.TPR", DecemberNotes());
}

class ScreenPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ScreenPictures, TheScreenIsItsPicture) {
  const PictureCase& c = GetParam();
  TerminalSession session({.fakeTime = FakeNow, .clockStands = true, .environment = c.environment});
  PutFiles(session, c.files);
  session.Start();
  for (const Step& step : c.steps) {
    session.SendKeys(step.keys);
    ASSERT_TRUE(session.WaitForText(step.column, step.row, step.text));
  }
  EXPECT_TRUE(MatchesStoredPicture(session, c.name));
}

INSTANTIATE_TEST_SUITE_P(, ScreenPictures, ::testing::ValuesIn(Cases), CaseName());

}  // namespace
}  // namespace temporia::e2e
