// SetupText: the one text-file reader of the configuration, the printer driver file and the help
// file. Lines end with CR (a following LF is part of the line end); a file without any CR, as
// files edited on Linux are, ends its lines with LF. Byte 26 ends the file.
//
// The file is read as it is used, a block at a time: whatever its size, memory holds one block
// and the text asked for, and a line is read past only as far as its end. Runs of zeros the
// file system keeps no data for (a sparse file's holes) hold no line end and are passed over
// without being read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"

namespace temporia {

class TextFile {
 public:
  // Reads the file from its start; a read error ends the program (RuntimeError).
  explicit TextFile(std::unique_ptr<HostFile> file);
  explicit TextFile(std::string_view contents);

  // A whole number: blanks and line ends are skipped, the word up to the next blank is converted
  // (sign, decimal or "$" hexadecimal) and the rest of its line is skipped. 0 at the end of the
  // file; anything else that is not a number is runtime error 106. The low 16 bits are kept.
  std::int16_t ReadNumber();
  // The rest of the current line up to its end, cut to width; the file then stands at the start
  // of the next line. Empty at the end of the file.
  std::string ReadText(std::size_t width);
  bool AtEnd() { return Peek() < 0; }
  // What ends this file's lines, for a message about one of them.
  std::string LineEndName() const { return lineEnd_ == '\r' ? "CR" : "LF"; }

 private:
  // The next byte, or nothing at the end of the file or at byte 26. Skipping, the caller looks
  // only for line ends, so a hole may be passed over.
  int Peek(bool skipping = false);
  bool Refill(bool skipping);
  bool AtLineEnd();
  void SkipLineEnd();
  void SkipLine();
  bool HasCarriageReturn();

  std::unique_ptr<HostFile> file_;  // none for text held in memory
  // Not cleared before a read: a short file then costs only the memory it fills.
  std::unique_ptr<std::uint8_t[]> storage_;
  std::span<const std::uint8_t> block_;  // what storage_ holds
  std::size_t at_ = 0;
  bool ended_ = false;  // byte 26 has been reached
  char lineEnd_;
};

// The file at dosPath read for text, or nothing when it cannot be opened.
std::optional<TextFile> OpenTextFile(HostFiles& files, std::string_view dosPath);

}  // namespace temporia
