#include <exception>

#include "platform/linux/modules/module_entries.h"

extern "C" __attribute__((visibility("default"))) bool TemporiaSavePdfSheet(
    const temporia::dotmatrix::Page& page, temporia::dotmatrix::PageFiles& files,
    std::filesystem::path& saved, std::string& error) {
  try {
    saved = temporia::dotmatrix::SavePage(page, files);
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}
