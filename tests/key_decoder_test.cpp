/*
 * Checks that KeyDecoder turns bytes from a terminal into PC key codes. decode feeds the bytes one
 * at a time and then, unless told not to, signals the timeout, collecting every key emitted on the
 * way. A second test feeds bytes singly to watch a half-read escape sequence wait.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel::platform {
namespace {

std::vector<int> decode(const std::string& bytes, bool then_timeout = true) {
  KeyDecoder d;
  std::vector<int> keys;
  for (unsigned char b : bytes) d.feed(b, keys);
  // The timeout ends any sequence still open, which is how a lone Esc comes out as 27.
  if (then_timeout) d.timeout(keys);
  return keys;
}

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
  // Each terminal's spelling of one key must give the same code, and an unknown CSI sequence gives
  // nothing.
  struct { const char* name; std::string bytes; std::vector<int> keys; } cases[] = {
      {"xterm F1", "\x1bOP", {315}},
      {"vt220 F1", "\x1b[11~", {315}},
      {"linux F1", "\x1b[[A", {315}},
      {"linux F2", "\x1b[[B", {316}},
      {"xterm F2", "\x1bOQ", {316}},
      {"F10", "\x1b[21~", {324}},
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {328, 336, 333, 331}},
      {"application arrows", "\x1bOA\x1bOB", {328, 336}},
      {"modified arrow", "\x1b[1;5A", {328}},
      {"home end xterm", "\x1b[H\x1b[F", {327, 335}},
      {"home end vt", "\x1b[1~\x1b[4~", {327, 335}},
      {"home end rxvt", "\x1b[7~\x1b[8~", {327, 335}},
      {"page keys", "\x1b[5~\x1b[6~", {329, 337}},
      {"delete", "\x1b[3~", {339}},
      {"enter and backspace", "\r\x7f\x08\n", {13, 8, 8, 13}},
      {"lone escape", "\x1b", {27}},
      {"escape escape", "\x1b\x1b", {27, 27}},
      {"alt x", "\x1bx", {27, 'x'}},
      {"utf-8 umlaut", "\xC3\xA4", {0x84}},
      {"unknown csi", "\x1b[?1;2c", {}},
      {"plain text", "ab", {'a', 'b'}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, AnOpenSequenceWaitsForMoreOrTheTimeout) {
  KeyDecoder d;
  std::vector<int> keys;
  d.feed(0x1b, keys);
  EXPECT_TRUE(d.pending());
  EXPECT_TRUE(keys.empty());
  d.feed('[', keys);
  d.feed('B', keys);
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(keys, std::vector<int>{336});
}

}  // namespace
}  // namespace kel::platform
