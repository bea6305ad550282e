// The bytes a terminal sends for keys, turned into the codes of the PC keyboard: an ordinary key is
// its character in code page 437, an extended key is 0 followed by its scan code. Knows the
// sequences that the common terminals send (xterm and its modifiers, rxvt, the Linux console,
// vt220, screen and tmux), whatever TERM says, and any further ones the terminal's description
// names; those win where both name the same bytes. Ctrl, Alt and Shift with a key give the PC's
// code for that combination; a combination the PC's keyboard read does not give is no key.
// Unknown sequences are swallowed whole. Typed characters, in UTF-8 or in an 8-bit encoding,
// become their code page 437 codes, a letter and a combining accent after it the accented
// letter; a character code page 437 lacks is no key.
//
// The decoder keeps no clock. A sequence can end at a read boundary and an ESC alone is the ESC
// key, so the caller waits briefly while Incomplete() and calls Timeout() when nothing more came.
// Over a slow link the rest of a sequence can come after that: until the caller says the time for
// it is over (ForgetCutSequence), what comes next is joined to the cut beginning when the two make
// a whole key (after ESC or ESC and one character, a key other than the keypad's characters). The
// key then takes the place of the keys its beginning gave while those have not been read, and is
// dropped whole once they have. Anything else is what it would have been without the cut: ESC
// followed by what a person types is the ESC key and then those characters, never less.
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
  // No byte followed within the wait: a lone ESC is the ESC key, and ESC with one character the
  // ESC key and that character; a longer sequence cut short is put by; and what came after a cut
  // without making a key is what it would have been without the cut.
  void Timeout();
  // The rest of a cut sequence can no longer come.
  void ForgetCutSequence();
  // A sequence or a UTF-8 character has begun and waits for its remaining bytes.
  bool Incomplete() const { return state_ != State::Ground && state_ != State::Cut; }

  bool HasKey() const { return !keys_.empty(); }
  // The next code; only when HasKey().
  std::uint8_t NextKey();
  // Throws away every key decoded so far.
  void DiscardKeys() { keys_.clear(); }

 private:
  enum class State : std::uint8_t {
    Ground,        // between keys
    Utf8,          // inside a UTF-8 character
    Escape,        // sequence_ is one ESC
    EscapeEscape,  // sequence_ is two: rxvt's Alt before a key, or the ESC key twice
    Sequence,      // sequence_ begins one or more keys
    Unknown,       // a sequence that is no key, skipped up to its final byte
    Cut,           // the time-out cut sequence_ short; its rest may still come
    Rest,          // sequence_ is a cut beginning and, from restFrom_, what came after it
  };

  void Become(State state, std::string_view sequence = {});
  void FeedByte(std::uint8_t byte);
  void FeedGround(std::uint8_t byte);
  void FeedUtf8(std::uint8_t byte);
  void FeedEscapeEscape(std::uint8_t byte);
  void FeedUnknown(std::uint8_t byte);
  void FeedCut(std::uint8_t byte);
  void CutSequence();
  void Advance();
  void Retype();
  void Give(std::uint8_t code, bool extended);
  void TypeCharacter(char32_t character);
  void Emit(std::uint8_t code) {
    keys_.push_back(code);
    lastIsCharacter_ = false;
  }

  std::vector<TerminalKey> terminalKeys_;  // sorted by their bytes
  std::optional<UpperHalfCharacters> upperHalf_;
  State state_ = State::Ground;
  std::string sequence_;        // the bytes from the sequence's ESC on
  std::size_t restFrom_ = 0;    // in Cut and Rest: where the cut came
  std::size_t given_ = 0;       // in Cut and Rest: the keys the cut beginning was given as
  char32_t utf8Character_ = 0;  // in Utf8: the bits so far
  int utf8Remaining_ = 0;       // in Utf8: the bytes still to come
  std::deque<std::uint8_t> keys_;
  bool lastIsCharacter_ = false;  // the newest key is a typed character, which an accent may join
};

}  // namespace temporia
