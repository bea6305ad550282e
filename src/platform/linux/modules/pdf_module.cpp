/*
 * Puts two functions behind one exported table: one saves a single sheet, the other writes a run
 * of pages as a PDF. Both settle the text font first, through a path that the caller keeps between
 * calls.
 */
#include "dotmatrix/page_renderer.h"
#include "platform/linux/modules/module_entries.h"

namespace {

// The font is looked up once; every later document of the run takes its file alone.
void SelectFontFile(std::filesystem::path& fontFile) {
  // A path found here returns through the reference; if none is found, no font file is set.
  if (fontFile.empty()) fontFile = temporia::dotmatrix::TextFontFile();
  if (!fontFile.empty()) temporia::dotmatrix::UseTextFontFile(fontFile);
}

temporia::Result<std::filesystem::path> SaveSheet(const temporia::dotmatrix::Page& page,
                                                  temporia::dotmatrix::PageFiles& files,
                                                  std::filesystem::path& fontFile) {
  SelectFontFile(fontFile);
  return temporia::dotmatrix::SavePage(page, files);
}

temporia::Result<> WriteDocument(std::span<const temporia::dotmatrix::Page> pages,
                                 const std::filesystem::path& path,
                                 const temporia::dotmatrix::Paper& paper,
                                 std::filesystem::path& fontFile) {
  SelectFontFile(fontFile);
  return temporia::dotmatrix::WritePdf(pages, path, paper);
}

}  // namespace

// Default visibility lets dlsym find the table even when the module is built with hidden symbols.
extern "C" __attribute__((visibility("default")))
const temporia::PdfEntries TemporiaPdf = {SaveSheet, WriteDocument};
