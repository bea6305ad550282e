#include "platform/linux/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace temporia {
namespace {

struct Case {
  std::vector<std::string> reads;  // what arrives from the terminal, read by read
  std::vector<int> keys;           // the PC key codes, 0 announcing a scan code
};

// Feeds each read in turn, then lets the short wait for further bytes run out.
std::vector<int> Decode(KeyDecoder& decoder, const std::vector<std::string>& reads) {
  for (const auto& read : reads) decoder.Feed(read);
  decoder.Timeout();
  std::vector<int> keys;
  while (decoder.HasKey()) keys.push_back(decoder.NextKey());
  return keys;
}

void ExpectDecoded(const std::vector<Case>& cases,
                   const std::vector<TerminalKey>& terminalKeys = {}) {
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& read : c.reads) shown += testing::PrintToString(read) + " ";
    SCOPED_TRACE(shown);
    KeyDecoder decoder(terminalKeys);
    EXPECT_EQ(Decode(decoder, c.reads), c.keys);
  }
}

// Each terminal's own sequences, whatever TERM says: one table, by terminal.
TEST(KeyDecoder, TheSequencesOfTheCommonTerminals) {
  ExpectDecoded({
      // xterm, and screen and tmux in the cursor keys' application mode
      {{"\033OP"}, {0, 59}},
      {{"\033OQ"}, {0, 60}},
      {{"\033OR"}, {0, 61}},
      {{"\033OS"}, {0, 62}},
      {{"\033[15~"}, {0, 63}},
      {{"\033[17~"}, {0, 64}},
      {{"\033[18~"}, {0, 65}},
      {{"\033[19~"}, {0, 66}},
      {{"\033[20~"}, {0, 67}},
      {{"\033[21~"}, {0, 68}},
      {{"\033[A"}, {0, 72}},
      {{"\033[B"}, {0, 80}},
      {{"\033[C"}, {0, 77}},
      {{"\033[D"}, {0, 75}},
      {{"\033OA"}, {0, 72}},
      {{"\033OB"}, {0, 80}},
      {{"\033OC"}, {0, 77}},
      {{"\033OD"}, {0, 75}},
      {{"\033[H"}, {0, 71}},
      {{"\033[F"}, {0, 79}},
      {{"\033OH"}, {0, 71}},
      {{"\033OF"}, {0, 79}},
      {{"\033[5~"}, {0, 73}},
      {{"\033[6~"}, {0, 81}},
      {{"\033[2~"}, {0, 82}},
      {{"\033[3~"}, {0, 83}},
      {{"\033[Z"}, {0, 15}},  // Shift-Tab
      // the keypad in application mode types what its keys are labelled with
      {{"\033OM"}, {13}},
      {{"\033Op\033Oy"}, {'0', '9'}},
      // vt220, screen, tmux and the Linux console: Find and Select for Home and End
      {{"\033[1~"}, {0, 71}},
      {{"\033[4~"}, {0, 79}},
      // rxvt
      {{"\033[7~"}, {0, 71}},
      {{"\033[8~"}, {0, 79}},
      {{"\033[11~"}, {0, 59}},
      {{"\033[12~"}, {0, 60}},
      {{"\033[13~"}, {0, 61}},
      {{"\033[14~"}, {0, 62}},
      // the Linux console
      {{"\033[[A"}, {0, 59}},
      {{"\033[[B"}, {0, 60}},
      {{"\033[[C"}, {0, 61}},
      {{"\033[[D"}, {0, 62}},
      {{"\033[[E"}, {0, 63}},
  });
}

