/*
 * Reads lines and numbers from a file or a string through one cursor, at_ in block_. The
 * constructors first scan ahead for a CR to fix lineEnd_, then put the cursor back at the start.
 * From then on the readers look at the next byte through Peek, which calls Refill once the block
 * is used up. ReadNumber and ReadText finish with SkipLine, so the next call begins on a new line.
 */
#include "files/text_file.h"

#include <algorithm>

#include "console/number_text.h"
#include "platform/dos_errors.h"
#include "platform/runtime_error.h"

namespace temporia {

namespace {

constexpr std::uint8_t EndOfFileMark = 26;
constexpr char CarriageReturn = 13, LineFeed = 10;
constexpr std::size_t BlockSize = 64 * 1024;
// No number is longer; a longer word is not one, and only its start is kept to say so.
constexpr std::size_t LongestNumber = 64;

bool IsBlank(int c) {
  return c >= 0 && c <= 32;
}

}  // namespace

TextFile::TextFile(std::unique_ptr<HostFile> file) : file_(std::move(file)) {
  lineEnd_ = HasCarriageReturn() ? CarriageReturn : LineFeed;
  file_->Seek(0);
  // The scan may have left a later block here; an empty one makes the next Peek read again from
  // the start.
  block_ = {};
  at_ = 0;
  ended_ = false;
}

// block_ can point into storage_ because the class declares storage_ first. With no file_, Refill
// fails and leaves this block in place.
TextFile::TextFile(std::string_view contents)
    : storage_(std::make_unique_for_overwrite<std::uint8_t[]>(contents.size())),
      block_(storage_.get(), contents.size()) {
  std::copy(contents.begin(), contents.end(), storage_.get());
  lineEnd_ = HasCarriageReturn() ? CarriageReturn : LineFeed;
  at_ = 0;
  ended_ = false;
}

// Whether a CR comes before byte 26 and the end of the file: it decides how every line ends.
bool TextFile::HasCarriageReturn() {
  for (;;) {
    const auto end =
        std::find_if(block_.begin() + static_cast<std::ptrdiff_t>(at_), block_.end(),
                     [](std::uint8_t c) { return c == CarriageReturn || c == EndOfFileMark; });
    if (end != block_.end()) return *end == CarriageReturn;
    at_ = block_.size();
    if (!Refill(true)) return false;
  }
}

bool TextFile::Refill(bool skipping) {
  if (!file_) return false;
  if (skipping) file_->SkipHole();
  if (!storage_) storage_ = std::make_unique_for_overwrite<std::uint8_t[]>(BlockSize);
  block_ = {storage_.get(), file_->Read({storage_.get(), BlockSize})};
  at_ = 0;
  return !block_.empty();
}

int TextFile::Peek(bool skipping) {
  if (ended_) return -1;
  if (at_ == block_.size() && !Refill(skipping)) return -1;
  if (block_[at_] == EndOfFileMark) {
    // at_ stays on the mark, and the flag keeps every later Peek at the end.
    ended_ = true;
    return -1;
  }
  return block_[at_];
}

bool TextFile::AtLineEnd() {
  const int c = Peek();
  return c < 0 || c == lineEnd_;
}

void TextFile::SkipLineEnd() {
  if (AtEnd()) return;
  ++at_;
  // This Peek may load a new block, so an LF that begins it still counts with the CR that closed
  // the last one.
  if (lineEnd_ == CarriageReturn && Peek() == LineFeed) ++at_;
}

// A block at a time, for a line may be as long as the file.
void TextFile::SkipLine() {
  for (int c = Peek(true); c >= 0 && c != lineEnd_; c = Peek(true)) {
    const auto stop = std::find_if(
        block_.begin() + static_cast<std::ptrdiff_t>(at_), block_.end(), [this](std::uint8_t b) {
          return b == static_cast<std::uint8_t>(lineEnd_) || b == EndOfFileMark;
        });
    at_ = static_cast<std::size_t>(stop - block_.begin());
  }
  SkipLineEnd();
}

std::int16_t TextFile::ReadNumber() {
  int c = Peek(true);
  for (; IsBlank(c); c = Peek(true)) ++at_;
  if (c < 0) return 0;
  std::string word;
  // Peeks without skipping, since a hole's zeros are blanks that must end the word; passed over,
  // they would join the digits on either side.
  for (; c >= 0 && !IsBlank(c); c = Peek()) {
    // Keeps one character above the limit, so a word of 70 leaves 65 and is refused below.
    if (word.size() <= LongestNumber) word += static_cast<char>(c);
    ++at_;
  }
  const auto value = word.size() <= LongestNumber ? ParseWholeNumber(word) : std::nullopt;
  if (!value) throw RuntimeError(InvalidNumber);
  SkipLine();
  // 65535 comes back as -1, and 40000 as -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(*value & 0xFFFF));
}

std::string TextFile::ReadText(std::size_t width) {
  std::string text;
  for (int c = Peek(); c >= 0 && c != lineEnd_ && text.size() < width; c = Peek()) {
    text += static_cast<char>(c);
    ++at_;
  }
  SkipLine();
  return text;
}

std::optional<TextFile> OpenTextFile(HostFiles& files, std::string_view dosPath) {
  Result<std::unique_ptr<HostFile>> file = files.Open(dosPath, FileMode::Read);
  if (!file) return std::nullopt;
  return TextFile(std::move(*file));
}

}  // namespace temporia
