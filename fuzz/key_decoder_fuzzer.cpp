// Bytes from the terminal as anything at all, in UTF-8 or an 8-bit encoding, arriving in pieces of
// any size with pauses between some of them, some long enough for the rest of a cut sequence to be
// forgotten: the decoder gives PC key codes in which every 0 is followed by its scan code, and
// never more than two codes for a byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/linux/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace temporia;
  if (size == 0) return 0;
  // An 8-bit encoding whose upper half is ISO-8859-1 with the C1 controls, when the first byte
  // says so.
  std::optional<UpperHalfCharacters> upperHalf;
  if ((data[0] & 1) != 0) {
    upperHalf.emplace();
    for (std::size_t i = 0; i < upperHalf->size(); ++i)
      (*upperHalf)[i] = static_cast<char32_t>(0x80 + i);
  }
  // Keys the terminal's description may name, some of them prefixes of built-in sequences.
  KeyDecoder decoder({{"\x1b[11~", ScanF1}, {"\x1bOw", ScanF2}, {"\x1b[[", ScanF3}}, upperHalf);
  std::size_t keys = 0;
  bool extendedPending = false;
  const auto drain = [&] {
    while (decoder.HasKey()) {
      const std::uint8_t key = decoder.NextKey();
      ++keys;
      if (extendedPending && key == 0) std::abort();
      extendedPending = !extendedPending && key == 0;
    }
  };
  // Each piece starts with a byte that gives its length and whether a pause follows it.
  std::size_t at = 1;
  while (at < size) {
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(control & 0x3F, size - at);
    decoder.Feed({reinterpret_cast<const char*>(data + at), length});
    at += length;
    if ((control & 0x40) != 0 && decoder.Incomplete()) decoder.Timeout();
    if ((control & 0x80) != 0) decoder.ForgetCutSequence();
    drain();
  }
  decoder.Timeout();
  drain();
  if (extendedPending || decoder.Incomplete() || keys > 2 * size) std::abort();
  return 0;
}
