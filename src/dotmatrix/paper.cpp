#include "dotmatrix/paper.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <string>

namespace temporia::dotmatrix {

namespace {

constexpr std::array<Paper, 2> Papers = {LetterPaper, A4Paper};

struct Medium {
  std::string_view media;
  Paper paper;
};
constexpr std::array<Medium, 2> Media = {
    {{"na_letter_8.5x11in", LetterPaper}, {"iso_a4_210x297mm", A4Paper}}};

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The first line that is not blank or a comment.
std::string NameInFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const std::string_view name = Trimmed(line);
    if (!name.empty() && name.front() != '#') return std::string(name);
  }
  return {};
}

}  // namespace

std::optional<Paper> PaperNamed(std::string_view name) {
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

Paper SystemPaper(const char* paperSize, const char* paperConf,
                  const std::filesystem::path& systemFile) {
  std::string name;
  if (paperSize != nullptr && *paperSize != '\0')
    name = Trimmed(paperSize);
  else
    name = NameInFile(paperConf != nullptr && *paperConf != '\0' ? paperConf : systemFile);
  return PaperNamed(name).value_or(LetterPaper);
}

}  // namespace temporia::dotmatrix
