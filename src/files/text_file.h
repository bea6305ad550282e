// SetupText: the one text-file reader of the configuration, the printer driver file and the help
// file. Lines end with CR (a following LF is part of the line end); a file without any CR, as
// files edited on Linux are, ends its lines with LF. Byte 26 ends the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace temporia {

class TextFile {
 public:
  // Reads the whole file; a read error ends the program (RuntimeError).
  explicit TextFile(HostFile& file);
  explicit TextFile(std::string_view contents);

  // A whole number: blanks and line ends are skipped, the word up to the next blank is converted
  // (sign, decimal or "$" hexadecimal) and the rest of its line is skipped. 0 at the end of the
  // file; anything else that is not a number is runtime error 106. The low 16 bits are kept.
  std::int16_t ReadNumber();
  // The rest of the current line up to its end, cut to width; the file then stands at the start
  // of the next line. Empty at the end of the file.
  std::string ReadText(std::size_t width);
  bool AtEnd() const { return position_ >= contents_.size(); }

 private:
  bool AtLineEnd() const;
  void SkipLineEnd();
  void SkipLine();

  std::string contents_;
  std::size_t position_ = 0;
  char lineEnd_;
};

// The file at dosPath read for text, or nothing when it cannot be opened.
std::optional<TextFile> OpenTextFile(HostFiles& files, std::string_view dosPath);

}  // namespace temporia
