// The clear decoders on hand-made bit streams in byte buffers, with no archive:
// output, the failure each damaged stream gives (the same as the fast decoders'),
// where the input stands afterwards, and what leaves the ring.
#include "decode/clear_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "arj_builder.h"
#include "decode/fast_decoder.h"
#include "fuzz/byte_buffers.h"

namespace kel {
namespace {

struct Decoded {
  std::vector<uint8_t> output;
  DecodeError error = DecodeError::none;
  uint32_t packed_left = 0;
  size_t position = 0;  // where the source stands after the member
};

constexpr uint32_t kAllBytes = ~0u;

// Decodes bytes as one member of packed_size bytes with views of view bytes, the
// history in ring (a fresh one when null).
Decoded clear(uint16_t method, const std::vector<uint8_t>& bytes, uint32_t original, uint32_t packed_size = kAllBytes,
          uint32_t view = 4096, uint8_t* ring = nullptr) {
  static ClearDecoder decoder;
  std::vector<uint8_t> fresh(kRingSize, 0);
  BufferSource source(bytes, view);
  VectorSink sink;
  if (packed_size == kAllBytes) packed_size = static_cast<uint32_t>(bytes.size());
  ClearResult r = decoder.decode(method, source, packed_size, static_cast<int32_t>(original), sink,
                                 ring != nullptr ? ring : fresh.data());
  return {sink.bytes, r.error, r.packed_left, source.position()};
}

DecodeError fast_error(uint16_t method, const std::vector<uint8_t>& bytes, uint32_t original, uint32_t packed_size) {
  static FastDecoder decoder;
  std::vector<uint8_t> ring(kRingSize, 0);
  BufferSource source(bytes);
  VectorSink sink;
  try {
    decoder.decode(method, source, packed_size, static_cast<int32_t>(original), sink, ring.data());
  } catch (const DecodeFailure& failure) {
    return failure.error;
  }
  return DecodeError::none;
}

std::vector<uint8_t> repeat(const std::string& pattern, size_t n) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(pattern[i % pattern.size()]));
  return out;
}

// Method 4: a literal is a 0 bit and 8 bits.
void put_literal4(BitWriter& w, uint8_t b) {
  w.put(0, 1);
  w.put(b, 8);
}

struct Good {
  const char* what;
  uint16_t method;
  std::vector<uint8_t> stream;
  std::vector<uint8_t> expect;
  bool reads_past_its_end = false;  // the zero bits past the member are part of it
};

std::vector<Good> good_streams() {
  std::vector<Good> out;
  {
    BitWriter w;
    put_constant_block(w, 0, 'A');
    put_constant_block(w, 4464, 'B');
    std::vector<uint8_t> expect(65536, 'A');
    expect.insert(expect.end(), 4464, 'B');
    out.push_back({"a block size of 0 holds 65536 symbols", 1, w.finish(), expect});
  }
  {
    BitWriter w;
    put_constant_block(w, 1, 'A');
    put_constant_block(w, 1, 'B');
    put_constant_block(w, 1, 'C');
    put_constant_block(w, 120, 509, 2);  // matches of 256 at distance 3: symbol 2 carries one bit
    for (int i = 0; i < 120; ++i) w.put(0, 1);
    out.push_back({"matches across the ring's end repeat their pattern", 2, w.finish(), repeat("ABC", 3 + 120 * 256)});
  }
  {
    // The member's last bits: its 16-bit look-ahead reaches past its bytes.
    BitWriter w;
    put_constant_block(w, 100, 'Z');
    out.push_back({"the look-ahead reaches past the member's end", 3, w.finish(), std::vector<uint8_t>(100, 'Z'),
                   true});
  }
  {
    BitWriter w;
    put_constant_block(w, 1, 'Q');
    put_constant_block(w, 1, 509, 0);  // 256 more bytes, but only 10 are wanted
    out.push_back({"the last match is cut at the original size", 1, w.finish(), std::vector<uint8_t>(10, 'Q')});
  }
  {
    // Lengths 1, 2, ..., 15, 15 for 16 literals: codes longer than the 12-bit table
    // hang in the tree. The code-length code gives symbols 3 to 18 four bits each.
    BitWriter w;
    w.put(16, 16);
    w.put(19, 5);
    for (int i = 0; i < 3; ++i) w.put(0, 3);
    w.put(0, 2);
    for (int i = 3; i < 19; ++i) w.put(4, 3);
    w.put(16, 9);
    for (int i = 0; i < 16; ++i) w.put(static_cast<uint32_t>((i < 15 ? i + 1 : 15) + 2 - 3), 4);
    w.put(0, 5);
    w.put(0, 5);
    std::vector<uint8_t> expect;
    for (int sym = 0; sym < 16; ++sym) {
      int len = sym < 15 ? sym + 1 : 15;
      w.put(sym < 15 ? (1u << len) - 2 : (1u << 15) - 1, len);
      expect.push_back(static_cast<uint8_t>(sym));
    }
    out.push_back({"codes longer than the table", 1, w.finish(), expect});
  }
  {
    BitWriter w;
    std::vector<uint8_t> expect;
    for (int i = 0; i < 15872; ++i) {
      expect.push_back(static_cast<uint8_t>(i * 7 + 3));
      put_literal4(w, expect.back());
    }
    // Length value 254 (seven 1 bits, 127 in 7 bits), position 15871 (four 1 bits, 8191 in 13 bits).
    w.put(0x7F, 7);
    w.put(127, 7);
    w.put(0xF, 4);
    w.put(8191, 13);
    for (int i = 0; i < 256; ++i) expect.push_back(expect[expect.size() - 15872]);
    out.push_back({"method 4: the longest match from the farthest position", 4, w.finish(), expect});
  }
  {
    BitWriter w;
    put_literal4(w, 'x');
    put_literal4(w, 'y');
    for (int i = 0; i < 110; ++i) {  // length 256 at distance 2
      w.put(0x7F, 7);
      w.put(127, 7);
      w.put(0, 1);
      w.put(1, 9);
    }
    out.push_back({"method 4: matches across the ring's end", 4, w.finish(), repeat("xy", 2 + 110 * 256)});
  }
  out.push_back({"an empty member of method 1", 1, {}, {}});
  out.push_back({"an empty member of method 4", 4, {}, {}});
  return out;
}