// As on the PC: Ctrl with the grey keys and Shift, Ctrl or Alt with the function keys are keys of
// their own; Shift leaves the grey keys as they are; what the PC's keyboard read does not give
// (Ctrl-Up, Ctrl-Del, Alt-Left, F11) is no key at all.
TEST(KeyDecoder, ModifiersGiveThePcCodeOfTheCombination) {
  ExpectDecoded({
      // xterm's parameter: 2 Shift, 3 Alt, 4 Shift-Alt, 5 Ctrl, 6 Shift-Ctrl, 7 Alt-Ctrl,
      // 8 all three
      {{"\033[1;5D"}, {0, 115}},
      {{"\033[1;5C"}, {0, 116}},
      {{"\033[1;5F"}, {0, 117}},
      {{"\033[4;5~"}, {0, 117}},
      {{"\033[6;5~"}, {0, 118}},
      {{"\033[1;5H"}, {0, 119}},
      {{"\033[5;5~"}, {0, 132}},
      {{"\033[1;6D"}, {0, 115}},
      {{"\033[1;2D"}, {0, 75}},
      {{"\033[1;2F"}, {0, 79}},
      {{"\033[1;2H"}, {0, 71}},
      {{"\033[5;2~"}, {0, 73}},
      {{"\033[1;5A"}, {}},
      {{"\033[1;5B"}, {}},
      {{"\033[3;5~"}, {}},
      {{"\033[2;5~"}, {}},
      {{"\033[1;3A"}, {}},
      {{"\033[1;3D"}, {}},
      {{"\033[1;7F"}, {}},
      {{"\033[1;8H"}, {}},
      {{"\033[1;4C"}, {}},
      {{"\033[1;2P"}, {0, 84}},
      {{"\033[15;2~"}, {0, 88}},
      {{"\033[21;2~"}, {0, 93}},
      {{"\033[1;5P"}, {0, 94}},
      {{"\033[17;5~"}, {0, 99}},
      {{"\033[1;3Q"}, {0, 105}},
      {{"\033[21;3~"}, {0, 113}},
      {{"\033[21;7~"}, {0, 113}},
      {{"\033[1;6S"}, {0, 97}},
      {{"\033O2P"}, {0, 84}},
      {{"\033O5D"}, {0, 115}},
      {{"\033[1;5Z"}, {}},
      {{"\033[23~\033[24~\033[23;5~"}, {}},  // F11 and F12
      // rxvt: ^ Ctrl, $ Shift, @ both; ESC O a-d Ctrl and ESC [ a-d Shift with the arrows; ESC
      // before the key for Alt; Shift-F3 to Shift-F10 as its own numbers
      {{"\033[8^"}, {0, 117}},
      {{"\033[8@"}, {0, 117}},
      {{"\033[8$"}, {0, 79}},
      {{"\033[7^"}, {0, 119}},
      {{"\033[5^"}, {0, 132}},
      {{"\033[6^"}, {0, 118}},
      {{"\033[3^"}, {}},
      {{"\033[11^"}, {0, 94}},
      {{"\033[15$"}, {0, 88}},
      {{"\033Od"}, {0, 115}},
      {{"\033Oc"}, {0, 116}},
      {{"\033Oa"}, {}},
      {{"\033[d"}, {0, 75}},
      {{"\033[b"}, {0, 80}},
      {{"\033\033[D"}, {}},
      {{"\033\033[11~"}, {0, 104}},
      {{"\033\033OQ"}, {0, 105}},
      {{"\033[25~"}, {0, 86}},
      {{"\033[34~"}, {0, 93}},
      // Alt with a letter or digit: the PC's Alt scan codes, which no screen takes for a command
      {{"\033x"}, {0, 45}},
      {{"\033X"}, {0, 45}},
      {{"\033a"}, {0, 30}},
      {{"\0331\0330"}, {0, 120, 0, 129}},
      {{"\033!"}, {}},
      {{"\033\r"}, {}},
  });
}

TEST(KeyDecoder, OrdinaryCharactersAndUtf8) {
  ExpectDecoded({
      {{"aZ 9~"}, {'a', 'Z', ' ', '9', '~'}},
      {{"\r"}, {13}},
      {{"\x7f"}, {8}},
      {{"\b"}, {8}},
      {{"\003\t\032"}, {3, 9, 26}},  // Ctrl-C is a key, not an interrupt
      {{std::string("\0a", 2)}, {'a'}},
      {{"é"}, {0x82}},
      {{"aüb"}, {'a', 0x81, 'b'}},
      {{"£½ßÿ"}, {0x9C, 0xAB, 0xE1, 0x98}},
      {{"\xc2\xa0"}, {0xFF}},
      // Not in code page 437, or only as a glyph of the control range.
      {{"€☺日😀x"}, {'x'}},
      {{"\xff\x80z"}, {'z'}},
      {{"\xc3z"}, {'z'}},
      {{"\xf0\x80\x80\x80\xe0\x80\x9b\xc1\x81q"}, {'q'}},  // overlong NUL, ESC and A
      {{"\xc3", "\xa9"}, {0x82}},
      {{"\xe2\x96", "\x93"}, {0xB2}},
  });
}

