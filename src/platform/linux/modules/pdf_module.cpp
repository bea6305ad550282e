#include <exception>

#include "dotmatrix/page_renderer.h"
#include "platform/linux/modules/module_entries.h"

namespace {

// The font is looked up once; every later document of the run takes its file alone.
void SelectFontFile(std::filesystem::path& fontFile) {
  if (fontFile.empty()) fontFile = temporia::dotmatrix::TextFontFile();
  if (!fontFile.empty()) temporia::dotmatrix::UseTextFontFile(fontFile);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool TemporiaSavePdfSheet(
    const temporia::dotmatrix::Page& page, temporia::dotmatrix::PageFiles& files,
    std::filesystem::path& fontFile, std::filesystem::path& saved, std::string& error) {
  try {
    SelectFontFile(fontFile);
    saved = temporia::dotmatrix::SavePage(page, files);
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

extern "C" __attribute__((visibility("default"))) bool TemporiaWritePdf(
    std::span<const temporia::dotmatrix::Page> pages, const std::filesystem::path& path,
    const temporia::dotmatrix::Paper& paper, std::filesystem::path& fontFile, std::string& error) {
  try {
    SelectFontFile(fontFile);
    temporia::dotmatrix::WritePdf(pages, path, paper);
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}
