// The sheet a printout is saved on. The printer feeds 8.5 x 11 in fanfold paper; a sheet of
// another size holds that page as the paper would lie in a sheet feeder: its top at the top, the
// print line centred across, nothing cut off.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace temporia::dotmatrix {

struct Paper {
  std::string_view name;
  double widthPoints;  // 1/72 in
  double heightPoints;
};

inline constexpr Paper LetterPaper{"letter", 612, 792};
inline constexpr Paper A4Paper{"a4", 595.276, 841.89};

// "a4" or "letter", in any case; nothing for another name.
std::optional<Paper> PaperNamed(std::string_view name);

// The paper of a print system's media name ("iso_a4_210x297mm", "na_letter_8.5x11in"); nothing
// for any other.
std::optional<Paper> PaperOfMedia(std::string_view media);

// The environment's settings that choose the paper, nullptr for one that is unset.
struct PaperSettings {
  const char* paperSize = nullptr;  // PAPERSIZE
  const char* paperConf = nullptr;  // PAPERCONF
  const char* lcAll = nullptr;      // LC_ALL, LC_PAPER and LANG, the locale's paper
  const char* lcPaper = nullptr;
  const char* lang = nullptr;
};

PaperSettings PaperSettingsOfEnvironment();

// The system's paper the way the newer versions of Debian's paper library find it: the name in
// PAPERSIZE, else the first name in the file PAPERCONF names, else in /etc/papersize; where none
// names one, the paper of the locale (LC_PAPER). A4 or Letter; Letter, the printer's own paper,
// for anything else or nothing.
Paper SystemPaper(const PaperSettings& settings,
                  const std::filesystem::path& systemFile = "/etc/papersize");

// The paper of the locale that LC_ALL, else LC_PAPER, else LANG names, told by its size: nothing
// for another size, for the C locale, which chooses no paper, or for a locale this machine lacks.
std::optional<Paper> LocalePaper(const PaperSettings& settings);

}  // namespace temporia::dotmatrix
