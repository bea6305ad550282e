#include "platform/linux/terminal/key_decoder.h"

#include <algorithm>

#include "codepage/code_page_437.h"

namespace temporia {

namespace {

constexpr std::uint8_t KeyEscape = 27;
constexpr char Esc = static_cast<char>(KeyEscape);
constexpr std::uint8_t Delete = 127;
constexpr std::uint8_t Backspace = 8;
// Longer than any key sends; past it the bytes are noise, skipped up to their final byte.
constexpr std::size_t LongestSequence = 32;

enum class Key {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home,
  Up,
  PgUp,
  Left,
  Right,
  End,
  Down,
  PgDn,
  Ins,
  Del,
  BackTab
};

using Modifiers = std::uint8_t;
constexpr Modifiers Shift = 1, Alt = 2, Ctrl = 4;

struct PcCodes {
  Key key;
  std::uint8_t plain, shift, ctrl, alt;  // 0: the PC's key read gives nothing
};

// The scan codes of the PC's keyboard read, with the modifiers it knows. Shift leaves the grey
// keys as they are; Ctrl-Up, Alt-Left, F11 and their like come only from the extended read, which
// the program does not use.
constexpr PcCodes PcKeys[] = {
    {Key::F1, 59, 84, 94, 104},   {Key::F2, 60, 85, 95, 105},   {Key::F3, 61, 86, 96, 106},
    {Key::F4, 62, 87, 97, 107},   {Key::F5, 63, 88, 98, 108},   {Key::F6, 64, 89, 99, 109},
    {Key::F7, 65, 90, 100, 110},  {Key::F8, 66, 91, 101, 111},  {Key::F9, 67, 92, 102, 112},
    {Key::F10, 68, 93, 103, 113}, {Key::F11, 0, 0, 0, 0},       {Key::F12, 0, 0, 0, 0},
    {Key::Home, 71, 71, 119, 0},  {Key::Up, 72, 72, 0, 0},      {Key::PgUp, 73, 73, 132, 0},
    {Key::Left, 75, 75, 115, 0},  {Key::Right, 77, 77, 116, 0}, {Key::End, 79, 79, 117, 0},
    {Key::Down, 80, 80, 0, 0},    {Key::PgDn, 81, 81, 118, 0},  {Key::Ins, 82, 82, 0, 0},
    {Key::Del, 83, 83, 0, 0},     {Key::BackTab, 15, 15, 0, 0},
};

struct KnownSequence {
  std::string_view bytes;
  Key key;
  Modifiers modifiers;
};

// What the common terminals send for the keys. xterm's modifiers (ESC [ 1 ; 5 D, ESC [ 5 ; 3 ~,
// ESC O 2 P) and rxvt's (ESC [ 5 ^, ESC [ 5 $, ESC [ 5 @, ESC before the sequence for Alt) are
// read off the sequence first and are not repeated here.
constexpr KnownSequence KnownSequences[] = {
    // xterm, screen and tmux, in the cursor keys' normal and application modes
    {"\033[A", Key::Up, 0},
    {"\033[B", Key::Down, 0},
    {"\033[C", Key::Right, 0},
    {"\033[D", Key::Left, 0},
    {"\033OA", Key::Up, 0},
    {"\033OB", Key::Down, 0},
    {"\033OC", Key::Right, 0},
    {"\033OD", Key::Left, 0},
    {"\033[H", Key::Home, 0},
    {"\033[F", Key::End, 0},
    {"\033OH", Key::Home, 0},
    {"\033OF", Key::End, 0},
    {"\033[Z", Key::BackTab, 0},
    // xterm and vt100: F1 to F4; xterm, vt220, screen, tmux and rxvt: the keys numbered with ~
    {"\033OP", Key::F1, 0},
    {"\033OQ", Key::F2, 0},
    {"\033OR", Key::F3, 0},
    {"\033OS", Key::F4, 0},
    {"\033[15~", Key::F5, 0},
    {"\033[17~", Key::F6, 0},
    {"\033[18~", Key::F7, 0},
    {"\033[19~", Key::F8, 0},
    {"\033[20~", Key::F9, 0},
    {"\033[21~", Key::F10, 0},
    {"\033[23~", Key::F11, 0},
    {"\033[24~", Key::F12, 0},
    {"\033[2~", Key::Ins, 0},
    {"\033[3~", Key::Del, 0},
    {"\033[5~", Key::PgUp, 0},
    {"\033[6~", Key::PgDn, 0},
    // vt220, screen, tmux and the Linux console: Home and End as Find and Select
    {"\033[1~", Key::Home, 0},
    {"\033[4~", Key::End, 0},
    // rxvt
    {"\033[7~", Key::Home, 0},
    {"\033[8~", Key::End, 0},
    {"\033[11~", Key::F1, 0},
    {"\033[12~", Key::F2, 0},
    {"\033[13~", Key::F3, 0},
    {"\033[14~", Key::F4, 0},
    {"\033[a", Key::Up, Shift},
    {"\033[b", Key::Down, Shift},
    {"\033[c", Key::Right, Shift},
    {"\033[d", Key::Left, Shift},
    {"\033Oa", Key::Up, Ctrl},
    {"\033Ob", Key::Down, Ctrl},
    {"\033Oc", Key::Right, Ctrl},
    {"\033Od", Key::Left, Ctrl},
    // rxvt's Shift-F3 to Shift-F10, which vt220 calls F13 to F20
    {"\033[25~", Key::F3, Shift},
    {"\033[26~", Key::F4, Shift},
    {"\033[28~", Key::F5, Shift},
    {"\033[29~", Key::F6, Shift},
    {"\033[31~", Key::F7, Shift},
    {"\033[32~", Key::F8, Shift},
    {"\033[33~", Key::F9, Shift},
    {"\033[34~", Key::F10, Shift},
    // the Linux console
    {"\033[[A", Key::F1, 0},
    {"\033[[B", Key::F2, 0},
    {"\033[[C", Key::F3, 0},
    {"\033[[D", Key::F4, 0},
    {"\033[[E", Key::F5, 0},
};

// The keys a terminal's description may send differently from the table above.
constexpr DescribedKey DescribedKeyTable[] = {
    {"kf1", 59},    {"kf2", 60},    {"kf3", 61},    {"kf4", 62},    {"kf5", 63},    {"kf6", 64},
    {"kf7", 65},    {"kf8", 66},    {"kf9", 67},    {"kf10", 68},   {"khome", 71},  {"kcuu1", 72},
    {"kpp", 73},    {"kcub1", 75},  {"kcuf1", 77},  {"kend", 79},   {"kcud1", 80},  {"knp", 81},
    {"kich1", 82},  {"kdch1", 83},  {"kcbt", 15},   {"kLFT5", 115}, {"kRIT5", 116}, {"kEND5", 117},
    {"kNXT5", 118}, {"kHOM5", 119}, {"kPRV5", 132},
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

// What follows ESC O in the keys' sequences (with xterm's modifier digit), as far as a rest that
// comes after its ESC was read is taken for one.
constexpr std::string_view CutSs3Bytes = "ABCDFHPQRSabcd12345678";

// Alt with a letter or digit: the scan codes the PC gives for them.
constexpr std::uint8_t AltLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::uint8_t AltOneScanCode = 120;  // Alt-1 to Alt-9, then Alt-0
constexpr std::uint8_t AltZeroScanCode = 129;

struct Composition {
  char32_t accent;
  std::u32string_view letters, accented;
};

// A letter followed by a combining accent, as some input methods send them; code page 437 has
// only some of the results.
constexpr Composition Compositions[] = {
    {U'\u0300', U"AEIOUaeiou", U"ÀÈÌÒÙàèìòù"},
    {U'\u0301', U"AEIOUYaeiouy", U"ÁÉÍÓÚÝáéíóúý"},
    {U'\u0302', U"AEIOUaeiou", U"ÂÊÎÔÛâêîôû"},
    {U'\u0303', U"ANOano", U"ÃÑÕãñõ"},
    {U'\u0308', U"AEIOUaeiouy", U"ÄËÏÖÜäëïöüÿ"},
    {U'\u030A', U"Aa", U"Åå"},
    {U'\u0327', U"Cc", U"Çç"},
};

enum class Verdict { Partial, NamedKey, ExtendedKey, Character, Swallow };

struct Decoded {
  Verdict verdict;
  std::uint8_t code = 0;  // of an extended key or a character
  Key key = Key::F1;      // of a named key
  Modifiers modifiers = 0;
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

template <typename Table, typename Value>
auto Find(const Table& table, Value value, auto field) {
  return std::find_if(std::begin(table), std::end(table),
                      [&](const auto& entry) { return entry.*field == value; });
}

std::uint8_t PcCode(Key key, Modifiers modifiers) {
  const PcCodes& codes = *Find(PcKeys, key, &PcCodes::key);
  // The PC's keyboard read looks at Alt first, then Ctrl, then Shift.
  if ((modifiers & Alt) != 0) return codes.alt;
  if ((modifiers & Ctrl) != 0) return codes.ctrl;
  if ((modifiers & Shift) != 0) return codes.shift;
  return codes.plain;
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

// xterm's modifier parameter is 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8); Meta counts as Alt.
constexpr Modifiers XtermModifiers(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  return static_cast<Modifiers>((bits & 7) | ((bits & 8) != 0 ? Alt : 0));
}

Decoded Named(std::string_view base, Modifiers modifiers) {
  const auto* known = Find(KnownSequences, base, &KnownSequence::bytes);
  if (known == std::end(KnownSequences)) return Swallow;
  return {Verdict::NamedKey, 0, known->key, static_cast<Modifiers>(modifiers | known->modifiers)};
}

// ESC [ number ~ and rxvt's ^ (Ctrl), $ (Shift) and @ (both) in place of the ~.
Decoded NumberedFinal(const std::vector<int>& numbers, char final) {
  const Modifiers modifiers = final == '^'         ? Ctrl
                              : final == '$'       ? Shift
                              : final == '@'       ? Ctrl | Shift
                              : numbers.size() > 1 ? XtermModifiers(numbers[1])
                                                   : 0;
  return Named("\033[" + std::to_string(numbers.front()) + "~", modifiers);
}

Decoded LetterFinal(std::string_view parameters, const std::vector<int>& numbers, char final,
                    bool singleShift) {
  const Modifiers modifiers = parameters.empty() ? 0 : XtermModifiers(numbers.back());
  const std::string base = std::string{Esc, singleShift ? 'O' : '['} + final;
  Decoded named = Named(base, modifiers);
  // xterm gives F1 to F4 with a modifier as ESC [ 1 ; 5 P, though ESC O P without one.
  if (named.verdict == Verdict::Swallow && !singleShift && !parameters.empty())
    named = Named(std::string{Esc, 'O', final}, modifiers);
  if (named.verdict != Verdict::Swallow || !singleShift || !parameters.empty()) return named;
  const auto* keypad = Find(KeypadKeys, final, &KeypadKey::final);
  if (keypad == std::end(KeypadKeys)) return Swallow;
  return {Verdict::Character, static_cast<std::uint8_t>(keypad->character)};
}

Decoded DecodeFinal(std::string_view parameters, char final, bool singleShift) {
  const auto numbers = Numbers(parameters);
  if (!numbers) return Swallow;
  const bool numbered = final == '~' || final == '^' || final == '$' || final == '@';
  if (numbered && !singleShift && !parameters.empty()) return NumberedFinal(*numbers, final);
  return LetterFinal(parameters, *numbers, final, singleShift);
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

Decoded AltKey(char c) {
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower >= 'a' && lower <= 'z') return {Verdict::ExtendedKey, AltLetterScanCodes[lower - 'a']};
  if (c == '0') return {Verdict::ExtendedKey, AltZeroScanCode};
  if (c >= '1' && c <= '9')
    return {Verdict::ExtendedKey, static_cast<std::uint8_t>(AltOneScanCode + c - '1')};
  return Swallow;
}

Decoded Classify(std::string_view sequence, const std::vector<TerminalKey>& terminalKeys);

// rxvt sends Alt with a key as ESC before the key's own sequence.
Decoded WithAlt(std::string_view sequence, const std::vector<TerminalKey>& terminalKeys) {
  if (sequence.size() == 1) return Partial;
  Decoded decoded = Classify(sequence, terminalKeys);
  if (decoded.verdict == Verdict::NamedKey) {
    decoded.modifiers |= Alt;
    return decoded;
  }
  return decoded.verdict == Verdict::Partial ? Partial : Swallow;
}

Decoded BuiltInSequence(std::string_view sequence, const std::vector<TerminalKey>& terminalKeys) {
  if (sequence.size() == 1) return Partial;
  const std::string_view body = sequence.substr(2);
  switch (sequence[1]) {
    case Esc:
      return WithAlt(sequence.substr(1), terminalKeys);
    case '[':
      if (body.empty() || body.front() != '[') return ControlSequence(body, false);
      return body.size() == 1 ? Partial : Named(sequence.substr(0, 4), 0);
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
  return prefixOfTerminalKey ? Partial : BuiltInSequence(sequence, terminalKeys);
}

bool IsCombiningAccent(char32_t c) {
  return c >= U'\u0300' && c <= U'\u036F';
}

std::optional<char32_t> Composed(std::uint8_t letter, char32_t accent) {
  const auto* composition = Find(Compositions, accent, &Composition::accent);
  if (composition == std::end(Compositions)) return std::nullopt;
  const auto at = composition->letters.find(static_cast<char32_t>(letter));
  if (at == std::u32string_view::npos) return std::nullopt;
  return composition->accented[at];
}

}  // namespace

std::span<const DescribedKey> DescribedKeys() {
  return DescribedKeyTable;
}

KeyDecoder::KeyDecoder(std::vector<TerminalKey> terminalKeys,
                       std::optional<UpperHalfCharacters> upperHalf)
    : terminalKeys_(std::move(terminalKeys)), upperHalf_(upperHalf) {}

void KeyDecoder::Feed(std::string_view bytes) {
  for (char byte : bytes) FeedByte(static_cast<std::uint8_t>(byte));
}

void KeyDecoder::Timeout() {
  const bool loneEscapes = pending_.find_first_not_of(Esc) == std::string::npos;
  if (loneEscapes) {
    for (std::size_t i = 0; i < pending_.size(); ++i) Emit(KeyEscape);
    escapeTimedOut_ = !pending_.empty();
  } else if (!dropWhole_ && !skipping_) {
    cut_ = pending_;
  }
  pending_.clear();
  skipping_ = false;
  dropWhole_ = false;
  utf8Remaining_ = 0;
}

void KeyDecoder::ForgetCutSequence() {
  cut_.clear();
  escapeTimedOut_ = false;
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
  else if (!ResumeCutSequence(byte))
    FeedPlain(byte);
}

// The rest of a sequence that the time-out cut: joined to its beginning. A lone ESC that has not
// been read yet is taken back; one that has is the ESC key already, and the rest goes unseen.
bool KeyDecoder::ResumeCutSequence(std::uint8_t byte) {
  const bool resumes = !cut_.empty() || (escapeTimedOut_ && (byte == '[' || byte == 'O'));
  if (!resumes) {
    ForgetCutSequence();
    return false;
  }
  if (cut_.empty()) {
    dropWhole_ = keys_.empty() || keys_.back() != KeyEscape;
    if (!dropWhole_) keys_.pop_back();
    cut_ = Esc;
  }
  pending_ = cut_;
  ForgetCutSequence();
  FeedSequence(byte);
  return true;
}

void KeyDecoder::FeedPlain(std::uint8_t byte) {
  if (byte == KeyEscape) {
    pending_ = Esc;
  } else if (byte == Delete) {
    Emit(Backspace);
  } else if (byte == 0) {
    // Ctrl-Space; a 0 would read as the start of an extended key.
  } else if (byte < 0x80) {
    TypeCharacter(byte);
  } else if (upperHalf_) {
    if (const char32_t character = (*upperHalf_)[byte - 0x80]; character >= 0x80)
      TypeCharacter(character);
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
  // An overlong form of an ASCII character would slip a control code past the rules above.
  if (utf8Character_ >= 0x80) TypeCharacter(utf8Character_);
}

// A typed character is its code page 437 code, or no key at all. An accent joins the letter
// before it while that has not been read.
void KeyDecoder::TypeCharacter(char32_t character) {
  if (character < 0x80) {
    Emit(static_cast<std::uint8_t>(character));
    lastIsCharacter_ = true;
    return;
  }
  if (IsCombiningAccent(character)) {
    if (!lastIsCharacter_ || keys_.empty()) return;
    const auto accented = Composed(keys_.back(), character);
    const auto code = accented ? Cp437FromUnicode(*accented) : std::nullopt;
    if (code) keys_.back() = *code;
    lastIsCharacter_ = false;
    return;
  }
  if (const auto code = Cp437FromUnicode(character)) {
    Emit(*code);
    lastIsCharacter_ = true;
  }
}

void KeyDecoder::FeedSequence(std::uint8_t byte) {
  if (byte == KeyEscape) {
    // ESC ESC may begin rxvt's Alt with a key; an ESC inside a sequence means it was cut off.
    if (pending_ == std::string(1, Esc)) {
      pending_ += Esc;
    } else if (pending_ == std::string(2, Esc)) {
      Emit(KeyEscape);
    } else {
      pending_ = Esc;
      dropWhole_ = false;
    }
    return;
  }
  if (pending_ == std::string(2, Esc) && byte != '[' && byte != 'O') {
    Emit(KeyEscape);
    pending_ = Esc;
  }
  if (dropWhole_ && pending_ == std::string{Esc, 'O'} &&
      CutSs3Bytes.find(static_cast<char>(byte)) == std::string_view::npos) {
    // A capital O typed just after the ESC key, not the rest of a key's sequence.
    pending_.clear();
    dropWhole_ = false;
    TypeCharacter('O');
    FeedByte(byte);
    return;
  }
  pending_ += static_cast<char>(byte);
  const Decoded decoded = Classify(pending_, terminalKeys_);
  if (decoded.verdict == Verdict::Partial) {
    if (pending_.size() >= LongestSequence) {
      skipping_ = true;
      pending_.clear();
    }
    return;
  }
  pending_.clear();
  const bool dropped = dropWhole_;
  dropWhole_ = false;
  if (dropped) return;
  switch (decoded.verdict) {
    case Verdict::NamedKey:
      if (const std::uint8_t code = PcCode(decoded.key, decoded.modifiers); code != 0) {
        Emit(0);
        Emit(code);
      }
      break;
    case Verdict::ExtendedKey:
      Emit(0);
      Emit(decoded.code);
      break;
    case Verdict::Character:
      Emit(decoded.code);
      break;
    default:
      break;
  }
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
