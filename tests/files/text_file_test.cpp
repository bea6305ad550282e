/*
 * Checks reading a text file line by line, as numbers or as texts of limited width. Each read uses
 * up its line, so the order of the calls is part of every test. The Numbers and Texts tests build
 * a TextFile straight from a string, while LargeTextFiles goes through OpenTextFile and a real
 * file, where size and speed matter.
 */
#include "files/text_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/runtime_error.h"
#include "support/case_name.h"
#include "support/fake_platform.h"

namespace temporia {
namespace {

using temporia::testing::CaseName;
using temporia::testing::PrintTo;

struct NumberCase {
  const char* name;
  std::string contents;
  std::vector<std::int16_t> expected;
};

class Numbers : public ::testing::TestWithParam<NumberCase> {};

// Where a case's list ends in an extra 0, that read falls past the end of the file, which gives 0
// and no error.
TEST_P(Numbers, ReadOneValuePerLine) {
  TextFile file(GetParam().contents);
  for (std::int16_t expected : GetParam().expected) EXPECT_EQ(file.ReadNumber(), expected);
}

// Values keep their low 16 bits as a signed number: 65535 reads as -1, 65536 as 0 and $12345 as
// 0x2345. The end mark's literal is split because \x1a followed directly by 6 would be taken as
// one longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Rules, Numbers,
    ::testing::Values(NumberCase{"CrLfLines", "15\r\n12\r\n", {15, 12, 0}},
                      NumberCase{"LfOnlyLines", "15\n12\n", {15, 12, 0}},
                      NumberCase{"RestOfLineSkipped", "15 white\r\n  7\r\n", {15, 7}},
                      NumberCase{"EmptyLinesSkipped", "1\r\n\r\n2\r\n", {1, 2, 0}},
                      NumberCase{"SignsAndHex", "-3\r\n+4\r\n$1F\r\n$ff\r\n", {-3, 4, 31, 255}},
                      NumberCase{"LowSixteenBits", "65535\r\n65536\r\n$12345\r\n", {-1, 0, 0x2345}},
                      NumberCase{"EndOfFileMark",
                                 "5\r\n\x1a"
                                 "6\r\n",
                                 {5, 0, 0}},
                      NumberCase{"NoFinalLineEnd", "9", {9, 0}}),
    CaseName());

// The whole word up to a blank or line end must be a number: 15white fails here, although "15
// white" above reads as 15.
TEST(Numbers, AWordThatIsNotANumberIsRuntimeError106) {
  for (const char* contents : {"white\r\n", "15white\r\n", "$\r\n", "-\r\n", "1.5\r\n"}) {
    TextFile file(contents);
    try {
      file.ReadNumber();
      ADD_FAILURE() << contents;
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code, 106) << contents;
    }
  }
}

TEST(Texts, KeepTheirWidthLeadingBlanksAndBytesOtherThanCr) {
  using namespace std::string_literals;
  TextFile file("Microprint more words\r\n  lead\r\n\x1b\x53\x00\r\n\x0a\r\n\r\nlast"s);
  EXPECT_EQ(file.ReadText(10), "Microprint");
  EXPECT_EQ(file.ReadText(30), "  lead");
  EXPECT_EQ(file.ReadText(30), std::string("\x1b\x53\x00", 3));
  EXPECT_EQ(file.ReadText(30), "\x0a");
  EXPECT_EQ(file.ReadText(30), "");
  EXPECT_EQ(file.ReadText(30), "last");
  EXPECT_TRUE(file.AtEnd());
  // A read past the end looks just like an empty line; AtEnd tells the two apart.
  EXPECT_EQ(file.ReadText(30), "");
}

TEST(Texts, ByteTwentySixEndsTheFileAndLfOnlyFilesReadLikeTheirCrLfTwins) {
  TextFile marked(
      "ab\x1a"
      "cd\r\nef\r\n");
  EXPECT_EQ(marked.ReadText(30), "ab");
  EXPECT_TRUE(marked.AtEnd());
  TextFile unix("one\ntwo\n"), dos("one\r\ntwo\r\n");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(unix.ReadText(30), dos.ReadText(30));
}

// Files the program reads at start-up and at every F1, as a user or a broken disk may leave them.
class LargeTextFiles : public ::testing::Test {
 protected:
  // Growing the file with resize_file leaves a hole that reads as zeros without taking up disk
  // space. The tail is opened in append mode so that it lands after the hole and does not replace
  // the start.
  TextFile Open(const std::string& bytes, std::uintmax_t holeAfter = 0,
                const std::string& tail = "") {
    machine.WriteFile("BIG.TXT", bytes);
    const std::filesystem::path path = machine.Directory() / "BIG.TXT";
    if (holeAfter > 0) std::filesystem::resize_file(path, bytes.size() + holeAfter);
    std::ofstream(path, std::ios::binary | std::ios::app) << tail;
    std::optional<TextFile> file = OpenTextFile(machine.files, "BIG.TXT");
    EXPECT_TRUE(file);
    return std::move(*file);
  }
  testing::FakeMachine machine;
};

TEST_F(LargeTextFiles, AMegabyteLineGivesItsWidthAndTheNextLineFollows) {
  TextFile file = Open("ab" + std::string(1 << 20, 'x') + "\r\nnext\r\n");
  EXPECT_EQ(file.ReadText(5), "abxxx");
  EXPECT_EQ(file.ReadText(30), "next");
  EXPECT_TRUE(file.AtEnd());
}

// The lines after the ones asked for are never read, and a hole is passed over unread: each of
// these would take seconds and gigabytes read whole.
TEST_F(LargeTextFiles, OnlyWhatIsUsedIsReadAndAHoleIsPassedOver) {
  constexpr std::uintmax_t Hole = std::uintmax_t{4} << 30;
  const auto start = std::chrono::steady_clock::now();
  TextFile settings = Open("15\r\n12\r\n", Hole);
  EXPECT_EQ(settings.ReadNumber(), 15);
  EXPECT_EQ(settings.ReadNumber(), 12);

  // The hole and the line end opening the tail form one 4 GiB line of zeros. Its first three bytes
  // are returned, the rest is skipped, and the next read must land on "last".
  TextFile lines = Open("first\n", Hole, "\nlast\n");
  EXPECT_EQ(lines.ReadText(30), "first");
  EXPECT_EQ(lines.ReadText(3), std::string(3, '\0'));
  EXPECT_EQ(lines.ReadText(30), "last");
  EXPECT_TRUE(lines.AtEnd());

  // Zeros before a number are passed over like blanks, so the 7 beyond the hole is the first value
  // found.
  TextFile number = Open("", Hole, " 7\r\n");
  EXPECT_EQ(number.ReadNumber(), 7);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace temporia
