/*
 * Picks Letter or A4 from a paper name, a print media name or the locale's sheet size, each looked
 * up in a small table. SystemPaper works on settings read beforehand: it takes a name from
 * PAPERSIZE or a file, and turns to LocalePaper only when that name comes out empty. The lookups
 * answer a miss with nullopt, and SystemPaper alone turns a miss into Letter.
 */
#include "dotmatrix/paper.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace temporia::dotmatrix {

namespace {

constexpr std::array<Paper, 2> Papers = {LetterPaper, A4Paper};
constexpr double PointsPerMillimetre = 72 / 25.4;

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

// The locale names that choose no paper: the C locale under its names.
bool ChoosesNoPaper(std::string_view name) {
  return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// The locale's sizes are whole millimetres: Letter's 215.9 mm are 216.
std::optional<Paper> PaperOfSize(int widthMillimetres, int heightMillimetres) {
  // Letter's 792 points are 279.4 mm and round to 279; A4's 595.276 x 841.89 points round to 210 x
  // 297. Width and height must both match, so a sheet turned on its side finds nothing.
  for (const Paper& paper : Papers)
    if (std::lround(paper.widthPoints / PointsPerMillimetre) == widthMillimetres &&
        std::lround(paper.heightPoints / PointsPerMillimetre) == heightMillimetres)
      return paper;
  return std::nullopt;
}

struct Medium {
  std::string_view media;
  Paper paper;
};
constexpr std::array<Medium, 2> Media = {
    {{"na_letter_8.5x11in", LetterPaper}, {"iso_a4_210x297mm", A4Paper}}};

std::string_view Trimmed(std::string_view text) {
  // isspace is undefined for negative values, so bytes above 127 must arrive as unsigned char.
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The first line that is not blank or a comment.
std::string NameInFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  // A file that cannot be opened ends the loop at once and gives the same empty name as a blank
  // one.
  for (std::string line; std::getline(in, line);) {
    const std::string_view name = Trimmed(line);
    if (!name.empty() && name.front() != '#') return std::string(name);
  }
  return {};
}

}  // namespace

std::optional<Paper> PaperNamed(std::string_view name) {
  // Only the caller's letters are lowered, so the names in Papers must be lower case.
  for (const Paper& paper : Papers)
    if (std::ranges::equal(name, paper.name,
                           [](unsigned char a, unsigned char b) { return std::tolower(a) == b; }))
      return paper;
  return std::nullopt;
}

std::optional<Paper> PaperOfMedia(std::string_view media) {
  for (const Medium& medium : Media)
    if (medium.media == media) return medium.paper;
  return std::nullopt;
}

PaperSettings PaperSettingsOfEnvironment() {
  return {.paperSize = std::getenv("PAPERSIZE"),
          .paperConf = std::getenv("PAPERCONF"),
          .lcAll = std::getenv("LC_ALL"),
          .lcPaper = std::getenv("LC_PAPER"),
          .lang = std::getenv("LANG")};
}

Paper SystemPaper(const PaperSettings& settings, const std::filesystem::path& systemFile) {
  std::string name;
  // A PAPERSIZE of nothing but blanks still counts as set: the file is not read, and the empty
  // name leads to the locale.
  if (Set(settings.paperSize))
    name = Trimmed(settings.paperSize);
  else
    name = NameInFile(Set(settings.paperConf) ? settings.paperConf : systemFile);
  if (name.empty()) return LocalePaper(settings).value_or(LetterPaper);
  // An unknown name such as "a5" gives Letter without asking the locale.
  return PaperNamed(name).value_or(LetterPaper);
}

std::optional<Paper> LocalePaper(const PaperSettings& settings) {
  // An empty variable counts as unset and passes the choice on to the next.
  const char* name = Set(settings.lcAll)     ? settings.lcAll
                     : Set(settings.lcPaper) ? settings.lcPaper
                                             : settings.lang;
  if (!Set(name) || ChoosesNoPaper(name)) return std::nullopt;
  // A locale of its own, so that the program's locale stays as it is.
  const locale_t locale = newlocale(LC_PAPER_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return std::nullopt;
  // glibc gives the sizes as numbers in place of the strings.
  const auto millimetres = [locale](nl_item item) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(item, locale)));
  };
  // Both sizes must be read before freelocale ends the locale's life.
  const std::optional<Paper> paper =
      PaperOfSize(millimetres(_NL_PAPER_WIDTH), millimetres(_NL_PAPER_HEIGHT));
  freelocale(locale);
  return paper;
}

}  // namespace temporia::dotmatrix
