/*
 * Prints months through PrintMonthCalendar on a fake machine and compares the bytes the printer
 * received with a page built by ExpectedPage, and with literal strings at chosen places. Codes,
 * record and settings are put straight into the program, and the keys are queued before the call,
 * because the print prompt and the waits for the printer read them during it. Tests with several
 * cases build a new machine and program for each, since sent bytes and left-over keys stay with
 * the machine.
 */
#include "printing/month_printout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "help/help_files.h"
#include "platform/keys.h"
#include "printing/expected_page.h"
#include "support/program_test.h"

namespace temporia::testing {
namespace {

void UseCodes(Program& program, const Codes& codes) {
  for (std::size_t k = 0; k < codes.size(); ++k) program.PrinterCodes[k] = codes[k];
}

// The function returned refers to the record and does not copy it, so the record must outlive it,
// and changes made before a call are seen.
DayText TextsOf(const MonthRecord& record) {
  return [&record](int day, int line) { return record.Line(day, line).Str(); };
}

class MonthPrintoutTest : public ProgramTest {
 protected:
  void SetUp() override { UseCodes(program, GenericCodes); }

  // A few days of February 2026 with something to print, including the edge cases of the cells.
  void FillFebruary() {
    MonthRecord& record = program.Record;
    record.Line(1, 1) = "Dentist 9:30";
    record.Line(1, 2) = "Bring the X-rays";
    record.Line(1, 6) = "last line";
    record.Line(3, 1) = "Gym";
    record.Line(3, 1).chars[5] = 'Z';  // past the length: not part of the title
    // These 17 characters are more than a day's first line can show, so the printout must cut
    // them.
    record.Line(14, 1) = "Valentine's Day!!";
    record.Line(14, 3) = "Table for two, 8pm";
    record.Line(28, 1) = "Rent";
    // At 18 characters this fills a line of the record exactly and must be printed whole.
    record.Line(28, 4) = "123456789012345678";
  }

  // February 2026 begins on a Sunday, weekday 0, and has 28 days, so it fills exactly four weeks
  // with no empty cells.
  void PrintFebruary() { PrintMonthCalendar(program, 2, 2026, 0, 28); }

