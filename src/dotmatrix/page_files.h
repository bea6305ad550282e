// Sheets of the virtual printer saved one file each, the way a printer on a port leaves them:
// Directory/Stem-0001.pdf, -0002.pdf, ... The first sheet takes the number after the highest one
// already in the directory, each later one the number after it, and the name is claimed before
// it is written, so a printout never overwrites an earlier one, not even one saved at the same
// moment by another run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "dotmatrix/page.h"
#include "dotmatrix/paper.h"
#include "platform/result.h"

namespace temporia::dotmatrix {

struct PageFiles {
  std::filesystem::path directory;
  std::string stem;
  bool png = false;  // also a picture of the sheet, under the same name with .png
  Paper sheet = LetterPaper;
  // The number the next sheet tries; 0 until the directory has been looked at, so that a run of
  // many sheets reads the directory once, not once a sheet.
  std::uint64_t nextNumber = 0;
};

// The path of the PDF written, files.nextNumber moved past it; DiskWriteError, naming the file and
// what the system said, when it cannot be written.
[[nodiscard]] Result<std::filesystem::path> SavePage(const Page& page, PageFiles& files);

}  // namespace temporia::dotmatrix
