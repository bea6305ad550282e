#include "platform/linux/terminal/key_decoder.h"

#include <algorithm>
#include <ranges>

#include "codepage/code_page_437.h"

namespace temporia {

namespace {

constexpr char Esc = static_cast<char>(KeyEsc);
constexpr std::string_view LoneEscape = "\033";
constexpr std::uint8_t Delete = 127;

enum class Key : std::uint8_t {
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

// The codes of the PC's keyboard read, with the modifiers it knows, in the order of Key from F11
// on. Shift leaves the grey keys as they are; Ctrl-Up, Alt-Left, F11 and their like come only
// from the extended read, which the program does not use.
constexpr PcCodes GreyKeys[] = {
    {Key::F11, 0, 0, 0, 0},
    {Key::F12, 0, 0, 0, 0},
    {Key::Home, ScanHome, ScanHome, ScanCtrlHome, 0},
    {Key::Up, ScanUp, ScanUp, 0, 0},
    {Key::PgUp, ScanPgUp, ScanPgUp, ScanCtrlPgUp, 0},
    {Key::Left, ScanLeft, ScanLeft, ScanCtrlLeft, 0},
    {Key::Right, ScanRight, ScanRight, ScanCtrlRight, 0},
    {Key::End, ScanEnd, ScanEnd, ScanCtrlEnd, 0},
    {Key::Down, ScanDown, ScanDown, 0, 0},
    {Key::PgDn, ScanPgDn, ScanPgDn, ScanCtrlPgDn, 0},
    {Key::Ins, ScanIns, ScanIns, 0, 0},
    {Key::Del, ScanDel, ScanDel, 0, 0},
    {Key::BackTab, ScanShiftTab, ScanShiftTab, 0, 0},
};
static_assert(std::ranges::all_of(GreyKeys, [](const PcCodes& codes) {
  return &codes - GreyKeys == static_cast<int>(codes.key) - static_cast<int>(Key::F11);
}));

// F1 to F10 count up from these, in each of the four columns.
constexpr PcCodes FunctionKeys = {Key::F1, ScanF1, ScanShiftF1, ScanCtrlF1, ScanAltF1};
static_assert(ScanF10 == ScanF1 + 9);

constexpr std::uint8_t PcCode(Key key, Modifiers modifiers) {
  const bool function = key < Key::F11;
  const PcCodes& codes =
      function ? FunctionKeys : GreyKeys[static_cast<int>(key) - static_cast<int>(Key::F11)];
  // The PC's keyboard read looks at Alt first, then Ctrl, then Shift.
  const std::uint8_t first = (modifiers & Alt) != 0     ? codes.alt
                             : (modifiers & Ctrl) != 0  ? codes.ctrl
                             : (modifiers & Shift) != 0 ? codes.shift
                                                        : codes.plain;
  const int number = function ? static_cast<int>(key) - static_cast<int>(Key::F1) : 0;
  return first == 0 ? 0 : static_cast<std::uint8_t>(first + number);
}

struct KnownSequence {
  std::string_view bytes;
  Key key;
  Modifiers modifiers;
};

// What the common terminals send for the keys. xterm's modifiers (ESC [ 1 ; 5 D, ESC [ 5 ; 3 ~,
// ESC O 2 P) and rxvt's (ESC [ 5 ^, ESC [ 5 $, ESC [ 5 @, ESC before the sequence for Alt) are
// added to these when the table below is built.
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
    {"kf1", ScanF1},         {"kf2", ScanF2},          {"kf3", ScanF3},
    {"kf4", ScanF4},         {"kf5", ScanF5},          {"kf6", ScanF6},
    {"kf7", ScanF7},         {"kf8", ScanF8},          {"kf9", ScanF9},
    {"kf10", ScanF10},       {"khome", ScanHome},      {"kcuu1", ScanUp},
    {"kpp", ScanPgUp},       {"kcub1", ScanLeft},      {"kcuf1", ScanRight},
    {"kend", ScanEnd},       {"kcud1", ScanDown},      {"knp", ScanPgDn},
    {"kich1", ScanIns},      {"kdch1", ScanDel},       {"kcbt", ScanShiftTab},
    {"kLFT5", ScanCtrlLeft}, {"kRIT5", ScanCtrlRight}, {"kEND5", ScanCtrlEnd},
    {"kNXT5", ScanCtrlPgDn}, {"kHOM5", ScanCtrlHome},  {"kPRV5", ScanCtrlPgUp},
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

// What a whole sequence gives.
struct KeyCodes {
  std::uint8_t code = 0;     // a scan code, or a character; 0: no key
  std::uint8_t withAlt = 0;  // the scan code when an ESC came before the sequence for Alt
  bool character = false;    // typed, not an extended key
  friend constexpr bool operator==(const KeyCodes&, const KeyCodes&) = default;
};

// ESC [ 2 1 ; 1 6 ~, the longest of the table: a sequence of the table fits in one number.
constexpr std::size_t LongestBuiltIn = sizeof(std::uint64_t);

// The bytes from the highest down, the rest 0; in the order of the numbers the sequences sort
// as their bytes do, since no sequence holds a 0.
constexpr std::uint64_t Packed(std::string_view bytes) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < LongestBuiltIn; ++i)
    packed = packed << 8 | (i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0);
  return packed;
}

struct BuiltInSequence {
  std::uint64_t bytes = 0;  // packed
  std::uint8_t length = 0;
  KeyCodes codes;
};

// xterm's modifier parameters; Meta counts as Alt.
struct XtermModifier {
  std::string_view parameter;
  Modifiers modifiers;
};
constexpr XtermModifier XtermModifiers[] = {
    {"2", Shift},
    {"3", Alt},
    {"4", Shift | Alt},
    {"5", Ctrl},
    {"6", Shift | Ctrl},
    {"7", Alt | Ctrl},
    {"8", Shift | Alt | Ctrl},
    {"9", Alt},
    {"10", Shift | Alt},
    {"11", Alt},
    {"12", Shift | Alt},
    {"13", Alt | Ctrl},
    {"14", Shift | Alt | Ctrl},
    {"15", Alt | Ctrl},
    {"16", Shift | Alt | Ctrl},
};

// A key's sequence and its forms with modifiers give at most this many entries.
constexpr std::size_t FormsPerKey = 1 + 3 * std::size(XtermModifiers);

// Every sequence the common terminals send, with what it gives, built while compiling.
struct SequenceTable {
  std::array<BuiltInSequence, std::size(KnownSequences) * FormsPerKey + std::size(KeypadKeys)>
      entries{};
  std::size_t count = 0;

