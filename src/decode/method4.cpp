#include "decode/method4.h"

namespace kel {
namespace {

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
};

// 0 for a literal, else the match length minus 2: 2^width - 1 plus a width-bit
// number, the width given by up to seven 1 bits (seven need no closing 0).
uint16_t decode_length(Method4Bits& b) {
  int width = 0, base = 0, step = 1;
  while (width < 7) {
    if (b.take_bit() == 0) break;
    base += step;
    step <<= 1;
    ++width;
  }
  return width != 0 ? static_cast<uint16_t>(base + b.take_number(width)) : 0;
}

// The match distance minus one: widths 9 to 13, so at most 15871.
uint16_t decode_position(Method4Bits& b) {
  int width = 9, base = 0, step = 512;
  while (width < 13) {
    if (b.take_bit() == 0) break;
    base += step;
    step <<= 1;
    ++width;
  }
  return static_cast<uint16_t>(base + b.take_number(width));
}

}  // namespace

void decode_method4(ClearStream& s, int32_t original_size) {
  Method4Bits b{s};
  int32_t done = 0;
  while (done < original_size) {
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
    ring_copy(s, i, length);
  }
}

}  // namespace kel