TEST(ClearDecoder, GoodStreamsGiveTheirBytesWhateverTheSourcesViews) {
  for (const Good& g : good_streams()) {
    // Packed bytes the decoder does not need end the member (so it stops inside
    // it), then two bytes of the next header, which are never taken.
    std::vector<uint8_t> bytes = g.stream;
    if (!g.reads_past_its_end) bytes.insert(bytes.end(), 8, 0xA5);
    auto packed = static_cast<uint32_t>(bytes.size());
    bytes.insert(bytes.end(), {0x60, 0xEA});
    Decoded whole = clear(g.method, bytes, static_cast<uint32_t>(g.expect.size()), packed);
    EXPECT_EQ(whole.error, DecodeError::none) << g.what;
    EXPECT_EQ(whole.output, g.expect) << g.what;
    EXPECT_EQ(whole.position + whole.packed_left, packed) << g.what;
    for (uint32_t view : {1u, 5u}) {
      // Views end anywhere; the bytes handed out and not taken go back.
      Decoded r = clear(g.method, bytes, static_cast<uint32_t>(g.expect.size()), packed, view);
      EXPECT_EQ(r.output, g.expect) << g.what << ", views of " << view;
      EXPECT_EQ(r.position, whole.position) << g.what << ", views of " << view;
      EXPECT_EQ(r.packed_left, whole.packed_left) << g.what << ", views of " << view;
    }
  }
}

