#include "platform/linux/key_decoder.h"

#include <algorithm>
#include <optional>

#include "codepage/code_page_437.h"

namespace temporia {

namespace {

constexpr std::uint8_t KeyEscape = 27;
constexpr char Esc = static_cast<char>(KeyEscape);
constexpr std::uint8_t Delete = 127;
constexpr std::uint8_t Backspace = 8;
// Longer than any key sends; past it the bytes are noise, skipped up to their final byte.
constexpr std::size_t LongestSequence = 32;

struct NumberedKey {
  int number;
  std::uint8_t scanCode;
};

// ESC [ number ~, with rxvt's 7 and 8 for Home and End.
constexpr NumberedKey TildeKeys[] = {
    {1, ScanHome}, {2, ScanIns}, {3, ScanDel}, {4, ScanEnd}, {5, ScanPgUp}, {6, ScanPgDn},
    {7, ScanHome}, {8, ScanEnd}, {11, ScanF1}, {12, ScanF2}, {13, ScanF3},  {14, ScanF4},
    {15, ScanF5},  {17, ScanF6}, {18, ScanF7}, {19, ScanF8}, {20, ScanF9},  {21, ScanF10},
};

struct LetterKey {
  char final;
  std::uint8_t scanCode;
};

// ESC [ letter and ESC O letter, optionally with parameters that carry the modifiers.
constexpr LetterKey LetterKeys[] = {
    {'A', ScanUp},  {'B', ScanDown}, {'C', ScanRight}, {'D', ScanLeft}, {'H', ScanHome},
    {'F', ScanEnd}, {'P', ScanF1},   {'Q', ScanF2},    {'R', ScanF3},   {'S', ScanF4},
};

struct KeypadKey {
  char final;
  char character;
};

// The numeric keypad in application mode types what its keys are labelled with.
constexpr KeypadKey KeypadKeys[] = {
    {'M', '\r'}, {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'},
    {'n', '.'},  {'o', '/'}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'},  {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

// The Linux console's ESC [ [ A to ESC [ [ E.
constexpr std::string_view ConsoleFunctionKeys = "ABCDE";

// Alt with a letter or digit: the scan codes the PC gives for them.
constexpr std::uint8_t AltLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::uint8_t AltOneScanCode = 120;  // Alt-1 to Alt-9, then Alt-0
constexpr std::uint8_t AltZeroScanCode = 129;

enum class Verdict { Partial, ExtendedKey, Character, Swallow };

struct Decoded {
  Verdict verdict;
  std::uint8_t code = 0;
};

constexpr Decoded Partial{Verdict::Partial};
constexpr Decoded Swallow{Verdict::Swallow};

constexpr bool IsParameterByte(char c) {
  return c >= 0x30 && c <= 0x3F;
}
constexpr bool IsIntermediateByte(char c) {
  return c >= 0x20 && c <= 0x2F;
}
constexpr bool IsFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

template <typename Table, typename Key>
auto Find(const Table& table, Key key, auto field) {
  return std::find_if(std::begin(table), std::end(table),
                      [&](const auto& entry) { return entry.*field == key; });
}

// The numbers of "1;5"; nullopt for private forms such as "?1;2".
std::optional<std::vector<int>> Numbers(std::string_view parameters) {
  constexpr int Largest = 1000;
  std::vector<int> numbers{0};
  for (char c : parameters) {
    if (c == ';')
      numbers.push_back(0);
    else if (IsDigit(c))
      numbers.back() = std::min(Largest, numbers.back() * 10 + (c - '0'));
    else
      return std::nullopt;
  }
  return numbers;
}

// xterm's modifier parameter is 1 + (shift 1 | alt 2 | ctrl 4).
constexpr bool HasCtrl(int modifier) {
  return modifier >= 2 && ((modifier - 1) & 4) != 0;
}

Decoded ExtendedKey(std::uint8_t scanCode, bool ctrl) {
  // The program tells Ctrl-End from End; every other modifier reads as the plain key.
  const std::uint8_t ctrlEnd = ScanCtrlEnd;
  return {Verdict::ExtendedKey, ctrl && scanCode == ScanEnd ? ctrlEnd : scanCode};
}

Decoded NumberedFinal(const std::vector<int>& numbers, char final) {
  const auto* key = Find(TildeKeys, numbers.front(), &NumberedKey::number);
  if (key == std::end(TildeKeys)) return Swallow;
  // rxvt marks Ctrl with '^' (and '@' with Shift too) in place of xterm's modifier parameter.
  const bool ctrl = final == '^' || final == '@' || (numbers.size() > 1 && HasCtrl(numbers[1]));
  return ExtendedKey(key->scanCode, ctrl);
}

Decoded LetterFinal(const std::vector<int>& numbers, char final, bool singleShift) {
  if (const auto* key = Find(LetterKeys, final, &LetterKey::final); key != std::end(LetterKeys))
    return ExtendedKey(key->scanCode, HasCtrl(numbers.back()));
  if (!singleShift) return Swallow;
  const auto* keypad = Find(KeypadKeys, final, &KeypadKey::final);
  if (keypad == std::end(KeypadKeys)) return Swallow;
  return {Verdict::Character, static_cast<std::uint8_t>(keypad->character)};
}

Decoded DecodeFinal(std::string_view parameters, char final, bool singleShift) {
  const auto numbers = Numbers(parameters);
  if (!numbers) return Swallow;
  const bool numbered = final == '~' || final == '^' || final == '$' || final == '@';
  if (numbered && !singleShift && !parameters.empty()) return NumberedFinal(*numbers, final);
  return LetterFinal(*numbers, final, singleShift);
}

// The bytes after ESC [ or ESC O: parameter bytes, intermediate bytes, one final byte.
Decoded ControlSequence(std::string_view body, bool singleShift) {
  std::size_t i = 0;
  while (i < body.size() && IsParameterByte(body[i])) ++i;
  const std::string_view parameters = body.substr(0, i);
  if (i == body.size()) return Partial;
  // rxvt ends shifted keys with '$', which is an intermediate byte elsewhere.
  const bool rxvtShift = body[i] == '$' && !parameters.empty() && IsDigit(parameters.front());
  if (!rxvtShift)
    while (i < body.size() && IsIntermediateByte(body[i])) ++i;
  if (i == body.size()) return Partial;
  if (!IsFinalByte(body[i]) && !rxvtShift) return Swallow;
  if (i != parameters.size()) return Swallow;  // intermediates belong to no key
  return DecodeFinal(parameters, body[i], singleShift);
}

Decoded ConsoleFunctionKey(std::string_view body) {
  if (body.empty()) return Partial;
  const auto index = ConsoleFunctionKeys.find(body.front());
  if (index == std::string_view::npos) return Swallow;
  return ExtendedKey(static_cast<std::uint8_t>(ScanF1 + index), false);
}

Decoded AltKey(char c) {
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower >= 'a' && lower <= 'z') return ExtendedKey(AltLetterScanCodes[lower - 'a'], false);
  if (c == '0') return ExtendedKey(AltZeroScanCode, false);
  if (c >= '1' && c <= '9')
    return ExtendedKey(static_cast<std::uint8_t>(AltOneScanCode + c - '1'), false);
  return Swallow;
}

Decoded BuiltInSequence(std::string_view sequence) {
  if (sequence.size() == 1) return Partial;
  const std::string_view body = sequence.substr(2);
  switch (sequence[1]) {
    case '[':
      return !body.empty() && body.front() == '[' ? ConsoleFunctionKey(body.substr(1))
                                                  : ControlSequence(body, false);
    case 'O':
      return ControlSequence(body, true);
    default:
      return AltKey(sequence[1]);
  }
}

Decoded Classify(std::string_view sequence, const std::vector<TerminalKey>& terminalKeys) {
  bool prefixOfTerminalKey = false;
  for (const auto& key : terminalKeys) {
    if (key.sequence == sequence) return {Verdict::ExtendedKey, key.scanCode};
    prefixOfTerminalKey = prefixOfTerminalKey || key.sequence.starts_with(sequence);
  }
  return prefixOfTerminalKey ? Partial : BuiltInSequence(sequence);
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<TerminalKey> terminalKeys)
    : terminalKeys_(std::move(terminalKeys)) {}

void KeyDecoder::Feed(std::string_view bytes) {
  for (char byte : bytes) FeedByte(static_cast<std::uint8_t>(byte));
}

void KeyDecoder::Timeout() {
  if (pending_.size() == 1) Emit(KeyEscape);
  pending_.clear();
  skipping_ = false;
  utf8Remaining_ = 0;
}

std::uint8_t KeyDecoder::NextKey() {
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::FeedByte(std::uint8_t byte) {
  if (skipping_)
    SkipOverlong(byte);
  else if (!pending_.empty())
    FeedSequence(byte);
  else if (utf8Remaining_ > 0)
    FeedUtf8(byte);
  else
    FeedPlain(byte);
}

void KeyDecoder::FeedPlain(std::uint8_t byte) {
  if (byte == KeyEscape) {
    pending_ = Esc;
  } else if (byte == Delete) {
    Emit(Backspace);
  } else if (byte == 0) {
    // Ctrl-Space; a 0 would read as the start of an extended key.
  } else if (byte < 0x80) {
    Emit(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8Remaining_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8Character_ = byte & (0x3F >> utf8Remaining_);
  }
}

void KeyDecoder::FeedUtf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    utf8Remaining_ = 0;  // the broken character is dropped, the byte starts afresh
    FeedPlain(byte);
    return;
  }
  utf8Character_ = (utf8Character_ << 6) | (byte & 0x3F);
  if (--utf8Remaining_ > 0) return;
  if (const auto code = Cp437FromUnicode(utf8Character_)) Emit(*code);
}

void KeyDecoder::FeedSequence(std::uint8_t byte) {
  if (byte == KeyEscape) {
    // ESC ESC is two ESC keys; an ESC inside a sequence means the sequence was cut off.
    if (pending_.size() == 1) Emit(KeyEscape);
    pending_ = Esc;
    return;
  }
  pending_ += static_cast<char>(byte);
  const Decoded decoded = Classify(pending_, terminalKeys_);
  switch (decoded.verdict) {
    case Verdict::Partial:
      if (pending_.size() < LongestSequence) return;
      skipping_ = true;
      break;
    case Verdict::ExtendedKey:
      Emit(0);
      Emit(decoded.code);
      break;
    case Verdict::Character:
      Emit(decoded.code);
      break;
    case Verdict::Swallow:
      break;
  }
  pending_.clear();
}

void KeyDecoder::SkipOverlong(std::uint8_t byte) {
  if (byte == KeyEscape) {
    skipping_ = false;
    pending_ = Esc;
  } else if (IsFinalByte(static_cast<char>(byte))) {
    skipping_ = false;
  }
}

}  // namespace temporia
