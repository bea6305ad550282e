#include "files/text_file.h"

#include <array>

#include "console/number_text.h"
#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

constexpr char EndOfFileMark = 26;
constexpr char CarriageReturn = 13, LineFeed = 10;

std::string ReadAll(HostFile& file) {
  std::string contents;
  std::array<std::uint8_t, 4096> block{};
  while (const std::size_t n = file.Read(block)) contents.append(block.begin(), block.begin() + n);
  return contents;
}

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

TextFile::TextFile(HostFile& file) : TextFile(ReadAll(file)) {}

TextFile::TextFile(std::string_view contents)
    : contents_(contents.substr(0, contents.find(EndOfFileMark))),
      lineEnd_(contents_.find(CarriageReturn) == std::string::npos ? LineFeed : CarriageReturn) {}

bool TextFile::AtLineEnd() const {
  return AtEnd() || contents_[position_] == lineEnd_;
}

void TextFile::SkipLineEnd() {
  if (AtEnd()) return;
  ++position_;
  if (lineEnd_ == CarriageReturn && !AtEnd() && contents_[position_] == LineFeed) ++position_;
}

void TextFile::SkipLine() {
  while (!AtLineEnd()) ++position_;
  SkipLineEnd();
}

std::int16_t TextFile::ReadNumber() {
  while (!AtEnd() && IsBlank(contents_[position_])) ++position_;
  if (AtEnd()) return 0;
  const std::size_t start = position_;
  while (!AtEnd() && !IsBlank(contents_[position_])) ++position_;
  const auto value = ParseWholeNumber(std::string_view(contents_).substr(start, position_ - start));
  if (!value) throw RuntimeError(InvalidNumber);
  SkipLine();
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(*value & 0xFFFF));
}

std::string TextFile::ReadText(std::size_t width) {
  const std::size_t start = position_;
  while (!AtLineEnd()) ++position_;
  std::string text = contents_.substr(start, position_ - start);
  SkipLineEnd();
  if (text.size() > width) text.resize(width);
  return text;
}

std::optional<TextFile> OpenTextFile(HostFiles& files, std::string_view dosPath) {
  int error = 0;
  const std::unique_ptr<HostFile> file = files.Open(dosPath, FileMode::Read, error);
  if (!file) return std::nullopt;
  return TextFile(*file);
}

}  // namespace temporia
