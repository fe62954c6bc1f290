// The decoders on hand-made bit streams: block structure, tables, matches across
// the ring's end, damaged codes, and streams that run out or run on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/driver.h"
#include "archive/extract.h"
#include "archive/headers.h"
#include "arj_builder.h"
#include "archive_support.h"

namespace kel {
namespace {

class DecoderTest : public ArchiveTest {
 protected:
  // Packs one member of the given method and expected output, extracts it.
  int extract(uint8_t method, const std::vector<uint8_t>& packed, uint32_t original_size,
              const std::vector<uint8_t>& expect_crc_of = {}) {
    ArjMember m;
    m.name = "OUT.DAT";
    m.method = method;
    m.packed = packed;
    m.original_size = original_size;
    m.crc = crc32_of(expect_crc_of);
    write_file(a("D.ARJ"), build_arj({m, stored_member("NEXT.DAT", {'n'})}));
    console_->output.clear();
    return process_archive("A:\\D.ARJ", 0, "C:\\O\\", nullptr);
  }
  std::vector<uint8_t> output() { return read_file(c("O/OUT.DAT")); }
};

void constant_block(BitWriter& w, uint16_t symbols, uint16_t char_symbol, uint16_t position_symbol = 0) {
  put_constant_block(w, symbols, char_symbol, position_symbol);
}

TEST_F(DecoderTest, BlockSizeZeroHolds65536Symbols) {
  BitWriter w;
  constant_block(w, 0, 'A');
  constant_block(w, 4464, 'B');
  std::vector<uint8_t> expect(65536, 'A');
  expect.insert(expect.end(), 4464, 'B');
  EXPECT_EQ(extract(1, w.finish(), static_cast<uint32_t>(expect.size()), expect), 0);
  EXPECT_EQ(output(), expect);
  EXPECT_EQ(g_crc_errors, 0);
  EXPECT_TRUE(file_exists(c("O/NEXT.DAT")));  // the next header is read where the stream ended
}

TEST_F(DecoderTest, MatchAcrossTheRingsEndRepeatsItsPattern) {
  BitWriter w;
  constant_block(w, 1, 'A');
  constant_block(w, 1, 'B');
  constant_block(w, 1, 'C');
  // 120 matches of 256 bytes at distance 3: the position symbol 2 carries one extra bit.
  constant_block(w, 120, 509, 2);
  for (int i = 0; i < 120; ++i) w.put(0, 1);
  std::vector<uint8_t> expect;
  for (int i = 0; i < 3 + 120 * 256; ++i) expect.push_back(static_cast<uint8_t>('A' + i % 3));
  EXPECT_EQ(extract(2, w.finish(), static_cast<uint32_t>(expect.size()), expect), 0);
  EXPECT_EQ(output(), expect);
  EXPECT_EQ(g_crc_errors, 0);
}

// A member whose code goes on past its packed bytes (here: an original size far
// above what they encode) is damaged data: decoding stops there, the message
// says so, and the partial file goes. The next member is not reached.
TEST_F(DecoderTest, AMemberThatRunsOnPastItsPackedBytesIsDamaged) {
  for (uint32_t original : {300u, 0x7FFFFFFFu}) {
    BitWriter w;
    constant_block(w, 100, 'Z');
    EXPECT_EQ(extract(3, w.finish(), original), -2) << original;
    EXPECT_NE(console_->output.find("Cannot read from file"), std::string::npos) << original;
    EXPECT_FALSE(file_exists(c("O/OUT.DAT"))) << original;
    EXPECT_FALSE(file_exists(c("O/NEXT.DAT"))) << original;
  }
}

TEST_F(DecoderTest, FinalMatchIsCutAtTheOriginalSize) {
  BitWriter w;
  constant_block(w, 1, 'Q');
  constant_block(w, 1, 509, 0);  // 256 more bytes, but only 10 are wanted
  std::vector<uint8_t> expect(10, 'Q');
  EXPECT_EQ(extract(1, w.finish(), 10, expect), 0);
  EXPECT_EQ(output(), expect);
}

TEST_F(DecoderTest, DamagedCodesGiveMessage101) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, int>> bits;
  } cases[] = {
      {"incomplete literal code", {{10, 16}, {0, 5}, {3, 5}, {1, 9}}},  // one length of 1
      {"code length above 16", {{10, 16}, {1, 5}, {7, 3}, {0x3FF, 10}, {0, 1}}},
      {"more lengths than symbols", {{10, 16}, {20, 5}}},
      {"only symbol out of range", {{10, 16}, {0, 5}, {0, 5}, {0, 9}, {511, 9}}},
      {"lengths all zero", {{10, 16}, {0, 5}, {0, 5}, {2, 9}}},  // code-length 0 for two symbols
      {"position beyond the ring", {{10, 16}, {0, 5}, {0, 5}, {0, 9}, {300, 9}, {0, 5}, {16, 5}, {0x7FFF, 15}}},
  };
  for (const auto& cs : cases) {
    BitWriter w;
    for (auto [value, n] : cs.bits) w.put(value, n);
    for (int i = 0; i < 8; ++i) w.put(0xFFFF, 16);
    EXPECT_EQ(extract(1, w.finish(), 1000), -2) << cs.what;
    EXPECT_NE(console_->output.find("Bad Huffman-Code"), std::string::npos) << cs.what;
    EXPECT_FALSE(file_exists(c("O/OUT.DAT"))) << cs.what;
  }
}

