#include "dotmatrix/page_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include "dotmatrix/page_renderer.h"
#include "platform/dos_errors.h"

namespace temporia::dotmatrix {

namespace {

constexpr std::string_view PdfExtension = ".pdf";
constexpr int NumberDigits = 4;
// A name with a number above this is not taken for a sheet: the numbers after it must still fit.
constexpr std::uint64_t HighestSheetNumber = 999'999'999'999'999'999;

std::filesystem::path NumberedPath(const PageFiles& files, std::uint64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < NumberDigits) digits.insert(0, NumberDigits - digits.size(), '0');
  return files.directory / (files.stem + "-" + digits + std::string(PdfExtension));
}

// The number of a name Stem-N.pdf, or 0 for any other name.
std::uint64_t NumberOf(std::string_view name, const std::string& stem) {
  const std::string prefix = stem + "-";
  if (!name.starts_with(prefix) || !name.ends_with(PdfExtension)) return 0;
  const std::string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - PdfExtension.size());
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  const bool whole = error == std::errc{} && end == digits.data() + digits.size();
  return whole && number <= HighestSheetNumber ? number : 0;
}

// A directory that cannot be read holds no sheets; creating the first one then says why not.
std::uint64_t HighestNumber(const PageFiles& files) {
  std::uint64_t highest = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(files.directory, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    highest = std::max(highest, NumberOf(it->path().filename().string(), files.stem));
  return highest;
}

// Creates the file only if it is not there yet: FileExists when it is.
Result<> Claim(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr)
    return Failure{errno == EEXIST ? FileExists : DiskWriteError,
                   "cannot create " + path.string() + ": " + std::strerror(errno)};
  std::fclose(file);
  return Done{};
}

}  // namespace

Result<std::filesystem::path> SavePage(const Page& page, PageFiles& files) {
  std::uint64_t number = files.nextNumber > 0 ? files.nextNumber : HighestNumber(files) + 1;
  Result<> claimed = Claim(NumberedPath(files, number));
  while (!claimed && claimed.Error().code == FileExists)
    claimed = Claim(NumberedPath(files, ++number));
  if (!claimed) return claimed.Error();
  files.nextNumber = number + 1;
  const std::filesystem::path pdf = NumberedPath(files, number);
  if (Result<> written = WritePdf({&page, 1}, pdf, files.sheet); !written) return written.Error();
  if (!files.png) return pdf;
  if (Result<> written = WritePng(page, std::filesystem::path(pdf).replace_extension(".png"));
      !written)
    return written.Error();
  return pdf;
}

}  // namespace temporia::dotmatrix
