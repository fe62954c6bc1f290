#include "decode/method4.h"

#include "decode/ring_moves.h"

namespace kel {
namespace {

constexpr int kMatchWithoutWrap = kRingSize - 256 - 1;  // no match from here on wraps or fills the ring

// Method 4 takes its bits through a word of its own, topped up to 16 bits from
// the stream whenever a take needs more than it holds.
struct Method4Bits {
  ClearStream& s;
  uint16_t bit_word = 0;   // up to 16 of the next bits, the next in bit 15
  int16_t bit_count = 0;   // valid bits in bit_word

  void refill() {
    bit_word = static_cast<uint16_t>(bit_word | (lookahead(s) >> bit_count));
    skip_bits(s, 16 - bit_count);
    bit_count = 16;
  }

  int take_bit() {
    if (bit_count <= 0) refill();
    int bit = bit_word >> 15;
    bit_word = static_cast<uint16_t>(bit_word << 1);
    --bit_count;
    return bit;
  }

  uint16_t take_number(int n) {
    if (n == 0) return 0;
    if (bit_count < n) refill();
    uint16_t value = static_cast<uint16_t>(bit_word >> (16 - n));
    bit_word = static_cast<uint16_t>(bit_word << n);
    bit_count = static_cast<int16_t>(bit_count - n);
    return value;
  }

  // A unary prefix of at most limit 1 bits, closed by a 0 unless it has limit of
  // them: the number of 1 bits. Taken in one step when the word holds the longest
  // prefix (the bit-by-bit takes would not top it up either).
  int take_ones(int limit) {
    if (bit_count >= limit) {
      int ones = __builtin_clz(~(static_cast<uint32_t>(bit_word) << 16));
      if (ones > limit) ones = limit;
      int taken = ones < limit ? ones + 1 : ones;
      bit_word = static_cast<uint16_t>(bit_word << taken);
      bit_count = static_cast<int16_t>(bit_count - taken);
      return ones;
    }
    int ones = 0;
    while (ones < limit && take_bit() != 0) ++ones;
    return ones;
  }
};

// 0 for a literal, else the match length minus 2: 2^width - 1 plus a width-bit
// number, the width given by up to seven 1 bits (seven need no closing 0).
inline uint16_t decode_length(Method4Bits& b) {
  int width = b.take_ones(7);
  return width != 0 ? static_cast<uint16_t>((1 << width) - 1 + b.take_number(width)) : 0;
}

// The match distance minus one: widths 9 to 13, so at most 15871.
inline uint16_t decode_position(Method4Bits& b) {
  int width = 9 + b.take_ones(4);
  return static_cast<uint16_t>((1 << width) - 512 + b.take_number(width));
}

// Symbols with every read in locals: literals for at most run bytes (run leaves
// the ring room and stays within the member), matches while neither the ring's
// end nor the member's size is near (before stop), the word topped up as the
// bit-by-bit takes top it up. Returns the bytes put into the ring; run counts
// down by them. Leaves the symbol it stops at to the careful step; none more
// once the stream has failed.
int symbol_run(Method4Bits& b, int& run, int stop) {
  ClearStream& s = b.s;
  StreamRegisters in(s);
  uint32_t word = b.bit_word;  // in bits 15 to 0
  int count = b.bit_count;
  RingByte* const ring = s.ring;
  RingByte* at = ring + s.position;
  RingByte* const first = at;
  RingByte* const end = ring + stop;
  bool ok = true;
  // The next n bits as take_number takes them: the word topped up first when
  // it holds fewer.
  auto number = [&](int n) -> uint32_t {
    if (count < n) {
      word |= (in.bits >> 16) >> count;
      ok = in.skip(s, 16 - count);
      count = 16;
    }
    uint32_t value = word >> (16 - n);
    word = (word << n) & 0xFFFF;
    count -= n;
    return value;
  };
  do {
    if (count == 0) {
      word = in.bits >> 16;
      ok = in.skip(s, 16);
      count = 16;
      if (!ok) break;
    }
    if ((word & 0x8000) == 0) {
      // A literal: the 0 bit and eight bits.
      word = (word << 1) & 0xFFFF;
      --count;
      uint32_t literal = number(8);
      if (!ok) break;
      *at++ = static_cast<uint8_t>(literal);
      --run;
      continue;
    }
    if (at >= end || count < 7) break;
    // The length's prefix of up to seven 1 bits (the word holds them all), its
    // number, then the position's prefix and number.
    int width = __builtin_clz(~(word << 16));
    if (width > 7) width = 7;
    int taken = width < 7 ? width + 1 : 7;
    word = (word << taken) & 0xFFFF;
    count -= taken;
    int length = static_cast<int>((1u << width) - 1 + number(width)) + 2;
    int ones = 0;
    while (ones < 4) {
      if (count == 0) {
        word = in.bits >> 16;
        ok = in.skip(s, 16);
        count = 16;
      }
      uint32_t bit = word >> 15;
      word = (word << 1) & 0xFFFF;
      --count;
      if (bit == 0) break;
      ++ones;
    }
    int position_width = 9 + ones;
    uint32_t position = (1u << position_width) - 512 + number(position_width);
    if (!ok) break;
    int to = static_cast<int>(at - ring);
    int from = to - static_cast<int>(position) - 1;
    if (from >= 0) {
      ring_forward(ring, to, from, length);
    } else {
      // The source wraps: byte by byte (the destination neither wraps nor fills).
      from += kRingSize;
      for (int k = 0; k < length; ++k) {
        at[k] = ring[from];
        if (++from == kRingSize) from = 0;
      }
    }
    at += length;
    run -= length;
  } while (run > 0);
  if (ok) in.put_back(s);
  b.bit_word = static_cast<uint16_t>(word);
  b.bit_count = static_cast<int16_t>(count);
  int n = static_cast<int>(at - first);
  s.position += n;
  return n;
}

}  // namespace

void decode_method4(ClearStream& s, int32_t original_size) {
  Method4Bits b{s};
  int32_t done = 0;
  while (done < original_size) {
    int run = kRingSize - s.position;
    if (run > original_size - done) run = original_size - done;
    int32_t room = original_size - done - 256;  // no match is cut short before this
    int stop = kMatchWithoutWrap;               // no match wraps or fills the ring before this
    if (room < stop - s.position) stop = room < 0 ? 0 : s.position + room;
    done += symbol_run(b, run, stop);
    if (failed(s)) return;
    if (s.position == kRingSize) ring_wrap(s);
    if (run == 0) continue;
    // Near an end: one symbol with every check.
    uint16_t c = decode_length(b);
    if (c == 0) {
      uint8_t literal = static_cast<uint8_t>(b.take_number(8));
      if (failed(s)) return;
      ring_put(s, literal);
      ++done;
      continue;
    }
    int length = c + 2;
    int i = s.position - decode_position(b) - 1;
    if (failed(s)) return;
    if (i < 0) i += kRingSize;
    // The output never grows past the member's original size.
    if (length > original_size - done) length = original_size - done;
    done += length;
    int r = s.position;
    if (r > i && r < kMatchWithoutWrap) {
      // Neither end wraps and the ring cannot fill: a block copy.
      ring_forward(s.ring, r, i, length);
      s.position = r + length;
    } else {
      ring_copy(s, i, length);
    }
  }
}

}  // namespace kel
