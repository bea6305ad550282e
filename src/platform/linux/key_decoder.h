// The bytes a terminal sends for keys, turned into the codes of the PC keyboard: an ordinary key is
// its character in code page 437, an extended key is 0 followed by its scan code. Understands the
// escape sequences of xterm, tmux and screen, rxvt and the Linux console, and any further ones the
// terminal's own description names. Unknown sequences are swallowed whole; typed UTF-8 characters
// become their code page 437 codes or are dropped.
//
// The decoder keeps no clock. A sequence can end at a read boundary and an ESC alone is the ESC
// key, so the caller waits briefly while Incomplete() and calls Timeout() when nothing more came.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace temporia {

struct TerminalKey {
  std::string sequence;  // begins with ESC
  std::uint8_t scanCode;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<TerminalKey> terminalKeys = {});

  void Feed(std::string_view bytes);
  // No byte followed within the wait: a lone ESC is the ESC key, a sequence cut short is dropped.
  void Timeout();
  // A sequence or a UTF-8 character has begun and waits for its remaining bytes.
  bool Incomplete() const { return !pending_.empty() || utf8Remaining_ > 0 || skipping_; }

  bool HasKey() const { return !keys_.empty(); }
  // The next code; only when HasKey().
  std::uint8_t NextKey();

 private:
  void FeedByte(std::uint8_t byte);
  void FeedPlain(std::uint8_t byte);
  void FeedSequence(std::uint8_t byte);
  void FeedUtf8(std::uint8_t byte);
  void SkipOverlong(std::uint8_t byte);
  void Emit(std::uint8_t code) { keys_.push_back(code); }

  std::vector<TerminalKey> terminalKeys_;
  std::string pending_;  // the escape sequence read so far
  bool skipping_ = false;
  char32_t utf8Character_ = 0;
  int utf8Remaining_ = 0;
  std::deque<std::uint8_t> keys_;
};

}  // namespace temporia