  const std::string& Sent() const { return machine.printer.deviceBytes; }
};

TEST_F(MonthPrintoutTest, FebruaryWithTheGenericCodes) {
  FillFebruary();
  machine.keyboard.Type("\r");
  PrintFebruary();
  ExpectedPage expected(GenericCodes, false, false);
  EXPECT_EQ(Sent(), expected.Printout(2, 2026, 0, 28, TextsOf(program.Record)));

  // The F is written as \x46 because a hex escape takes in all the hex digits after it: \x1BF
  // would be read as one number. H is no hex digit and can stand as itself.
  const std::string normal = "\x12\x1B\x46\x1BH";
  EXPECT_TRUE(Sent().starts_with("\x1B@" + normal + normal + EdgeLine + CRLF));
  EXPECT_NE(Sent().find("\x0E" + Spaces(12) + "February   2026\r\x14"), std::string::npos);
  // A first line has 6 spaces and 13 characters, the other lines one space and 18, so both are 19
  // columns wide. "Valentine's Day!!" therefore stops after its D, and "Gym" is filled up with 10
  // spaces.
  EXPECT_NE(Sent().find("\x0F" + Spaces(6) + "Valentine's D" + normal), std::string::npos);
  EXPECT_NE(Sent().find("\x0F" + Spaces(6) + "Gym" + Spaces(10) + "  \r"), std::string::npos);
  EXPECT_NE(Sent().find("\x0F 123456789012345678" + normal), std::string::npos);
  EXPECT_TRUE(Sent().ends_with("\f" + normal + "\x1B@"));
  // Four weeks have three lines between them.
  EXPECT_EQ(Occurrences(Sent(), CrossLine), 3);
  EXPECT_EQ(Occurrences(Sent(), "\x1B@"), 2);
  EXPECT_EQ(Occurrences(Sent(), "\f"), 1);

  // Each readiness check sends one carriage return through the port, kept apart from the device
  // bytes. The order of all bytes shows where the three checks fall: before the opening \x1B@,
  // before the page, and after the form feed, ahead of the closing codes.
  EXPECT_EQ(machine.printer.portBytes, "\r\r\r");
  EXPECT_TRUE(machine.printer.allBytes.starts_with("\r\x1B@\r" + normal));
  EXPECT_TRUE(machine.printer.allBytes.ends_with("\f\r" + normal + "\x1B@"));
  EXPECT_EQ(machine.printer.jobsEnded, 1);
}

TEST_F(MonthPrintoutTest, EmptyCodesPrintOnlyTextSpacesAndLineEnds) {
  UseCodes(program, EmptyCodes);
  FillFebruary();
  machine.keyboard.Type("\r");
  PrintFebruary();
  ExpectedPage expected(EmptyCodes, false, false);
  EXPECT_EQ(Sent(), expected.Printout(2, 2026, 0, 28, TextsOf(program.Record)));
  // Looks for a control character other than the line ends and the form feed. Without the cast,
  // bytes from 128 up would be negative where char is signed, and would be taken for control
  // characters.
  const auto control = std::find_if(Sent().begin(), Sent().end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n' && c != '\f';
  });
  EXPECT_EQ(control, Sent().end());
  EXPECT_TRUE(Sent().starts_with(EdgeLine + CRLF));
}

TEST_F(MonthPrintoutTest, BoldAndMicroprintChooseTheCodeGroups) {
  struct Case {
    bool bold;
    bool micro;
    std::string weight;
    std::string small;
  };
  const std::string normal = "\x12\x1B\x46\x1BH";
  // Bold changes the small print only without microprint: the last two rows have the same small
  // code. That code ends in a zero byte, so its string is built with a length of 4; otherwise it
  // would stop before the zero.
  const Case cases[] = {
      {false, false, normal, "\x0F"},
      {true, false, "\x1B\x45\x1BG", "\x0F\x1BG"},
      {false, true, normal, std::string("\x0F\x1BS\x00", 4)},
      {true, true, "\x1B\x45\x1BG", std::string("\x0F\x1BS\x00", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bold " << c.bold << ", microprint " << c.micro);
    FakeMachine fresh;
    Program p(fresh.platform);
    UseCodes(p, GenericCodes);
    p.MicroprintMode = c.micro;
    // F4 has to come before the Return, which ends the prompt and starts the printing.
    if (c.bold) fresh.keyboard.Press(ScanF4);
    fresh.keyboard.Type("\r");
    PrintMonthCalendar(p, 2, 2026, 0, 28);
    const std::string& sent = fresh.printer.deviceBytes;
    EXPECT_EQ(
        sent,
        ExpectedPage(GenericCodes, c.bold, c.micro).Printout(2, 2026, 0, 28, TextsOf(p.Record)));
    EXPECT_TRUE(sent.starts_with("\x1B@" + normal + c.weight + EdgeLine));
    EXPECT_NE(sent.find(BarLine + CRLF + normal + "  " + c.small + "  \r" + normal),
              std::string::npos);
  }
}

TEST_F(MonthPrintoutTest, TheMonthLineIsIndentedByTheDriverName) {
  struct Case {
    const char* driver;
    int indent;
  };
  // The codes are the same in all four cases, so the name alone moves the month line. The match
  // heeds letter case: "ibmgraph.drv" is indented by 32 like any other name in the table, not by
  // 12.
  for (const Case& c :
       {Case{"IBMGRAPH.DRV", 12}, Case{"ibmgraph.drv", 32}, Case{"EPSON.DRV", 32}, Case{"", 32}}) {
    SCOPED_TRACE(c.driver);
    FakeMachine fresh;
    Program p(fresh.platform);
    UseCodes(p, GenericCodes);
    p.configuration.DriverFileName = c.driver;
    fresh.keyboard.Type("\r");
    PrintMonthCalendar(p, 9, 1987, 2, 30);
    EXPECT_NE(fresh.printer.deviceBytes.find("\x0E" + Spaces(c.indent) + "September  1987\r\x14"),
              std::string::npos);
  }
}

TEST_F(MonthPrintoutTest, WeeksFromTheFirstDayToTheLast) {
  struct Case {
    int month, year, firstWeekday, monthLength, weeks;
  };
  // The weeks are the empty days before day one plus the month's length, divided by 7 and rounded
  // up: August 2026 has 6 + 31 = 37 cells and so 6 weeks, February 2024 has 4 + 29 = 33 and so 5.
  for (const Case& c : {Case{2, 2026, 0, 28, 4}, Case{8, 2026, 6, 31, 6}, Case{2, 2024, 4, 29, 5},
                        Case{5, 2026, 5, 31, 6}, Case{12, 65535, 3, 31, 5}}) {
    SCOPED_TRACE(::testing::Message() << c.month << "/" << c.year);
    FakeMachine fresh;
    Program p(fresh.platform);
    UseCodes(p, GenericCodes);
    for (int day = 1; day <= c.monthLength; ++day)
      p.Record.Line(day, 1) = "Day " + std::to_string(day);
    fresh.keyboard.Type("\r");
    // The year is passed as a signed 16-bit number, so 65535 arrives as -1; the expected page is
    // given the same -1, or the month lines would differ.
    PrintMonthCalendar(p, static_cast<std::int16_t>(c.month), static_cast<std::int16_t>(c.year),
                       static_cast<std::int16_t>(c.firstWeekday),
                       static_cast<std::int16_t>(c.monthLength));
    const std::string& sent = fresh.printer.deviceBytes;
    EXPECT_EQ(sent, ExpectedPage(GenericCodes, false, false)
                        .Printout(c.month, static_cast<std::int16_t>(c.year), c.firstWeekday,
                                  c.monthLength, TextsOf(p.Record)));
    EXPECT_EQ(Occurrences(sent, CrossLine), c.weeks - 1);
    // The edge line comes three times whatever the number of weeks; only the cross lines grow with
    // it.
    EXPECT_EQ(Occurrences(sent, EdgeLine), 3);
  }
}

TEST_F(MonthPrintoutTest, AMonthStartingOnSaturdayPlacesDayOneUnderSaturday) {
  machine.keyboard.Type("\r");
  PrintMonthCalendar(program, 8, 2026, 6, 31);
  const std::string normal = "\x12\x1B\x46\x1BH";
  // A day's cell in the number line is 11 columns wide, two for the number and nine spaces.
  // Saturday has six cells before it and one column at the left edge: 6 * 11 + 1 = 67.
  const std::string firstDayLine =
      normal + "\r" + Spaces(67) + normal + " 1" + Spaces(9) + "\r" + normal + "\x14";
  EXPECT_NE(Sent().find(firstDayLine), std::string::npos);
  // With six empty days in front, day 30 is the 36th cell and opens the sixth week. It stands
  // under Sunday and 31 under Monday, and five cells are left without a number.
  const std::string lastDayLine = normal + "\r " + normal + "30" + Spaces(9) + normal + "31" +
                                  Spaces(9) + Repeat(normal + Spaces(9), 5) + "\r";
  EXPECT_NE(Sent().find(lastDayLine), std::string::npos);
  // In the small print a cell is 19 columns wide, so the six empty days before Saturday take 6 *
  // 19 = 114 spaces.
  EXPECT_NE(Sent().find("\x0F" + Spaces(6 * 19) + " \r"), std::string::npos);
}

TEST_F(MonthPrintoutTest, ThePrintPrompt) {
  struct Case {
    const char* what;
    std::string keys;  // an extended key as 0 and its scan code
    const char* firstLine;
    const char* boldMark;
  };
  // Keys holding a zero byte need their length spelled out, or the string would end at the zero:
  // F4 twice and ESC is 2 + 2 + 1 = 5. The space after F1 is the key that leaves the help. All
  // rows end with ESC, so nothing is printed.
  const Case cases[] = {
      {"ESC alone", "\x1b", "When Ready to Print,", "      "},
      {"F4 chooses bold", std::string("\0\x3E\x1b", 3), "When Ready to Print,", "(Bold)"},
      {"F4 twice leaves it off", std::string("\0\x3E\0\x3E\x1b", 5), "When Ready to Print,",
       "      "},
      {"F1 shows help and comes back", std::string("\0\x3B \x1b", 4), "When Printer is Ready,",
       "      "},
      {"other keys are ignored", "xy\x1b", "When Ready to Print,", "      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine fresh;
    Program p(fresh.platform);
    UseCodes(p, GenericCodes);
    fresh.keyboard.Type(c.keys);
    PrintMonthCalendar(p, 2, 2026, 0, 28);
    const auto& page = fresh.screen.Page();
    EXPECT_EQ(TextAt(page, 3, 20, 22), Counted(c.firstLine, 22));
    EXPECT_EQ(TextAt(page, 3, 21, 18), "Press <\xC4\xD9 <RETURN>");
    EXPECT_EQ(TextAt(page, 3, 22, 30), "Condensed Font Selected " + std::string(c.boldMark));
    EXPECT_EQ(TextAt(page, 3, 23, 30), "F1: Help, F4: Bold, ESC: Abort");
    EXPECT_EQ(TextAt(page, 3, 24, 24), "PRN Driver: IBMGRAPH.DRV");
    EXPECT_EQ(AttributeAt(page, 27, 22), Colours(15, 4));
    // Leaving at the prompt sends no page and no closing codes, only the opening \x1B@ that went
    // out before the prompt, yet the job is still ended.
    EXPECT_EQ(fresh.printer.deviceBytes, "\x1B@");
    EXPECT_TRUE(fresh.printer.pageStarts.empty());
    EXPECT_EQ(fresh.printer.jobsEnded, 1);
    EXPECT_TRUE(fresh.keyboard.Empty());
  }
}

TEST_F(MonthPrintoutTest, F1AtThePromptShowsThePrinterTopic) {
  // The topic wanted stands second in the file, so showing the first one found would fail the
  // test.
  WriteHelpFile("PRN Error\r\nnot this one\r\n*\r\nPrinter\r\nF4 prints in bold.\r\n*\r\n");
  machine.keyboard.Press(ScanF1);
  // The script holds no key after F1, so the wait for one throws, and the screen stays as the help
  // left it for the checks below.
  EXPECT_THROW(PrintFebruary(), ScriptRanDry);  // help waits for its key
  EXPECT_EQ(Text(4, 2, 21), "   Help File: Printer");
  EXPECT_EQ(Text(4, 3, 18), "F4 prints in bold.");
}

TEST_F(MonthPrintoutTest, ThePrinterNotReadyAtEachWait) {
  // The record is left empty in this test, so one expected page serves the new programs below as
  // well.
  const std::string page =
      ExpectedPage(GenericCodes, false, false).Printout(2, 2026, 0, 28, TextsOf(program.Record));
  struct Case {
    const char* what;
    // In these cases 144 lets a check pass and 208 makes the program wait for a key.
    std::deque<std::uint8_t> statuses;  // one per readiness check
    std::string keys;                   // '~' stands for a pause longer than the printing
    std::string sent;
    std::string port;
    std::vector<std::size_t> pageStarts;  // after the readiness bytes and code 12
  };
  const Case cases[] = {
      {"ESC at the first wait sends nothing", {208}, "\x1b", "", "\r", {}},
      {"I at the first wait goes on", {208}, "I\x1b", "\x1B@", "\r\r", {}},
      {"ESC after code 12 waits again", {144, 208}, "\x1b\x1b", "\x1B@", "\r\r\r", {}},
      {"ESC after the page waits again", {144, 144, 208}, "\r~\x1b", page, "\r\r\r\r", {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine fresh;
    Program p(fresh.platform);
    UseCodes(p, GenericCodes);
    fresh.printer.statuses = c.statuses;
    for (char key : c.keys) {
      // The key for the dialog after the page must not be taken for a key pressed while the page
      // printed: it comes after a pause longer than the printing.
      if (key == '~')
        fresh.keyboard.Pause(1'000'000);
      else
        fresh.keyboard.Type(std::string(1, key));
    }
    PrintMonthCalendar(p, 2, 2026, 0, 28);
    EXPECT_EQ(fresh.printer.deviceBytes, c.sent);
    EXPECT_EQ(fresh.printer.portBytes, c.port);
    // In the last case four bytes go out before the page: a readiness byte, the two of \x1B@ and a
    // second readiness byte.
    EXPECT_EQ(fresh.printer.pageStarts, c.pageStarts);
    EXPECT_EQ(fresh.printer.initialisations, 1);
    EXPECT_EQ(fresh.printer.jobsEnded, 1);
    // A key left over would mean that a wait named in the table did not happen.
    EXPECT_TRUE(fresh.keyboard.Empty());
  }
}

TEST_F(MonthPrintoutTest, AKeyWhilePrintingOffersToAbort) {
  const std::string full =
      ExpectedPage(GenericCodes, false, false).Printout(2, 2026, 0, 28, TextsOf(program.Record));
  for (const char answer : {'Y', 'N'}) {
    SCOPED_TRACE(answer);
    FakeMachine fresh;
    Program p(fresh.platform);
    UseCodes(p, GenericCodes);
    fresh.keyboard.Type("\r");
    // The pause lets the printing begin, so that x arrives in the middle of it and brings up the
    // question that the next key answers.
    fresh.keyboard.Pause(100);
    fresh.keyboard.Type(std::string("x") + answer);
    PrintMonthCalendar(p, 2, 2026, 0, 28);
    const std::string& sent = fresh.printer.deviceBytes;
    EXPECT_TRUE(fresh.keyboard.Empty());
    EXPECT_EQ(fresh.printer.jobsEnded, 1);
    if (answer == 'N') {
      // After N the output is the same as without the question: no byte is lost or sent twice.
      EXPECT_EQ(sent, full);
      continue;
    }
    ASSERT_TRUE(sent.ends_with("\f"));
    // Apart from the form feed that pushes out the broken-off sheet, what was sent must be the
    // beginning of the full printout. The bounds show that it stopped partway: after more than
    // 1000 bytes, but before half of the whole.
    const std::string printed = sent.substr(0, sent.size() - 1);
    EXPECT_TRUE(full.starts_with(printed));
    EXPECT_GT(printed.size(), 1000u);
    EXPECT_LT(printed.size(), full.size() / 2);
    EXPECT_TRUE(fresh.printer.allBytes.ends_with("\f\r"));
    // The printer is initialised once for the printout and once more because of the abort; without
    // one, the count in the readiness test stays at 1.
    EXPECT_EQ(fresh.printer.initialisations, 2);
    EXPECT_EQ(TextAt(fresh.screen.Page(), 3, 22, 28), "Waiting for Printer Ready...");
  }
}

}  // namespace
}  // namespace temporia::testing
