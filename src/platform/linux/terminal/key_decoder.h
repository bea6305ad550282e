// The bytes a terminal sends for keys, turned into the codes of the PC keyboard: an ordinary key is
// its character in code page 437, an extended key is 0 followed by its scan code. Knows the
// sequences that the common terminals send (xterm and its modifiers, rxvt, the Linux console,
// vt220, screen and tmux), whatever TERM says, and any further ones the terminal's description
// names. Ctrl, Alt and Shift with a key give the PC's code for that combination; a combination
// the PC's keyboard read does not give is no key. Unknown sequences are swallowed whole. Typed
// characters, in UTF-8 or in an 8-bit encoding, become their code page 437 codes, a letter and a
// combining accent after it the accented letter; a character code page 437 lacks is no key.
//
// The decoder keeps no clock. A sequence can end at a read boundary and an ESC alone is the ESC
// key, so the caller waits briefly while Incomplete() and calls Timeout() when nothing more came.
// Over a slow link the rest of a sequence can come after that: until the caller says the time for
// it is over (ForgetCutSequence), such a rest makes one key with its beginning, or is dropped
// whole when its ESC has already been read; it is never typed as characters.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace temporia {

struct TerminalKey {
  std::string sequence;  // begins with ESC
  std::uint8_t scanCode;
};

// A key that a terminal's description can name, by the name of its capability.
struct DescribedKey {
  const char* capability;
  std::uint8_t scanCode;
};
std::span<const DescribedKey> DescribedKeys();

// The characters of the bytes 128 to 255 in the locale's 8-bit encoding.
using UpperHalfCharacters = std::array<char32_t, 128>;

class KeyDecoder {
 public:
  // Without upperHalf the terminal speaks UTF-8.
  explicit KeyDecoder(std::vector<TerminalKey> terminalKeys = {},
                      std::optional<UpperHalfCharacters> upperHalf = std::nullopt);

  void Feed(std::string_view bytes);
  // No byte followed within the wait: a lone ESC is the ESC key, a sequence cut short is put by.
  void Timeout();
  // The rest of a cut sequence can no longer come.
  void ForgetCutSequence();
  // A sequence or a UTF-8 character has begun and waits for its remaining bytes.
  bool Incomplete() const { return !pending_.empty() || utf8Remaining_ > 0 || skipping_; }

  bool HasKey() const { return !keys_.empty(); }
  // The next code; only when HasKey().
  std::uint8_t NextKey();
  // Throws away every key decoded so far.
  void DiscardKeys() { keys_.clear(); }

 private:
  void FeedByte(std::uint8_t byte);
  void FeedPlain(std::uint8_t byte);
  void FeedSequence(std::uint8_t byte);
  void FeedUtf8(std::uint8_t byte);
  void SkipOverlong(std::uint8_t byte);
  bool ResumeCutSequence(std::uint8_t byte);
  void TypeCharacter(char32_t character);
  void Emit(std::uint8_t code) {
    keys_.push_back(code);
    lastIsCharacter_ = false;
  }

  std::vector<TerminalKey> terminalKeys_;
  std::optional<UpperHalfCharacters> upperHalf_;
  std::string pending_;  // the escape sequence read so far
  bool skipping_ = false;
  bool dropWhole_ = false;       // the sequence's ESC has been read already as the ESC key
  std::string cut_;              // a sequence put by at the time-out
  bool escapeTimedOut_ = false;  // the last thing decoded was a lone ESC at the time-out
  char32_t utf8Character_ = 0;
  int utf8Remaining_ = 0;
  std::deque<std::uint8_t> keys_;
  bool lastIsCharacter_ = false;  // the newest key is a typed character, which an accent may join
};

}  // namespace temporia
