// The dotmatrix room: a virtual 9-pin printer of the IBM Graphics Printer / Epson ESC/P kind,
// with no tie to the rest of the program, and its output as PDF and PNG (page_renderer.h,
// page_files.h).
//
// DotMatrixPrinter takes the printer's byte stream in pieces of any size and lays out the
// sheets the way the printer would print them: code page 437 text in 10 or 17.1 characters per
// inch (SI, DC2), double width to the end of the line (SO, cancelled by DC4, CR, LF and FF) or
// until cancelled (ESC W), emphasized (ESC E/F), double strike (ESC G/H), super- and subscript
// (ESC S 0/1, ESC T), ESC @ resetting every mode, CR returning the head without feeding, LF and
// FF, the line spacings of ESC 0/1/2/3/A and ESC J. Other control codes and escape sequences
// are consumed without effect; bit images are not drawn. A full line wraps; paper that runs
// past 66 lines goes on to the next sheet. A character struck again where it already stands,
// in the same modes, adds no ink and is kept once, so overstriking one place costs no memory.
//
//   DotMatrixPrinter printer;
//   printer.Feed(bytes);                                 // whenever bytes arrive
//   for (const Page& page : printer.TakeEjectedPages())  // the sheets that came out
//     SavePage(page, files);
//   printer.Finish();                   // at the end; the sheet still in the printer comes out
#pragma once

#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "dotmatrix/escape_reader.h"
#include "dotmatrix/page.h"

namespace temporia::dotmatrix {

class DotMatrixPrinter {
 public:
  void Feed(std::span<const std::uint8_t> bytes);
  // Ejects the sheet in the printer when anything is printed on it, as a form feed would.
  void Finish();
  // The sheets ejected since the last call, oldest first.
  std::vector<Page> TakeEjectedPages();

 private:
  struct Modes {
    bool condensed = false;
    bool doubleWidthLine = false;  // SO: to the end of the line
    bool doubleWidth = false;      // ESC W: until cancelled
    bool emphasized = false;
    bool doubleStrike = false;
    Script level = Script::None;
    int lineSpacing = CharacterHeight;
  };

  void Accept(std::uint8_t byte);
  void Control(std::uint8_t code);
  void Execute(const EscapeCommand& command);
  void Print(std::uint8_t code);
  int CharacterWidth() const;
  void CarriageReturn();
  void LineFeed(int distance);
  void AdvancePaper(int distance);
  void FormFeed();
  void Eject();
  void Tab();

  Modes modes_;
  EscapeReader escape_;
  int headX_ = 0;
  int paperY_ = 0;
  Page sheet_;
  std::unordered_set<std::uint64_t> struck_;  // the glyphs on sheet_, as GlyphKey gives them
  std::vector<Page> ejected_;
};

}  // namespace temporia::dotmatrix