TEST(ClearDecoder, DamagedStreamsFailAsTheFastDecodersDo) {
  using Bits = std::vector<std::pair<uint32_t, int>>;
  struct Case {
    const char* what;
    uint16_t method;
    Bits bits;
    DecodeError error;
    uint32_t packed_size = 0;  // larger than the bits: the archive ends inside the member
  } cases[] = {
      {"incomplete literal code", 1, {{10, 16}, {0, 5}, {3, 5}, {1, 9}}, DecodeError::bad_code},
      {"over-full code-length code", 1, {{10, 16}, {3, 5}, {1, 3}, {1, 3}, {1, 3}, {0, 2}}, DecodeError::bad_code},
      {"code length above 16", 1, {{10, 16}, {1, 5}, {7, 3}, {0x3FF, 10}, {0, 1}}, DecodeError::bad_code},
      {"more code lengths than symbols", 1, {{10, 16}, {20, 5}}, DecodeError::bad_code},
      {"only code-length symbol out of range", 1, {{10, 16}, {0, 5}, {19, 5}}, DecodeError::bad_code},
      {"only literal symbol out of range", 1, {{10, 16}, {0, 5}, {0, 5}, {0, 9}, {511, 9}}, DecodeError::bad_code},
      {"more literal lengths than symbols", 1, {{10, 16}, {0, 5}, {0, 5}, {511, 9}}, DecodeError::bad_code},
      {"literal lengths all zero", 1, {{10, 16}, {0, 5}, {0, 5}, {2, 9}}, DecodeError::bad_code},
      // Code-length code: symbol 0 coded 0, 1 coded 10, 2 coded 11; symbol 2 then a
      // run of 20 + 511 zero lengths, past the 510 symbols.
      {"zero run past the last symbol",
       1,
       {{10, 16}, {3, 5}, {1, 3}, {2, 3}, {2, 3}, {0, 2}, {510, 9}, {3, 2}, {511, 9}},
       DecodeError::bad_code},
      {"more position lengths than symbols", 1, {{10, 16}, {0, 5}, {0, 5}, {0, 9}, {'A', 9}, {18, 5}},
       DecodeError::bad_code},
      {"only position symbol out of range", 1, {{10, 16}, {0, 5}, {0, 5}, {0, 9}, {'A', 9}, {0, 5}, {17, 5}},
       DecodeError::bad_code},
      {"position beyond the ring",
       1,
       {{10, 16}, {0, 5}, {0, 5}, {0, 9}, {300, 9}, {0, 5}, {16, 5}, {0x7FFF, 15}},
       DecodeError::bad_code},
      {"archive ends inside a block header", 1, {{10, 16}, {0, 5}}, DecodeError::truncated, 100},
      {"archive ends inside method 4 literals", 4, {{0, 1}, {'a', 8}, {0, 1}}, DecodeError::truncated, 100},
  };
  for (const Case& c : cases) {
    BitWriter w;
    for (auto [value, n] : c.bits) w.put(value, n);
    // Enough 1 bits behind for any code to be read whole (the member's own bytes).
    if (c.packed_size == 0)
      for (int i = 0; i < 8; ++i) w.put(0xFFFF, 16);
    std::vector<uint8_t> bytes = w.finish();
    uint32_t packed = c.packed_size != 0 ? c.packed_size : static_cast<uint32_t>(bytes.size());
    Decoded r = clear(c.method, bytes, 1000, packed);
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_TRUE(r.output.empty()) << c.what << ": a failed member lets out no partial ring";
    EXPECT_EQ(fast_error(c.method, bytes, 1000, packed), c.error) << c.what;
  }
}

// Past the member's packed bytes the stream reads as zero bits only as far as
// the look-ahead reaches: a member that wants more (an original size above what
// its bytes encode) is damaged, and no more output comes of it than a ring's.
TEST(ClearDecoder, AMemberThatRunsOnPastItsPackedBytesFails) {
  struct Case {
    const char* what;
    uint16_t method;
    uint32_t original;
  } cases[] = {{"method 1, a few bytes more", 1, 101}, {"method 1, a bomb", 1, 0x7FFFFFFF},
               {"method 4, a few bytes more", 4, 10}, {"method 4, a bomb", 4, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    BitWriter w;
    if (c.method == 4) {
      for (int i = 0; i < 3; ++i) put_literal4(w, 'q');
    } else {
      put_constant_block(w, 100, 'Z');
    }
    std::vector<uint8_t> bytes = w.finish();
    Decoded r = clear(c.method, bytes, c.original, static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(r.error, DecodeError::overrun) << c.what;
    EXPECT_TRUE(r.output.empty()) << c.what;
    EXPECT_EQ(fast_error(c.method, bytes, c.original, static_cast<uint32_t>(bytes.size())), DecodeError::overrun)
        << c.what;
  }
}

TEST(ClearDecoder, AFailureLetsOutOnlyTheRingsFilledBeforeIt) {
  BitWriter w;
  put_constant_block(w, kRingSize + 100, 'L');
  put_constant_block(w, 1, 509, 16);  // position symbol 16: 2^15 and more, beyond the ring
  w.put(0, 15);
  Decoded r = clear(1, w.finish(), 40000);
  EXPECT_EQ(r.error, DecodeError::bad_code);
  EXPECT_EQ(r.output, std::vector<uint8_t>(kRingSize, 'L'));
}

TEST(ClearDecoder, AMemberCopiesFromTheHistoryThePreviousOneLeftInTheRing) {
  std::vector<uint8_t> ring(kRingSize, 0);
  BitWriter first;
  std::vector<uint8_t> first_bytes;
  for (int i = 0; i < kRingSize; ++i) {
    first_bytes.push_back(static_cast<uint8_t>(i % 251));
    put_literal4(first, first_bytes.back());
  }
  Decoded one = clear(4, first.finish(), kRingSize, kAllBytes, 4096, ring.data());
  ASSERT_EQ(one.output, first_bytes);
  // The next member starts at ring position 0: a match of 3 at distance 1 copies
  // the previous member's last byte.
  BitWriter second;
  second.put(0b100, 3);      // length value 1: a match of 3
  second.put(0, 1);          // position width 9
  second.put(0, 9);          // distance 1
  Decoded two = clear(4, second.finish(), 3, kAllBytes, 4096, ring.data());
  EXPECT_EQ(two.error, DecodeError::none);
  EXPECT_EQ(two.output, std::vector<uint8_t>(3, first_bytes.back()));
}

}  // namespace
}  // namespace kel
