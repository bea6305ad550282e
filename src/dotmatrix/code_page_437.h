// The characters of code page 437 as Unicode, for the text layer of the rendered pages. Codes
// below 32 never reach it: on the printer they are control codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace temporia::dotmatrix {

// Indexed by code minus 128, so the order of entries is the order of the codes: code 130 is entry
// 2, U+00E9. Each character fits one char16_t, with no surrogate pairs.
inline constexpr std::array<char16_t, 128> UpperHalf = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2',
    u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',  // 128-135
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF',
    u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',  // 136-143
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4',
    u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',  // 144-151
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2',
    u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',  // 152-159
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA',
    u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',  // 160-167
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD',
    u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',  // 168-175
    u'\u2591', u'\u2592', u'\u2593', u'\u2502',
    u'\u2524', u'\u2561', u'\u2562', u'\u2556',  // 176-183
    u'\u2555', u'\u2563', u'\u2551', u'\u2557',
    u'\u255D', u'\u255C', u'\u255B', u'\u2510',  // 184-191
    u'\u2514', u'\u2534', u'\u252C', u'\u251C',
    u'\u2500', u'\u253C', u'\u255E', u'\u255F',  // 192-199
    u'\u255A', u'\u2554', u'\u2569', u'\u2566',
    u'\u2560', u'\u2550', u'\u256C', u'\u2567',  // 200-207
    u'\u2568', u'\u2564', u'\u2565', u'\u2559',
    u'\u2558', u'\u2552', u'\u2553', u'\u256B',  // 208-215
    u'\u256A', u'\u2518', u'\u250C', u'\u2588',
    u'\u2584', u'\u258C', u'\u2590', u'\u2580',  // 216-223
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0',
    u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',  // 224-231
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4',
    u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',  // 232-239
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264',
    u'\u2320', u'\u2321', u'\u00F7', u'\u2248',  // 240-247
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A',
    u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',  // 248-255
};

// Codes below 128 pass through unchanged, as ASCII and Unicode agree there.
inline char16_t UnicodeOf(std::uint8_t code) {
  return code < 128 ? code : UpperHalf[code - 128];
}

// Three bytes are the longest form needed, since UnicodeOf gives a single 16-bit unit.
inline std::string Utf8Of(std::uint8_t code) {
  const char16_t c = UnicodeOf(code);
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9. The braces build the string from a list of
  // characters; parentheses would mean a count and a fill character.
  if (c < 0x800) return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  // Three bytes carry 4, 6 and 6 bits: code 196 is U+2500 and becomes E2 94 80.
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

}  // namespace temporia::dotmatrix