// The locale's 8-bit encoding: the byte is the character of that encoding.
TEST(KeyDecoder, EightBitEncodings) {
  UpperHalfCharacters latin1{};
  for (int byte = 0x80; byte <= 0xFF; ++byte) latin1[byte - 0x80] = static_cast<char32_t>(byte);
  UpperHalfCharacters latin9 = latin1;
  for (const auto& [byte, character] : {std::pair{0xA4, U'€'}, {0xA6, U'Š'}, {0xBD, U'œ'}})
    latin9[byte - 0x80] = character;
  const std::vector<Case> both = {
      {{"Gr\xfc\xdf"
        "e, Se\xf1or M\xfcller"},
       {'G', 'r', 0x81, 0xE1, 'e', ',', ' ', 'S', 'e', 0xA4, 'o', 'r', ' ', 'M', 0x81, 'l', 'l',
        'e', 'r'}},
      {{"\xe9\xc9\xa3\xe7"}, {0x82, 0x90, 0x9C, 0x87}},
      {{"\x80\x9b\xd7x"}, {'x'}},  // C1 controls and the multiplication sign
      {{"\xc3\xa9"}, {}},          // UTF-8's é is Ã and © here, neither of them in code page 437
      {{"\033[A\xfc"}, {0, 72, 0x81}},
  };
  for (const auto* table : {&latin1, &latin9}) {
    for (const auto& c : both) {
      SCOPED_TRACE(testing::PrintToString(c.reads.front()));
      KeyDecoder decoder({}, *table);
      EXPECT_EQ(Decode(decoder, c.reads), c.keys);
    }
  }
  KeyDecoder latin1Decoder({}, latin1), latin9Decoder({}, latin9);
  EXPECT_EQ(Decode(latin1Decoder, {"5 \xa4\xbd"}), (std::vector<int>{'5', ' ', 0xAB}));
  EXPECT_EQ(Decode(latin9Decoder, {"5 \xa4\xbd"}), (std::vector<int>{'5', ' '}));
}

// A letter and a combining accent after it are the accented letter, when code page 437 has it.
TEST(KeyDecoder, DecomposedLettersAreComposed) {
  ExpectDecoded({
      {{"e\xcc\x81"}, {0x82}},
      {{"u\xcc\x88"
        "A\xcc\x8a"
        "c\xcc\xa7"
        "n\xcc\x83"},
       {0x81, 0x8F, 0x87, 0xA4}},
      {{"e", "\xcc\x81"}, {0x82}},
      {{"e\xcc", "\x81x"}, {0x82, 'x'}},
      {{"E\xcc\x80"}, {'E'}},  // È lacks: the accent alone is no key
      {{"\xcc\x81"
        "a"},
       {'a'}},  // an accent with nothing before it
      {{"e\xcc\x81\xcc\x81"}, {0x82}},
      {{"\033[A\xcc\x81"}, {0, 72}},  // an accent never joins a scan code
      {{"x\xcc\xb8"}, {'x'}},
  });
}

TEST(KeyDecoder, EscapesAlone) {
  ExpectDecoded({
      {{"\033"}, {27}},
      {{"\033\033"}, {27, 27}},
      {{"\033", "\033"}, {27, 27}},
      {{"\033\033\033"}, {27, 27, 27}},
      {{"\033\033x"}, {27, 0, 45}},
      {{"\033\033", "[", "A"}, {}},  // rxvt's Alt-Up, which the PC does not give
      // ESC and one character with nothing after them: what a person types
      {{"\033O"}, {27, 'O'}},
      {{"\033["}, {27, '['}},
  });
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
  ExpectDecoded({
      {{"\033", "[A"}, {0, 72}},
      {{"\033[", "15~"}, {0, 63}},
      {{"\033[1", ";5", "F"}, {0, 117}},
      {{"\033O", "P"}, {0, 59}},
      {{"\033[[", "A"}, {0, 59}},
      {{"a\033", "[Bb"}, {'a', 0, 80, 'b'}},
  });
}

std::vector<int> Keys(KeyDecoder& decoder) {
  std::vector<int> keys;
  while (decoder.HasKey()) keys.push_back(decoder.NextKey());
  return keys;
}

