/*
 * Saves a page holding one character into scratch directories and checks the file names that
 * result. The first case table sets out files from earlier printouts and expects numbering to go
 * on past them without touching their content. A separate test keeps one PageFiles object over two
 * saves, to pin down what it remembers between them. The last table gives it a directory that
 * cannot take a file and expects the error to come back in the result.
 */
#include "dotmatrix/page_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dotmatrix/picture.h"
#include "platform/dos_errors.h"
#include "support/case_name.h"

namespace temporia::dotmatrix {
namespace {

using temporia::testing::CaseName;
using temporia::testing::PrintTo;

namespace fs = std::filesystem;
using testing::ScratchDirectory;

const Page Sheet{{{0, 0, 24, 'A'}}};

// A set, because a directory lists its entries in no fixed order.
std::set<std::string> FilesIn(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

struct NumberingCase {
  const char* name;
  std::set<std::string> Present;
  bool Png;
  int Sheets;
  std::set<std::string> Added;
};
// Two rows probe number widths. 2147483647 is the largest signed 32-bit value, so its successor
// 2147483648 needs a wider counter. 18446744073709551615 is the largest unsigned 64-bit value and
// has no successor there, so the name is ignored and numbering starts at 0001.
const NumberingCase NumberingCases[] = {
    {"the first sheet is number one", {"LPT1.PRN"}, false, 1, {"LPT1-0001.pdf"}},
    {"sheets in turn take the next numbers", {}, false, 2, {"LPT1-0001.pdf", "LPT1-0002.pdf"}},
    {"numbering goes on after the highest number",
     {"LPT1-0002.pdf", "LPT1-0007.pdf"},
     false,
     1,
     {"LPT1-0008.pdf"}},
    {"numbers past four digits", {"LPT1-9999.pdf"}, false, 1, {"LPT1-10000.pdf"}},
    {"a number at the top of 32 bits", {"LPT1-2147483647.pdf"}, false, 1, {"LPT1-2147483648.pdf"}},
    {"a number too large for a sheet is no sheet's",
     {"LPT1-99999999999999999999.pdf", "LPT1-18446744073709551615.pdf"},
     false,
     1,
     {"LPT1-0001.pdf"}},
    {"other names do not count",
     {"LPT2-0005.pdf", "LPT1-0009.png", "LPT1-x.pdf", "LPT1-0003.pdf.bak", "lpt1-0004.pdf"},
     false,
     1,
     {"LPT1-0001.pdf"}},
    {"a picture beside each PDF", {}, true, 1, {"LPT1-0001.pdf", "LPT1-0001.png"}},
};

class SavedSheets : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(SavedSheets, TakeNamesNoEarlierPrintoutHas) {
  const NumberingCase& c = GetParam();
  ScratchDirectory scratch;
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // first save.
  for (const std::string& name : c.Present) std::ofstream(scratch.Path() / name) << "earlier";
  PageFiles files{scratch.Path(), "LPT1", c.Png};
  for (int i = 0; i < c.Sheets; ++i) {
    const fs::path pdf = SavePage(Sheet, files).Take();
    EXPECT_GT(fs::file_size(pdf), 0u) << pdf;
  }

  // Comparing the whole directory also catches a stray file left beside the sheets, which looking
  // up the added names alone would miss.
  std::set<std::string> expected = c.Present;
  expected.insert(c.Added.begin(), c.Added.end());
  EXPECT_EQ(FilesIn(scratch.Path()), expected);
  for (const std::string& name : c.Present) {
    std::ifstream in(scratch.Path() / name);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "earlier") << name << " was overwritten";
  }
}

INSTANTIATE_TEST_SUITE_P(dotmatrix, SavedSheets, ::testing::ValuesIn(NumberingCases), CaseName());

// The directory is read for the first sheet only; a name another run has taken since is still
// passed over.
TEST(SavedSheets, LaterSheetsGoOnFromTheLastNumberSaved) {
  ScratchDirectory scratch;
  PageFiles files{scratch.Path(), "LPT1"};
  EXPECT_EQ(SavePage(Sheet, files).Take().filename(), "LPT1-0001.pdf");
  // 0002 is the very next number, so it has to be skipped. 0009 tells a kept counter from a fresh
  // look at the directory: reading it again would give 0010, going on from 0001 gives 0003.
  std::ofstream(scratch.Path() / "LPT1-0002.pdf") << "another run";
  std::ofstream(scratch.Path() / "LPT1-0009.pdf") << "another run";
  EXPECT_EQ(SavePage(Sheet, files).Take().filename(), "LPT1-0003.pdf");
}

struct FailureCase {
  const char* name;
  bool FileInThePlace;  // otherwise nothing is there
  const char* why;
};
const FailureCase FailureCases[] = {
    {"a missing directory", false, "No such file or directory"},
    {"a file where the directory should be", true, "Not a directory"}};

class SavedSheetsFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SavedSheetsFailure, IsReported) {
  ScratchDirectory scratch;
  const fs::path directory = scratch.Path() / "printouts";
  if (GetParam().FileInThePlace) std::ofstream(directory) << "a file";
  // Nothing is checked at this point; the missing or wrong directory shows in the result of
  // SavePage.
  PageFiles files{directory, "LPT1"};
  const Result<fs::path> saved = SavePage(Sheet, files);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.Error().code, DiskWriteError);
  // The reason names the first sheet's file, since a directory that cannot be listed offers no
  // earlier numbers.
  EXPECT_EQ(saved.Error().reason,
            "cannot create " + (directory / "LPT1-0001.pdf").string() + ": " + GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(dotmatrix, SavedSheetsFailure, ::testing::ValuesIn(FailureCases),
                         CaseName());

}  // namespace
}  // namespace temporia::dotmatrix
