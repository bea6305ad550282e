#include "platform/linux/key_decoder.h"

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

TEST(KeyDecoder, XtermKeys) {
  ExpectDecoded({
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
      {{"\033OD"}, {0, 75}},
      {{"\033[H"}, {0, 71}},
      {{"\033[F"}, {0, 79}},
      {{"\033OH"}, {0, 71}},
      {{"\033OF"}, {0, 79}},
      {{"\033[5~"}, {0, 73}},
      {{"\033[6~"}, {0, 81}},
      {{"\033[2~"}, {0, 82}},
      {{"\033[3~"}, {0, 83}},
      // Ctrl-End is a key of its own; other modifiers give the plain key.
      {{"\033[1;5F"}, {0, 117}},
      {{"\033[4;5~"}, {0, 117}},
      {{"\033[1;7F"}, {0, 117}},
      {{"\033[1;2F"}, {0, 79}},
      {{"\033[1;5H"}, {0, 71}},
      {{"\033[1;2P"}, {0, 59}},
      {{"\033[15;2~"}, {0, 63}},
      {{"\033[1;3A"}, {0, 72}},
      {{"\033[3;5~"}, {0, 83}},
      // The keypad in application mode.
      {{"\033OM"}, {13}},
      {{"\033Op\033Oy"}, {'0', '9'}},
  });
}

TEST(KeyDecoder, TmuxScreenRxvtAndLinuxConsoleKeys) {
  ExpectDecoded({
      {{"\033[1~"}, {0, 71}},
      {{"\033[4~"}, {0, 79}},
      {{"\033[11~"}, {0, 59}},
      {{"\033[12~"}, {0, 60}},
      {{"\033[13~"}, {0, 61}},
      {{"\033[14~"}, {0, 62}},
      {{"\033[7~"}, {0, 71}},
      {{"\033[8~"}, {0, 79}},
      {{"\033[8^"}, {0, 117}},
      {{"\033[8@"}, {0, 117}},
      {{"\033[8$"}, {0, 79}},
      {{"\033[7^"}, {0, 71}},
      {{"\033[[A"}, {0, 59}},
      {{"\033[[B"}, {0, 60}},
      {{"\033[[C"}, {0, 61}},
      {{"\033[[D"}, {0, 62}},
      {{"\033[[E"}, {0, 63}},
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
      {{"\xc3", "\xa9"}, {0x82}},
      {{"\xe2\x96", "\x93"}, {0xB2}},
  });
}

TEST(KeyDecoder, EscapeAloneAndWithAlt) {
  ExpectDecoded({
      {{"\033"}, {27}},
      {{"\033\033"}, {27, 27}},
      {{"\033", "\033"}, {27, 27}},
      {{"\033\033[A"}, {27, 0, 72}},
      // Alt with a letter or digit: the PC's Alt scan codes, which no screen takes for a command.
      {{"\033x"}, {0, 45}},
      {{"\033X"}, {0, 45}},
      {{"\033a"}, {0, 30}},
      {{"\0331\0330"}, {0, 120, 0, 129}},
      {{"\033!"}, {}},
      {{"\033\r"}, {}},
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

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  ExpectDecoded({
      {{"\033[99~a"}, {'a'}},
      {{"\033[?1;2c"}, {}},
      {{"\033[200~x\033[201~"}, {'x'}},
      {{"\033[Z"}, {}},
      {{"\033[E\033OE"}, {}},
      {{"\033[1;5Xz"}, {'z'}},
      {{"\033[23~\033[24~"}, {}},  // F11 and F12, which the PC's plain key read never gives
      {{"\033[[Zq"}, {'q'}},
      {{"\033OZ"}, {}},
      {{"\033[2 q"}, {}},
      {{"\033[1;\rk"}, {'k'}},
      // Cut short: the rest of the sequence never came.
      {{"\033[1;"}, {}},
      {{"\033O"}, {}},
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
  std::vector<int> keys;
  while (decoder.HasKey()) keys.push_back(decoder.NextKey());
  EXPECT_EQ(keys, (std::vector<int>{0, 117, 0x81}));
}

}  // namespace
}  // namespace temporia
