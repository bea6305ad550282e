// Printing from the real program: F3 and RETURN put the shown month where TEMPORIA_LPT1 says.
#include <string>

#include "e2e/calendar_session.h"
#include "printing/expected_page.h"

namespace temporia::e2e {
namespace {

using testing::ExpectedPage;
using testing::GenericCodes;

SessionOptions Options() {
  return {.fakeTime = FakeNow, .environment = {{"TEMPORIA_SPEAKER", "off"}}};
}

std::string NoNotes(int, int) {
  return "";
}

TEST(Printing, F3AndReturnPutTheShownMonthIntoTheFileOfTemporiaLpt1) {
  TerminalSession session(Options());
  session.SetEnvironment("TEMPORIA_LPT1", (session.Directory() / "page.prn").string());
  StartOnTheCalendar(session);
  session.SendKeys(keys::F3);
  ASSERT_TRUE(session.WaitForText(3, 24, "PRN Driver: IBMGRAPH.DRV"));
  EXPECT_EQ(session.Text(3, 20, 20), "When Ready to Print,");
  session.SendKeys(keys::Enter);
  // Printing polls for keys between its writes; it is done in moments, not a second a poll.
  ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 20, "Month  :"); },
                                "the calendar's legend after the printout", 10s));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);

  const ExpectedPage page(GenericCodes, false, false);
  // December 2026 begins on a Tuesday and has 31 days.
  EXPECT_EQ(session.ReadFile("page.prn"), "\r\x1B@\r" +
                                              page.Page(12, 2026, 2, 31, NoNotes, "IBMGRAPH.DRV") +
                                              "\f\r" + page.Normal() + "\x1B@");
  EXPECT_FALSE(std::filesystem::exists(session.Directory() / "LPT1.PRN"));
}

TEST(Printing, WithoutASettingThePageGoesToLpt1PrnAndToAPdfBesideIt) {
  TerminalSession session(Options());
  StartOnTheCalendar(session);
  for (int printout = 1; printout <= 2; ++printout) {
    session.SendKeys(keys::F3);
    ASSERT_TRUE(session.WaitForText(3, 24, "PRN Driver: IBMGRAPH.DRV"));
    session.SendKeys(keys::Enter);
    ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 20, "Month  :"); },
                                  "the calendar's legend after the printout", 10s));
    ASSERT_TRUE(WaitForTheClockToTick(session));
  }
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);

  const ExpectedPage page(GenericCodes, false, false);
  const std::string printout = "\r\x1B@\r" + page.Page(12, 2026, 2, 31, NoNotes, "IBMGRAPH.DRV") +
                               "\f\r" + page.Normal() + "\x1B@";
  EXPECT_EQ(session.ReadFile("LPT1.PRN"), printout + printout);
  for (const char* sheet : {"LPT1-0001.pdf", "LPT1-0002.pdf"})
    EXPECT_EQ(session.ReadFile(sheet).substr(0, 5), "%PDF-") << sheet;
  EXPECT_FALSE(std::filesystem::exists(session.Directory() / "LPT1-0003.pdf"));
}

TEST(Printing, APrinterDeviceThatIsNotThereIsNotResponding) {
  TerminalSession session(Options());
  session.SetEnvironment("TEMPORIA_LPT1", "/dev/temporia-e2e-no-printer");
  StartOnTheCalendar(session);
  session.SendKeys(keys::F3);
  ASSERT_TRUE(session.WaitForText(3, 20, "The Printer Is Not Responding."));
  session.SendKeys(keys::Esc);
  ASSERT_TRUE(session.WaitUntil([&] { return RowContains(session, 20, "Month  :"); },
                                "the calendar's legend"));
  session.SendKeys(keys::Esc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace temporia::e2e