TEST_F(DecoderTest, RealCodesWithLongCodesUseTheTree) {
  // Lengths 1, 2, ..., 15, 15 for 16 literals: a complete code with codes longer
  // than the 12-bit table. Each literal i is then coded with its own code word.
  BitWriter w;
  w.put(16, 16);
  // Code-length code: symbols 0 to 2 unused, 3 to 18 (lengths 1 to 16) all of
  // length 4, a complete code in which symbol s is coded as s - 3 in 4 bits.
  w.put(19, 5);
  for (int i = 0; i < 3; ++i) w.put(0, 3);
  w.put(0, 2);  // zero run after index 3: none
  for (int i = 3; i < 19; ++i) w.put(4, 3);
  // Literal lengths: symbol i gets i + 1 for i < 15, symbol 15 gets 15. Code-length
  // symbol for length L is L + 2, coded in 4 bits as (symbol - 3).
  w.put(16, 9);
  for (int i = 0; i < 16; ++i) w.put(static_cast<uint32_t>((i < 15 ? i + 1 : 15) + 2 - 3), 4);
  // Position code: count 0, symbol 0.
  w.put(0, 5);
  w.put(0, 5);
  // Canonical codes: length 1 -> 0, length 2 -> 10, ..., length 15 -> 111111111111110 and 111111111111111.
  std::vector<uint8_t> expect;
  for (int sym = 0; sym < 16; ++sym) {
    int len = sym < 15 ? sym + 1 : 15;
    uint32_t code = sym < 15 ? ((1u << len) - 2) : ((1u << 15) - 1);
    w.put(code, len);
    expect.push_back(static_cast<uint8_t>(sym));
  }
  EXPECT_EQ(extract(1, w.finish(), 16, expect), 0);
  EXPECT_EQ(output(), expect);
  EXPECT_EQ(g_crc_errors, 0);
}

TEST_F(DecoderTest, Method4LiteralsAndTheLongestFarthestMatch) {
  BitWriter w;
  std::vector<uint8_t> expect;
  for (int i = 0; i < 15872; ++i) {  // 15872 literals: a 0 bit and 8 bits each
    uint8_t b = static_cast<uint8_t>(i * 7 + 3);
    w.put(0, 1);
    w.put(b, 8);
    expect.push_back(b);
  }
  // Length value 254 (seven 1 bits, then 127 in 7 bits) and position 15871 (four 1 bits, 8191 in 13 bits).
  w.put(0x7F, 7);
  w.put(127, 7);
  w.put(0xF, 4);
  w.put(8191, 13);
  for (int i = 0; i < 256; ++i) expect.push_back(expect[expect.size() - 15872]);
  // Then a match of length 3 at distance 1 across nothing special: 1 bit "1", 1 bit "0"... value 1 -> length 3.
  w.put(1, 1);
  w.put(0, 1);  // width 1
  w.put(0, 1);  // number 0: value 1
  w.put(0, 1);  // position: width 9
  w.put(0, 9);  // distance 1
  for (int i = 0; i < 3; ++i) expect.push_back(expect.back());
  EXPECT_EQ(extract(4, w.finish(), static_cast<uint32_t>(expect.size()), expect), 0);
  EXPECT_EQ(output(), expect);
  EXPECT_EQ(g_crc_errors, 0);
}

TEST_F(DecoderTest, Method4MatchAcrossTheRingsEnd) {
  BitWriter w;
  std::vector<uint8_t> expect = {'x', 'y'};
  for (uint8_t b : expect) {
    w.put(0, 1);
    w.put(b, 8);
  }
  for (int i = 0; i < 110; ++i) {  // length 256 at distance 2
    w.put(0x7F, 7);
    w.put(127, 7);
    w.put(0, 1);
    w.put(1, 9);
    for (int k = 0; k < 256; ++k) expect.push_back(expect[expect.size() - 2]);
  }
  EXPECT_EQ(extract(4, w.finish(), static_cast<uint32_t>(expect.size()), expect), 0);
  EXPECT_EQ(output(), expect);
}

TEST_F(DecoderTest, EmptyMembersWriteNothing) {
  for (uint8_t method : {1, 4}) {
    EXPECT_EQ(extract(method, {}, 0, {}), 0);
    EXPECT_TRUE(output().empty());
    EXPECT_EQ(g_crc_errors, 0);
  }
}

}  // namespace
}  // namespace kel