  constexpr void Add(std::initializer_list<std::string_view> parts, KeyCodes codes) {
    std::array<char, LongestBuiltIn> bytes{};
    std::size_t length = 0;
    for (std::string_view part : parts)
      for (char c : part) bytes.at(length++) = c;
    entries.at(count++) = {Packed({bytes.data(), length}), static_cast<std::uint8_t>(length),
                           codes};
  }

  constexpr void AddNamed(std::initializer_list<std::string_view> parts, Key key,
                          Modifiers modifiers) {
    Add(parts, {PcCode(key, modifiers), PcCode(key, static_cast<Modifiers>(modifiers | Alt))});
  }

  // A key with the forms in which xterm and rxvt add the modifiers: ESC [ 1 ; 5 D and the older
  // ESC [ 5 D for ESC [ D; those and ESC O 5 D for ESC O D; ESC [ 5 ; 5 ~ and rxvt's ESC [ 5 ^
  // (Ctrl), ESC [ 5 $ (Shift) and ESC [ 5 @ (both) for ESC [ 5 ~. The Linux console's keys and
  // rxvt's own letter keys take none.
  constexpr void AddKnown(const KnownSequence& known) {
    const std::string_view bytes = known.bytes;
    const std::string_view head = bytes.substr(0, bytes.size() - 1),
                           final = bytes.substr(head.size());
    AddNamed({bytes}, known.key, known.modifiers);
    if (final == "~") {
      for (const auto& [parameter, modifiers] : XtermModifiers)
        AddNamed({head, ";", parameter, final}, known.key, known.modifiers | modifiers);
      AddNamed({head, "^"}, known.key, known.modifiers | Ctrl);
      AddNamed({head, "$"}, known.key, known.modifiers | Shift);
      AddNamed({head, "@"}, known.key, known.modifiers | Ctrl | Shift);
      return;
    }
    if (known.modifiers != 0 || bytes.starts_with("\033[[")) return;
    for (const auto& [parameter, modifiers] : XtermModifiers) {
      AddNamed({"\033[1;", parameter, final}, known.key, modifiers);
      AddNamed({"\033[", parameter, final}, known.key, modifiers);
      if (bytes[1] == 'O') AddNamed({"\033O", parameter, final}, known.key, modifiers);
    }
  }

