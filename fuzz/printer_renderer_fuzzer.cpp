// A printer byte stream as anything at all, as LPT1 hands it on in pieces of any size: the virtual
// printer lays out the same sheets however the stream is cut, every character on its sheet and
// inside the print line, and the sheets render as a PDF.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "dotmatrix/dot_matrix_printer.h"
#include "dotmatrix/page_renderer.h"

namespace {

using namespace temporia::dotmatrix;

std::vector<Page> Printed(std::span<const std::uint8_t> stream, std::size_t piece) {
  DotMatrixPrinter printer;
  std::vector<Page> pages;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    printer.Feed(stream.subspan(at, std::min(piece, stream.size() - at)));
    for (Page& page : printer.TakeEjectedPages()) pages.push_back(std::move(page));
  }
  printer.Finish();
  for (Page& page : printer.TakeEjectedPages()) pages.push_back(std::move(page));
  return pages;
}

bool SameSheets(const std::vector<Page>& a, const std::vector<Page>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Page& x, const Page& y) { return x.glyphs == y.glyphs; });
}

}  // namespace

// The first byte gives the size of the pieces; the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);
  const std::vector<Page> whole = Printed(stream, std::max<std::size_t>(stream.size(), 1));
  if (!SameSheets(Printed(stream, 1 + data[0] % 16), whole)) std::abort();
  for (const Page& page : whole)
    for (const Glyph& glyph : page.glyphs)
      if (glyph.x < 0 || glyph.x + glyph.width > LineWidth || glyph.y < 0 || glyph.y >= PaperHeight)
        std::abort();
  if (!WritePdf(whole, "/dev/null")) std::abort();
  return 0;
}
