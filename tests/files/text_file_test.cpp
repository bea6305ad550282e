#include "files/text_file.h"

#include <gtest/gtest.h>

#include "platform/runtime_error.h"

namespace temporia {
namespace {

struct NumberCase {
  const char* name;
  std::string contents;
  std::vector<std::int16_t> expected;
};

class Numbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, ReadOneValuePerLine) {
  TextFile file(GetParam().contents);
  for (std::int16_t expected : GetParam().expected) EXPECT_EQ(file.ReadNumber(), expected);
}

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
    [](const auto& info) { return info.param.name; });

TEST(Numbers, AWordThatIsNotANumberIsRuntimeError106) {
  for (const char* contents : {"white\r\n", "15white\r\n", "$\r\n", "-\r\n", "1.5\r\n"}) {
    TextFile file(contents);
    try {
      file.ReadNumber();
      ADD_FAILURE() << contents;
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.Code, 106) << contents;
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

}  // namespace
}  // namespace temporia