  // Sorted by the bytes, each once; two keys of one sequence are a mistake of the tables above.
  constexpr void SortAndMerge() {
    const auto begin = entries.begin(), end = begin + static_cast<std::ptrdiff_t>(count);
    std::sort(begin, end, [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (kept > 0 && entries[kept - 1].bytes == entries[i].bytes) {
        if (entries[kept - 1].codes != entries[i].codes) throw "two keys send the same bytes";
        continue;
      }
      entries[kept++] = entries[i];
    }
    count = kept;
  }
};

constexpr SequenceTable BuildSequenceTable() {
  SequenceTable table;
  for (const KnownSequence& known : KnownSequences) table.AddKnown(known);
  for (const KeypadKey& keypad : KeypadKeys)
    table.Add({"\033O", {&keypad.final, 1}},
              {static_cast<std::uint8_t>(keypad.character), 0, true});
  table.SortAndMerge();
  return table;
}

constexpr std::size_t BuiltInCount = BuildSequenceTable().count;
constexpr auto BuiltInSequences = [] {
  const SequenceTable table = BuildSequenceTable();
  std::array<BuiltInSequence, BuiltInCount> sequences{};
  std::copy_n(table.entries.begin(), BuiltInCount, sequences.begin());
  return sequences;
}();

enum class Match : std::uint8_t { None, Prefix, Whole };

struct Found {
  Match match = Match::None;
  KeyCodes codes;
};

Found FindBuiltIn(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > LongestBuiltIn) return {};
  const std::uint64_t packed = Packed(bytes);
  const std::uint64_t beginning = ~std::uint64_t{0} << 8 * (LongestBuiltIn - bytes.size());
  const auto at = std::ranges::lower_bound(BuiltInSequences, packed, {}, &BuiltInSequence::bytes);
  if (at == BuiltInSequences.end() || (at->bytes & beginning) != packed) return {};
  return {at->length == bytes.size() ? Match::Whole : Match::Prefix, at->codes};
}

Found FindDescribed(const std::vector<TerminalKey>& terminalKeys, std::string_view bytes) {
  const auto at = std::ranges::lower_bound(terminalKeys, bytes, {}, [](const TerminalKey& key) {
    return std::string_view(key.sequence);
  });
  if (at == terminalKeys.end() || !at->sequence.starts_with(bytes)) return {};
  return {at->sequence.size() == bytes.size() ? Match::Whole : Match::Prefix, {at->scanCode}};
}

// What the bytes are: a whole key, the beginning of one or more, or neither. The terminal's
// description wins over the table above.
Found Lookup(const std::vector<TerminalKey>& terminalKeys, std::string_view bytes) {
  const Found described = FindDescribed(terminalKeys, bytes);
  return described.match != Match::None ? described : FindBuiltIn(bytes);
}

struct AltRow {
  std::string_view keys;
  std::uint8_t first;
};

// Alt with a letter gives the number of its key, which the PC counts along the keyboard's rows;
// Alt with a digit has codes of its own, in the keys' order.
constexpr AltRow AltRows[] = {
    {"1234567890", 120}, {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};

std::uint8_t AltKey(char c) {
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (const AltRow& row : AltRows)
    if (const auto at = row.keys.find(lower); at != std::string_view::npos)
      return static_cast<std::uint8_t>(row.first + at);
  return 0;
}

constexpr bool IsParameterByte(std::uint8_t c) {
  return c >= 0x30 && c <= 0x3F;
}
constexpr bool IsIntermediateByte(std::uint8_t c) {
  return c >= 0x20 && c <= 0x2F;
}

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

bool IsCombiningAccent(char32_t c) {
  return c >= U'\u0300' && c <= U'\u036F';
}

std::optional<char32_t> Composed(std::uint8_t letter, char32_t accent) {
  const auto* composition = std::ranges::find(Compositions, accent, &Composition::accent);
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
    : upperHalf_(upperHalf) {
  // Of two descriptions of the same bytes, the first counts.
  for (TerminalKey& key : terminalKeys) {
    const auto at =
        std::ranges::lower_bound(terminalKeys_, key.sequence, {}, &TerminalKey::sequence);
    if (at == terminalKeys_.end() || at->sequence != key.sequence)
      terminalKeys_.insert(at, std::move(key));
  }
}

void KeyDecoder::Feed(std::string_view bytes) {
  for (char byte : bytes) FeedByte(static_cast<std::uint8_t>(byte));
}

void KeyDecoder::Timeout() {
  if (state_ == State::Rest) Retype();
  switch (state_) {
    case State::Escape:
    case State::EscapeEscape:
      for (std::size_t i = 0; i < sequence_.size(); ++i) Emit(KeyEsc);
      Become(State::Cut, LoneEscape);
      restFrom_ = sequence_.size();
      given_ = 1;
      break;
    case State::Sequence:
      CutSequence();
      break;
    case State::Utf8:
    case State::Unknown:
      Become(State::Ground);
      break;
    case State::Ground:
    case State::Cut:
    case State::Rest:
      break;
  }
}

// ESC and one character, read together, are what a person types as well: they are given as the
// ESC key and that character, to be taken back should the rest of a key still come. A longer
// beginning is no one's typing, and waits unseen.
void KeyDecoder::CutSequence() {
  const std::string cut = sequence_;
  given_ = 0;
  if (cut.size() == LoneEscape.size() + 1) {
    const std::size_t before = keys_.size();
    state_ = State::Ground;
    Emit(KeyEsc);
    FeedGround(static_cast<std::uint8_t>(cut.back()));
    given_ = keys_.size() - before;
  }
  Become(State::Cut, cut);
  restFrom_ = cut.size();
}

void KeyDecoder::ForgetCutSequence() {
  if (state_ == State::Rest)
    Retype();
  else if (state_ == State::Cut)
    Become(State::Ground);
}

std::uint8_t KeyDecoder::NextKey() {
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Become(State state, std::string_view sequence) {
  state_ = state;
  sequence_.assign(sequence);
}

void KeyDecoder::FeedByte(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      FeedGround(byte);
      break;
    case State::Utf8:
      FeedUtf8(byte);
      break;
    case State::Escape:
      sequence_ += static_cast<char>(byte);
      if (byte == KeyEsc)
        state_ = State::EscapeEscape;
      else
        Advance();
      break;
    case State::EscapeEscape:
      FeedEscapeEscape(byte);
      break;
    case State::Sequence:
      sequence_ += static_cast<char>(byte);
      Advance();
      break;
    case State::Unknown:
      FeedUnknown(byte);
      break;
    case State::Cut:
    case State::Rest:
      FeedCut(byte);
      break;
  }
}

void KeyDecoder::FeedGround(std::uint8_t byte) {
  if (byte == KeyEsc) {
    Become(State::Escape, LoneEscape);
  } else if (byte == Delete) {
    Emit(KeyBackspace);
  } else if (byte == 0) {
    // Ctrl-Space; a 0 would read as the start of an extended key.
  } else if (byte < 0x80) {
    TypeCharacter(byte);
  } else if (upperHalf_) {
    if (const char32_t character = (*upperHalf_)[byte - 0x80]; character >= 0x80)
      TypeCharacter(character);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::Utf8;
    utf8Remaining_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8Character_ = byte & (0x3F >> utf8Remaining_);
  }
}

void KeyDecoder::FeedUtf8(std::uint8_t byte) {
  state_ = State::Ground;
  if ((byte & 0xC0) != 0x80) {
    FeedGround(byte);  // the broken character is dropped, the byte starts afresh
    return;
  }
  utf8Character_ = (utf8Character_ << 6) | (byte & 0x3F);
  if (--utf8Remaining_ > 0) {
    state_ = State::Utf8;
    return;
  }
  // An overlong form of an ASCII character would slip a control code past the rules above.
  if (utf8Character_ >= 0x80) TypeCharacter(utf8Character_);
}

// rxvt sends Alt with a key as ESC before the key's own sequence.
void KeyDecoder::FeedEscapeEscape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    sequence_ += static_cast<char>(byte);
    Advance();
    return;
  }
  // The first ESC is the ESC key; the second begins what follows.
  Emit(KeyEsc);
  Become(State::Escape, LoneEscape);
  FeedByte(byte);
}

// A key is given only once its sequence is whole.
void KeyDecoder::Advance() {
  const bool withAlt = sequence_.size() > 2 && sequence_[1] == Esc;
  const Found found = Lookup(terminalKeys_, std::string_view(sequence_).substr(withAlt ? 1 : 0));
  const auto last = static_cast<std::uint8_t>(sequence_.back());
  if (found.match == Match::Prefix) {
    state_ = State::Sequence;
  } else if (found.match == Match::Whole) {
    Give(withAlt ? found.codes.withAlt : found.codes.code, !found.codes.character);
    Become(State::Ground);
  } else if (sequence_.size() == 2) {
    Give(AltKey(static_cast<char>(last)), true);
    Become(State::Ground);
  } else if (last == KeyEsc) {
    Become(State::Escape, LoneEscape);  // the sequence before it was cut off
  } else if (IsParameterByte(last) || IsIntermediateByte(last)) {
    Become(State::Unknown);
  } else {
    Become(State::Ground);  // a final byte, or one no sequence has: the unknown sequence ends
  }
}

void KeyDecoder::FeedUnknown(std::uint8_t byte) {
  if (byte == KeyEsc)
    Become(State::Escape, LoneEscape);
  else if (!IsParameterByte(byte) && !IsIntermediateByte(byte))
    Become(State::Ground);
}

// What comes after a cut is joined to it when the two make a whole key. After a cut beginning that
// was given as keys, the keypad's characters are left out: those are what a person types.
void KeyDecoder::FeedCut(std::uint8_t byte) {
  sequence_ += static_cast<char>(byte);
  if (byte == KeyEsc) {
    Retype();  // an ESC begins a key of its own
    return;
  }
  const bool withAlt = sequence_[1] == Esc;
  const Found found = Lookup(terminalKeys_, std::string_view(sequence_).substr(withAlt ? 1 : 0));
  if (found.match == Match::Prefix) {
    state_ = State::Rest;
    return;
  }
  if (found.match != Match::Whole || (given_ > 0 && found.codes.character)) {
    Retype();
    return;
  }
  // The key takes the place of what its beginning gave while that has not been read; once it has,
  // it has been acted on, and the rest is dropped.
  const bool givenUnread =
      given_ > 0 && keys_.size() >= given_ && keys_[keys_.size() - given_] == KeyEsc;
  if (givenUnread) keys_.resize(keys_.size() - given_);
  if (given_ == 0 || givenUnread)
    Give(withAlt ? found.codes.withAlt : found.codes.code, !found.codes.character);
  Become(State::Ground);
}

// What came after a cut without making a key is what it would have been without the cut; a cut
// beginning that was not given goes.
void KeyDecoder::Retype() {
  const std::string rest = sequence_.substr(restFrom_);
  Become(State::Ground);
  for (char byte : rest) FeedByte(static_cast<std::uint8_t>(byte));
}

void KeyDecoder::Give(std::uint8_t code, bool extended) {
  if (code == 0) return;
  if (extended) Emit(ExtendedKeyPrefix);
  Emit(code);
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

}  // namespace temporia
