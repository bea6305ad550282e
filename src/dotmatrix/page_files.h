// Sheets of the virtual printer saved one file each, the way a printer on a port leaves them:
// Directory/Stem-0001.pdf, -0002.pdf, ... Each sheet takes the number after the highest one
// already in the directory, and the name is claimed before it is written, so a printout never
// overwrites an earlier one, not even one saved at the same moment by another run.
#pragma once

#include <filesystem>
#include <string>

#include "dotmatrix/page.h"
#include "dotmatrix/paper.h"

namespace temporia::dotmatrix {

struct PageFiles {
  std::filesystem::path Directory;
  std::string Stem;
  bool Png = false;  // also a picture of the sheet, under the same name with .png
  Paper Sheet = LetterPaper;
};

// Returns the path of the PDF written. Throws std::runtime_error when it cannot be written.
std::filesystem::path SavePage(const Page& page, const PageFiles& files);

}  // namespace temporia::dotmatrix
