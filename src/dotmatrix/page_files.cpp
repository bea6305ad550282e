#include "dotmatrix/page_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "dotmatrix/page_renderer.h"

namespace temporia::dotmatrix {

namespace {

constexpr std::string_view PdfExtension = ".pdf";
constexpr int NumberDigits = 4;

std::filesystem::path NumberedPath(const PageFiles& files, int number) {
  std::string digits = std::to_string(number);
  if (digits.size() < NumberDigits) digits.insert(0, NumberDigits - digits.size(), '0');
  return files.Directory / (files.Stem + "-" + digits + std::string(PdfExtension));
}

// The number of a name Stem-N.pdf, or 0 for any other name.
int NumberOf(std::string_view name, const std::string& stem) {
  const std::string prefix = stem + "-";
  if (!name.starts_with(prefix) || !name.ends_with(PdfExtension)) return 0;
  const std::string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - PdfExtension.size());
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc{} && end == digits.data() + digits.size() ? number : 0;
}

int HighestNumber(const PageFiles& files) {
  int highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(files.Directory))
    highest = std::max(highest, NumberOf(entry.path().filename().string(), files.Stem));
  return highest;
}

// Creates the file only if it is not there yet.
bool Claim(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) {
    if (errno == EEXIST) return false;
    throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
  }
  std::fclose(file);
  return true;
}

}  // namespace

std::filesystem::path SavePage(const Page& page, const PageFiles& files) {
  int number = HighestNumber(files) + 1;
  while (!Claim(NumberedPath(files, number))) ++number;
  const std::filesystem::path pdf = NumberedPath(files, number);
  WritePdf({&page, 1}, pdf, files.Sheet);
  if (files.Png) WritePng(page, std::filesystem::path(pdf).replace_extension(".png"));
  return pdf;
}

}  // namespace temporia::dotmatrix
