// The temporia-print command on a stored printout: what it writes, under which names, and that
// its PDF does not change with the day it is made.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dotmatrix/dot_matrix_printer.h"
#include "dotmatrix/page_renderer.h"
#include "dotmatrix/picture.h"
#include "support/case_name.h"

namespace temporia::dotmatrix {
namespace {

using temporia::testing::CaseName;
using temporia::testing::PrintTo;

namespace fs = std::filesystem;
using testing::Picture;
using testing::ScratchDirectory;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the command in directory; gives its exit status. What it says on standard error goes to
// errors when given, else nowhere.
int RunCommand(const fs::path& directory, const std::string& arguments,
               const std::string& prefix = "", const fs::path& errors = "/dev/null") {
  const std::string command = "cd '" + directory.string() + "' && " + prefix + "'" +
                              TEMPORIA_PRINT_BINARY + "' " + arguments + " >/dev/null 2>'" +
                              errors.string() + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Answer {
  int status;
  std::string said;  // on standard error
};

Answer RunCommandSaying(const fs::path& directory, const std::string& arguments) {
  ScratchDirectory elsewhere;  // so that the directory holds only what the command made
  const int status = RunCommand(directory, arguments, "", elsewhere.Path() / "said");
  return {status, ReadFile(elsewhere.Path() / "said")};
}

std::set<std::string> FilesIn(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

struct CommandCase {
  const char* name;
  std::string Input;  // written as in.prn; empty for no input file
  std::string Arguments;
  int ExitStatus;
  std::set<std::string> Files;  // the directory afterwards, in.prn included
};

const CommandCase CommandCases[] = {
    {"the PDF takes the name of the stream", "A\f", "in.prn", 0, {"in.prn", "in.pdf"}},
    {"output named and a picture beside it",
     "A\f",
     "in.prn -o out.pdf --png",
     0,
     {"in.prn", "out.pdf", "out.png"}},
    {"one picture for each sheet",
     "A\fB\f",
     "--png in.prn",
     0,
     {"in.prn", "in.pdf", "in-1.png", "in-2.png"}},
    {"a sheet still in the printer comes out", "\r\nA", "in.prn", 0, {"in.prn", "in.pdf"}},
    {"a stream that prints nothing writes nothing", "\033@\r\n", "in.prn", 1, {"in.prn"}},
    {"blank sheets are left out",
     "\fA\f\f\r\n\fB\f\f",
     "in.prn --png",
     0,
     {"in.prn", "in.pdf", "in-1.png", "in-2.png"}},
    {"form feeds alone print nothing", std::string(1000, '\f'), "in.prn", 1, {"in.prn"}},
    {"blank sheets kept when asked for",
     "A\f\f",
     "in.prn --blank-pages --png",
     0,
     {"in.prn", "in.pdf", "in-1.png", "in-2.png"}},
    {"a missing stream", "", "in.prn", 1, {}},
    {"no stream given", "", "--png", 2, {}},
    {"an unknown option", "A", "in.prn --pdf", 2, {"in.prn"}},
    {"a paper there is", "A\f", "in.prn --paper A4", 0, {"in.prn", "in.pdf"}},
    {"a paper there is not", "A\f", "in.prn --paper a5", 2, {"in.prn"}},
    {"no paper named", "A\f", "in.prn --paper", 2, {"in.prn"}},
    {"the pages past the limit are left out",
     "A\fB\fC\f",
     "in.prn --max-pages 2 --png",
     1,
     {"in.prn", "in.pdf", "in-1.png", "in-2.png"}},
    {"as many pages as the limit", "A\fB\f", "in.prn --max-pages 2", 0, {"in.prn", "in.pdf"}},
    {"blank sheets left out count for nothing",
     "A\f\f\f\f",
     "in.prn --max-pages 1",
     0,
     {"in.prn", "in.pdf"}},
    {"a limit of no pages", "A\f", "in.prn --max-pages 0", 2, {"in.prn"}},
    {"a limit that is no number", "A\f", "in.prn --max-pages 2x", 2, {"in.prn"}},
};

class TemporiaPrint : public ::testing::TestWithParam<CommandCase> {};

TEST_P(TemporiaPrint, WritesTheFilesOfItsArguments) {
  const CommandCase& c = GetParam();
  ScratchDirectory scratch;
  if (!c.Input.empty()) std::ofstream(scratch.Path() / "in.prn", std::ios::binary) << c.Input;
  EXPECT_EQ(RunCommand(scratch.Path(), c.Arguments), c.ExitStatus);
  EXPECT_EQ(FilesIn(scratch.Path()), c.Files);
}

INSTANTIATE_TEST_SUITE_P(dotmatrix, TemporiaPrint, ::testing::ValuesIn(CommandCases), CaseName());

// The system's paper unless --paper says otherwise.
TEST(TemporiaPrintPaper, TheSystemsPaperOrTheOneNamed) {
  ScratchDirectory scratch;
  std::ofstream(scratch.Path() / "in.prn", std::ios::binary) << "A\f";
  const std::string a4 = "/MediaBox [ 0 0 595.276 841.89 ]", letter = "/MediaBox [ 0 0 612 792 ]";
  ASSERT_EQ(RunCommand(scratch.Path(), "in.prn -o system.pdf", "PAPERSIZE=a4 "), 0);
  ASSERT_EQ(RunCommand(scratch.Path(), "in.prn -o named.pdf --paper letter", "PAPERSIZE=a4 "), 0);
  EXPECT_NE(ReadFile(scratch.Path() / "system.pdf").find(a4), std::string::npos);
  EXPECT_NE(ReadFile(scratch.Path() / "named.pdf").find(letter), std::string::npos);
}

// A character and a form feed, again and again: a page for every two bytes, which would be half
// a million pages from a megabyte. The pages up to the limit are printed, and the rest is named.
TEST(TemporiaPrintBounds, AStreamOfMorePagesThanTheLimitStopsThereAndSaysSo) {
  ScratchDirectory scratch;
  {
    std::ofstream in(scratch.Path() / "in.prn", std::ios::binary);
    std::string pages;
    for (int i = 0; i < 1 << 19; ++i) pages += "x\f";
    in << pages;
  }
  const Answer answer = RunCommandSaying(scratch.Path(), "in.prn");
  EXPECT_EQ(answer.status, 1);
  EXPECT_EQ(answer.said,
            "temporia-print: in.prn: stopped after 2000 pages, the most it prints; the rest of "
            "the stream is not printed (--max-pages N prints more)\n");
  EXPECT_NE(ReadFile(scratch.Path() / "in.pdf").find("/Count 2000\n"), std::string::npos);
  EXPECT_EQ(RunCommandSaying(scratch.Path(), "in.prn --max-pages 3 -o three.pdf").status, 1);
  EXPECT_NE(ReadFile(scratch.Path() / "three.pdf").find("/Count 3\n"), std::string::npos);
}

// Each failure names the file and what the system said of it.
TEST(TemporiaPrintFailures, NameTheFileAndTheSystemsReason) {
  struct Case {
    const char* arguments;
    const char* said;
  };
  const Case cases[] = {
      {"in.prn -o /nonexistent/x.pdf",
       "cannot write /nonexistent/x.pdf: No such file or directory"},
      {"in.prn -o sub", "cannot write sub: Is a directory"},
      {"in.prn -o /dev/full", "cannot write /dev/full: No space left on device"},
      {"in.prn -o sub.pdf --png", "cannot write sub.png: Is a directory"},
      {"missing.prn", "cannot read missing.prn: No such file or directory"},
      {"sub", "cannot read sub: Is a directory"},
  };
  ScratchDirectory scratch;
  std::ofstream(scratch.Path() / "in.prn", std::ios::binary) << "A\f";
  fs::create_directory(scratch.Path() / "sub");
  fs::create_directory(scratch.Path() / "sub.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Answer answer = RunCommandSaying(scratch.Path(), c.arguments);
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(answer.said, "temporia-print: " + std::string(c.said) + "\n");
  }
}

// A stream that strikes one place again and again, as a stuck program may leave it: the sheet
// keeps one character there, and memory stays small however long the stream.
TEST(TemporiaPrintBounds, EightMegabytesStruckAtOnePlaceTakeLittleMemory) {
  ScratchDirectory scratch;
  {
    std::ofstream in(scratch.Path() / "in.prn", std::ios::binary);
    const std::string strikes(1 << 16, '\b');
    std::string block;
    for (char backspace : strikes) (block += '\xDB') += backspace;
    for (int i = 0; i < 64; ++i) in << block;
  }
  ASSERT_EQ(RunCommand(scratch.Path(), "in.prn"), 0);
  rusage children{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, 512 * 1024) << "kilobytes at the most";  // sanitizers included
}

// March 2024 as the program prints it, with titles and notes on some days: in bold, and in
// microprint, whose superscript code holds a zero byte.
struct StoredCase {
  const char* name;
};
const StoredCase StoredCases[] = {{"march-2024-bold"}, {"march-2024-microprint"}};

class TemporiaPrintStored : public ::testing::TestWithParam<StoredCase> {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(TEMPORIA_SOURCE_DIR) / "tests/dotmatrix/data" /
                      (GetParam().name + std::string(".prn")),
                  scratch_.Path() / "month.prn");
  }
  ScratchDirectory scratch_;
};

TEST_P(TemporiaPrintStored, RendersEveryByteOfThePrintout) {
  ASSERT_EQ(RunCommand(scratch_.Path(), "month.prn --png"), 0);

  const std::string bytes = ReadFile(scratch_.Path() / "month.prn");
  DotMatrixPrinter printer;
  printer.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  printer.Finish();
  const std::vector<Page> pages = printer.TakeEjectedPages();
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_TRUE(WritePng(pages[0], scratch_.Path() / "expected.png"));
  EXPECT_TRUE(Picture(scratch_.Path() / "month.png", DefaultPngResolution) ==
              Picture(scratch_.Path() / "expected.png", DefaultPngResolution));
}

// The faketime command cannot run twice at once (its semaphore's name collides), so the library is
// preloaded the way the command would; ld.so fills in $LIB.
std::string OnDay(const std::string& day) {
  const fs::path prefix = fs::path(FAKETIME_BINARY).parent_path().parent_path();
  return "FAKETIME='@" + day + "' LD_PRELOAD='" + prefix.string() +
         "/$LIB/faketime/libfaketime.so.1' ";
}

TEST_P(TemporiaPrintStored, GivesTheSamePdfOnAnyDay) {
  if (std::string_view(FAKETIME_BINARY).empty()) GTEST_SKIP() << "faketime is not installed";
  ASSERT_EQ(RunCommand(scratch_.Path(), "month.prn -o early.pdf", OnDay("2001-02-03 04:05:06")), 0);
  ASSERT_EQ(RunCommand(scratch_.Path(), "month.prn -o late.pdf", OnDay("2038-12-31 23:59:59")), 0);
  const std::string early = ReadFile(scratch_.Path() / "early.pdf");
  EXPECT_TRUE(early.starts_with("%PDF-"));
  EXPECT_EQ(early, ReadFile(scratch_.Path() / "late.pdf"));
}

INSTANTIATE_TEST_SUITE_P(dotmatrix, TemporiaPrintStored, ::testing::ValuesIn(StoredCases),
                         CaseName());

}  // namespace
}  // namespace temporia::dotmatrix
