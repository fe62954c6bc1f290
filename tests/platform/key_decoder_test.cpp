/*
 * Checks that the Linux KeyDecoder turns terminal bytes into PC key codes: decode feeds each byte
 * and then, by default, the timeout, gathering every key emitted. The tests cover plain keys
 * across several terminals' sequences, the separate codes that Alt and modified keys give, and a
 * sequence left open until its last byte arrives.
 */
#include "platform/linux/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel::platform {
namespace {

std::vector<int> decode(const std::string& bytes, bool then_timeout = true) {
  KeyDecoder d;
  std::vector<int> keys;
  for (unsigned char b : bytes) d.feed(b, keys);
  // The timeout closes any sequence still open, so a lone Esc is emitted as 27 only here.
  if (then_timeout) d.timeout(keys);
  return keys;
}

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
  // Each terminal's spelling of one key must give the same code, so F1 from xterm, vt220 and the
  // Linux console are all 315; an unknown CSI sequence gives no key.
  struct { const char* name; std::string bytes; std::vector<int> keys; } cases[] = {
      {"xterm F1", "\x1bOP", {315}},
      {"vt220 F1", "\x1b[11~", {315}},
      {"linux F1", "\x1b[[A", {315}},
      {"linux F2", "\x1b[[B", {316}},
      {"xterm F2", "\x1bOQ", {316}},
      {"F10", "\x1b[21~", {324}},
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {328, 336, 333, 331}},
      {"application arrows", "\x1bOA\x1bOB", {328, 336}},

      {"home end xterm", "\x1b[H\x1b[F", {327, 335}},
      {"home end vt", "\x1b[1~\x1b[4~", {327, 335}},
      {"home end rxvt", "\x1b[7~\x1b[8~", {327, 335}},
      {"page keys", "\x1b[5~\x1b[6~", {329, 337}},
      {"delete", "\x1b[3~", {339}},
      {"enter and backspace", "\r\x7f\x08\n", {13, 8, 8, 13}},
      {"lone escape", "\x1b", {27}},
      {"escape escape", "\x1b\x1b", {27, 27}},

      {"utf-8 umlaut", "\xC3\xA4", {0x84}},
      {"unknown csi", "\x1b[?1;2c", {}},
      {"plain text", "ab", {'a', 'b'}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, AltAndModifiedKeysAreKeysOfTheirOwn) {
  // Esc followed at once by a character is Alt with that key: 256 + its PC scan
  // code, which no key loop takes for Esc. Only a lone Esc is Esc.
  struct { const char* name; std::string bytes; std::vector<int> keys; } cases[] = {
      {"alt x", "\x1bx", {256 + 0x2D}},
      {"alt X (with shift)", "\x1bX", {256 + 0x2D}},
      {"alt q, a, z, m", "\x1bq\x1b" "a\x1bz\x1bm", {256 + 0x10, 256 + 0x1E, 256 + 0x2C, 256 + 0x32}},
      {"alt 1, 0, =", "\x1b" "1\x1b" "0\x1b=", {256 + 0x78, 256 + 0x81, 256 + 0x83}},
      {"alt enter, backspace", "\x1b\r\x1b\x7f", {256 + 0x1C, 256 + 0x0E}},
      {"alt with no PC key", "\x1b~", {}},
      {"alt then a plain key", "\x1bxy", {256 + 0x2D, 'y'}},
      {"shift F1, ctrl F2, alt F10", "\x1b[1;2P\x1b[1;5Q\x1b[21;3~", {256 + 0x54, 256 + 0x5F, 256 + 0x71}},
      {"ctrl-alt F5 (alt wins)", "\x1b[15;7~", {256 + 0x6C}},
      {"F11 and F12 modified", "\x1b[23;2~\x1b[24;5~\x1b[23;3~", {256 + 0x87, 256 + 0x8A, 256 + 0x8B}},
      {"ctrl arrows", "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D", {256 + 0x8D, 256 + 0x91, 256 + 0x74, 256 + 0x73}},
      {"alt home, page down", "\x1b[1;3H\x1b[6;3~", {256 + 0x97, 256 + 0xA1}},
      {"shift arrow is the arrow", "\x1b[1;2A", {328}},
      {"shift tab", "\x1b[Z", {256 + 0x0F}},
      {"modifier out of range", "\x1b[1;9A", {328}},
  };
  // The number after the semicolon picks the code: shift alone keeps the arrow's plain code (1;2A
  // gives 328), and a modifier out of range, 1;9A, falls back to that plain code too. Only the
  // byte right after Esc counts as Alt, so in Esc x y the y is a plain key.
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, AnOpenSequenceWaitsForMoreOrTheTimeout) {
  KeyDecoder d;
  std::vector<int> keys;
  d.feed(0x1b, keys);
  // Until a sequence is complete, pending stays true and nothing is emitted; its final byte emits
  // the key with no timeout needed.
  EXPECT_TRUE(d.pending());
  EXPECT_TRUE(keys.empty());
  d.feed('[', keys);
  d.feed('B', keys);
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(keys, std::vector<int>{336});
}

}  // namespace
}  // namespace kel::platform