// Over a slow link the rest of a sequence can come after the wait for it: it makes one key with
// its beginning, or none when its ESC has been read already. What makes no key with the beginning
// is typed as it came: ESC and then characters at a person's pace are the ESC key and those.
TEST(KeyDecoder, TheRestOfACutSequenceJoinsItOnlyToMakeAKey) {
  struct CutCase {
    const char* name;
    std::string before;
    bool
        escapeRead;  // the program has read what the time-out gave: ESC, and the character after it
    bool restTooLate;
    std::vector<std::string> rest;  // read by read, the wait running out after each
    std::vector<int> keys;          // after the ESC, when it was read
  };
  const CutCase cases[] = {
      {"ESC not read yet: taken back", "\033", false, false, {"[B"}, {0, 80}},
      {"ESC read: the rest unseen", "\033", true, false, {"[Bx"}, {'x'}},
      {"ESC read: an SS3 rest unseen", "\033", true, false, {"OPy"}, {'y'}},
      {"ESC read: a word typed after it", "\033", true, false, {"On"}, {'O', 'n'}},
      {"ESC read: O typed after it", "\033", true, false, {"O"}, {'O'}},
      {"ESC not read yet: O typed after it", "\033", false, false, {"O"}, {27, 'O'}},
      {"ESC read: [, z and @ typed", "\033", true, false, {"[", "z", "@"}, {'[', 'z', '@'}},
      {"ESC read: [z@ in one read", "\033", true, false, {"[z@"}, {'[', 'z', '@'}},
      {"ESC read: [1 and then x", "\033", true, false, {"[1", "x"}, {'[', '1', 'x'}},
      {"cut after its parameters", "\033[1;", false, false, {"5D"}, {0, 115}},
      {"cut after its parameters: a character", "\033[1;", false, false, {"x"}, {'x'}},
      {"cut after its parameters: no key", "\033[1;", false, false, {"5x"}, {'5', 'x'}},
      {"ESC [ not read yet: taken back", "\033[", false, false, {"B"}, {0, 80}},
      {"ESC [ read: the rest unseen", "\033[", true, false, {"Bx"}, {'x'}},
      {"ESC O read: p typed after it", "\033O", true, false, {"p"}, {'p'}},
      {"no rest: the next key", "\033", true, false, {"x\033[B"}, {'x', 0, 80}},
      {"too late: typed characters", "\033", true, true, {"[B"}, {'[', 'B'}},
      {"too late: the cut beginning gone", "\033[1;", false, true, {"5D"}, {'5', 'D'}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    decoder.Feed(c.before);
    decoder.Timeout();
    if (c.escapeRead) {
      std::vector<int> given = {27};
      if (c.before.size() == 2) given.push_back(c.before[1]);
      EXPECT_EQ(Keys(decoder), given);
    }
    if (c.restTooLate) decoder.ForgetCutSequence();
    for (const std::string& read : c.rest) {
      decoder.Feed(read);
      decoder.Timeout();
    }
    EXPECT_EQ(Keys(decoder), c.keys);
  }
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  ExpectDecoded({
      {{"\033[99~a"}, {'a'}},
      {{"\033[?1;2c"}, {}},
      {{"\033[200~x\033[201~"}, {'x'}},
      {{"\033[E\033OE"}, {}},
      {{"\033[1;5Xz"}, {'z'}},
      {{"\033[[Zq"}, {'q'}},
      {{"\033OZ"}, {}},
      {{"\033[2 q"}, {}},
      {{"\033[1;\rk"}, {'k'}},
      // Cut short: the rest of the sequence never came.
      {{"\033[1;"}, {}},
      {{"\033[1;\033[A"}, {0, 72}},
      {{std::string(40, '1').insert(0, "\033[") + "~b"}, {'b'}},
      {{std::string(40, '1').insert(0, "\033["), "11~c"}, {'c'}},
  });
}

TEST(KeyDecoder, TerminalDescriptionAddsItsOwnKeys) {
  const std::vector<TerminalKey> sunKeys = {{"\033[224z", ScanF1}, {"\033[214z", ScanHome}};
  ExpectDecoded({{{"\033[224z"}, {0, 59}},
                 {{"\033[2", "14z"}, {0, 71}},
                 {{"\033[A"}, {0, 72}},
                 {{"\033[225z"}, {}}},
                sunKeys);
}

TEST(KeyDecoder, IncompleteUntilTheSequenceEnds) {
  KeyDecoder decoder;
  decoder.Feed("\033");
  EXPECT_TRUE(decoder.Incomplete());
  decoder.Feed("[1;5");
  EXPECT_TRUE(decoder.Incomplete());
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("F");
  EXPECT_FALSE(decoder.Incomplete());
  decoder.Feed("\xc3");
  EXPECT_TRUE(decoder.Incomplete());
  decoder.Feed("\xbc");
  EXPECT_FALSE(decoder.Incomplete());
  EXPECT_EQ(Keys(decoder), (std::vector<int>{0, 117, 0x81}));
}

}  // namespace
}  // namespace temporia
