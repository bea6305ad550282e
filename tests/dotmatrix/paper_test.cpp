// The paper of the saved sheets: the system's setting as Debian's paper library reads it, and
// the sheet size in the PDF.
#include "dotmatrix/paper.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "dotmatrix/dot_matrix_printer.h"
#include "dotmatrix/page_renderer.h"
#include "dotmatrix/picture.h"

namespace temporia::dotmatrix {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

// Stream buffer iterators copy every byte, white space and zero bytes included; a file that cannot
// be opened gives an empty string.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Paper, TheSettingComesFromPapersizeThenPaperconfThenTheSystemFile) {
  ScratchDirectory scratch;
  const fs::path a4File = scratch.Path() / "a4", letterFile = scratch.Path() / "letter";
  // The comment, the empty line, the indentation and the capital letter all have to be passed over
  // to arrive at "a4".
  std::ofstream(a4File) << "# the paper of this machine\n\n  A4  \n";
  std::ofstream(letterFile) << "letter\n";
  const fs::path missing = scratch.Path() / "missing";
  struct Case {
    const char* paperSize;
    const char* paperConf;
    fs::path systemFile;
    std::string_view expected;
  };
  // A null pointer stands for an unset variable, and the rows with "" show that an empty one
  // counts as unset too. Wherever two sources are set they disagree, so the result tells which one
  // won. "legal" with an A4 system file still gives letter: an unknown paper ends the search
  // instead of passing it on.
  const Case cases[] = {
      {"a4", nullptr, letterFile, "a4"},
      {"Letter", a4File.c_str(), a4File, "letter"},
      {"", a4File.c_str(), letterFile, "a4"},
      {nullptr, nullptr, a4File, "a4"},
      {nullptr, "", letterFile, "letter"},
      {"legal", nullptr, a4File, "letter"},  // the printer's own paper for any other
      {nullptr, nullptr, missing, "letter"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SystemPaper({.paperSize = c.paperSize, .paperConf = c.paperConf}, c.systemFile).name,
              c.expected)
        << (c.paperSize ? c.paperSize : "-") << " " << c.systemFile;
}

// Where no setting names a paper, the locale's is taken: Letter in the United States, A4 in
// Germany. The locales are made for the test, which the machine need not have.
TEST(Paper, WhereNothingNamesOneTheLocalesPaperIsTaken) {
  ScratchDirectory scratch;
  for (const char* source : {"en_US", "de_DE"}) {
    // The output name holds a slash, so localedef writes a directory of that name under scratch
    // and leaves the system's locale archive alone.
    const std::string command = std::string("localedef -i ") + source + " -f UTF-8 '" +
                                (scratch.Path() / source).string() + ".UTF-8' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // localedef exits 1 for warnings about the locale's sources, with the locale written.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << command;
  }
  // glibc looks for locales under LOCPATH, so it must be set before SystemPaper is first asked
  // about one of them.
  ASSERT_EQ(setenv("LOCPATH", scratch.Path().c_str(), 1), 0);
  const fs::path letterFile = scratch.Path() / "letter", missing = scratch.Path() / "missing";
  std::ofstream(letterFile) << "letter\n";
  const char *us = "en_US.UTF-8", *germany = "de_DE.UTF-8";
  struct Case {
    PaperSettings settings;
    fs::path systemFile;
    std::string_view expected;
  };
  // LC_ALL goes before LC_PAPER, and that before LANG: American lcAll with German lcPaper gives
  // letter. A system file that exists wins over the locale, but a paperConf naming a missing file
  // leads straight to the locale: with German lang the answer is A4, although the system file says
  // letter. Locales without a known paper end at letter.
  const Case cases[] = {
      {{.lang = germany}, missing, "a4"},
      {{.lang = us}, missing, "letter"},
      {{.lcPaper = germany, .lang = us}, missing, "a4"},
      {{.lcAll = us, .lcPaper = germany}, missing, "letter"},
      {{.lcAll = germany, .lang = us}, missing, "a4"},
      {{.paperConf = missing.c_str(), .lang = germany}, letterFile, "a4"},
      {{.lang = germany}, letterFile, "letter"},
      {{.paperSize = "letter", .lang = germany}, missing, "letter"},
      {{.lang = "C.UTF-8"}, missing, "letter"},
      {{.lang = "xx_XX.UTF-8"}, missing, "letter"},
      {{}, missing, "letter"},
  };
  for (const Case& c : cases) {
    const PaperSettings& s = c.settings;
    EXPECT_EQ(SystemPaper(s, c.systemFile).name, c.expected)
        << (s.lcAll ? s.lcAll : "-") << " " << (s.lcPaper ? s.lcPaper : "-") << " "
        << (s.lang ? s.lang : "-") << " " << c.systemFile;
  }
  // Later tests in this process must not look for locales in a directory that is removed when this
  // test returns.
  unsetenv("LOCPATH");
}

TEST(Paper, ThePdfSheetHasThePapersSize) {
  ScratchDirectory scratch;
  DotMatrixPrinter printer;
  // The form feed ejects the sheet, so the pages can be taken without calling Finish.
  const std::string text = "TEMPORIA\f";
  printer.Feed({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  const std::vector<Page> pages = printer.TakeEjectedPages();
  ASSERT_TRUE(WritePdf(pages, scratch.Path() / "a4.pdf", A4Paper));
  ASSERT_TRUE(WritePdf(pages, scratch.Path() / "letter.pdf", LetterPaper));
  // The box is in points, 72 to the inch: 210 mm / 25.4 * 72 = 595.276 and 297 mm gives 841.89;
  // Letter's 8.5 by 11 inches give 612 by 792.
  EXPECT_NE(Contents(scratch.Path() / "a4.pdf").find("/MediaBox [ 0 0 595.276 841.89 ]"),
            std::string::npos);
  EXPECT_NE(Contents(scratch.Path() / "letter.pdf").find("/MediaBox [ 0 0 612 792 ]"),
            std::string::npos);
}

}  // namespace
}  // namespace temporia::dotmatrix
