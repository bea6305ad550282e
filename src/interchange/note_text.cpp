#include "interchange/note_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "codepage/code_page_437.h"
#include "codepage/utf8.h"

namespace temporia {

namespace {

constexpr char32_t Invalid = U'\uFFFD';
constexpr char Replacement = '?';

struct StandIn {
  char32_t character;
  std::string_view text;
};

// Characters that other calendars' editors put in on their own and that code page 437 lacks; and
// the no-break space, which would stay behind where the program trims the blanks of a line.
constexpr std::array<StandIn, 15> StandIns = {{
    {U'\u00A0', " "},
    {U'\u2018', "'"},
    {U'\u2019', "'"},
    {U'\u201A', "'"},
    {U'\u201C', "\""},
    {U'\u201D', "\""},
    {U'\u201E', "\""},
    {U'\u2010', "-"},
    {U'\u2011', "-"},
    {U'\u2013', "-"},
    {U'\u2014', "-"},
    {U'\u2026', "..."},
    {U'\u2022', "*"},
    {U'\u202F', " "},
    {U'\u20AC', "EUR"},
}};

// The capitals of code page 437 beyond ASCII that have their small letter there too.
struct LetterPair {
  std::uint8_t capital, small;
};
constexpr std::array<LetterPair, 9> AccentedCapitals = {{
    {0x80, 0x87},  // Ç ç
    {0x8E, 0x84},  // Ä ä
    {0x8F, 0x86},  // Å å
    {0x90, 0x82},  // É é
    {0x92, 0x91},  // Æ æ
    {0x99, 0x94},  // Ö ö
    {0x9A, 0x81},  // Ü ü
    {0xA5, 0xA4},  // Ñ ñ
    {0xE4, 0xE5},  // Σ σ
}};

constexpr std::array<char, 256> SmallLetters = [] {
  std::array<char, 256> small{};
  for (int byte = 0; byte < 256; ++byte)
    small[byte] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
  for (const LetterPair& pair : AccentedCapitals)
    small[pair.capital] = static_cast<char>(pair.small);
  return small;
}();

struct SequenceKind {
  std::uint8_t leadMask;
  std::uint8_t leadValue;
  std::size_t length;
  char32_t smallest;  // anything below is an overlong form
};

constexpr std::array<SequenceKind, 4> SequenceKinds = {{
    {0x80, 0x00, 1, 0},
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
}};

bool IsContinuation(char byte) {
  return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80;
}

// The next character of text, which is then moved past it. A byte that does not start a
// well-formed sequence is one invalid character, and reading goes on with the byte after it.
char32_t NextCharacter(std::string_view& text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  for (const SequenceKind& kind : SequenceKinds) {
    if ((lead & kind.leadMask) != kind.leadValue) continue;
    if (text.size() < kind.length) break;
    char32_t c = lead & static_cast<std::uint8_t>(~kind.leadMask);
    for (std::size_t i = 1; i < kind.length; ++i) {
      if (!IsContinuation(text[i])) {
        text.remove_prefix(1);
        return Invalid;
      }
      c = c << 6 | (static_cast<std::uint8_t>(text[i]) & 0x3F);
    }
    text.remove_prefix(kind.length);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    return c < kind.smallest || surrogate || c > 0x10FFFF ? Invalid : c;
  }
  text.remove_prefix(1);
  return Invalid;
}

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

std::optional<std::string_view> StandInFor(char32_t c) {
  for (const StandIn& entry : StandIns)
    if (entry.character == c) return entry.text;
  return std::nullopt;
}

void NoteOnce(std::u32string& characters, char32_t c) {
  if (characters.find(c) == std::u32string::npos) characters += c;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (const char byte : cp437) AppendUtf8(out, Cp437Glyph(static_cast<std::uint8_t>(byte)));
  return out;
}

Cp437Text Utf8ToCp437(std::string_view utf8) {
  Cp437Text result;
  while (!utf8.empty()) {
    const char32_t c = NextCharacter(utf8);
    if (c == U'\t') {
      result.text += ' ';
    } else if (IsControl(c)) {
      continue;
    } else if (c < 0x7F) {
      result.text += static_cast<char>(c);
    } else if (const auto standIn = StandInFor(c)) {
      result.text += *standIn;
      if (*standIn != " ") NoteOnce(result.plain, c);
    } else if (const auto code = Cp437FromUnicode(c)) {
      result.text += static_cast<char>(*code);
    } else {
      result.text += Replacement;
      result.replaced = true;
      NoteOnce(result.lacked, c);
    }
  }
  return result;
}

std::string_view PlainFormOf(char32_t c) {
  return StandInFor(c).value_or("");
}

std::string WrittenText(std::string_view utf8, std::size_t mostCharacters) {
  std::string written;
  std::size_t characters = 0;
  while (!utf8.empty() && characters < mostCharacters) {
    const char32_t c = NextCharacter(utf8);
    if (IsControl(c)) continue;
    AppendUtf8(written, c);
    ++characters;
  }
  return utf8.empty() ? written : written + "...";
}

std::string FoldedCase(std::string_view cp437) {
  std::string folded(cp437);
  for (char& c : folded) c = SmallLetters[static_cast<std::uint8_t>(c)];
  return folded;
}

bool HoldsFolded(std::string_view cp437, std::string_view folded) {
  if (folded.size() > cp437.size()) return false;
  for (std::size_t at = 0; at + folded.size() <= cp437.size(); ++at) {
    std::size_t i = 0;
    while (i < folded.size() && SmallLetters[static_cast<std::uint8_t>(cp437[at + i])] == folded[i])
      ++i;
    if (i == folded.size()) return true;
  }
  return false;
}

void DropEmptyEnds(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  const auto firstText = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& line) { return !line.empty(); });
  lines.erase(lines.begin(), firstText);
}

std::string ShownText(std::string_view utf8) {
  return Cp437ToUtf8(Utf8ToCp437(utf8).text);
}

std::string ShownText(std::string_view utf8, std::size_t mostCharacters) {
  // Four octets at most a character: what is read of a long text is what could be shown.
  const std::string shown = ShownText(utf8.substr(0, 4 * mostCharacters));
  std::size_t characters = 0, at = 0;
  for (; at < shown.size() && characters < mostCharacters; ++at)
    characters += !IsContinuation(shown[at]);
  while (at < shown.size() && IsContinuation(shown[at])) ++at;
  const bool cut = at < shown.size() || utf8.size() > 4 * mostCharacters;
  return cut ? shown.substr(0, at) + "..." : shown;
}

}  // namespace temporia
