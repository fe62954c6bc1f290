#include "decode/method4.h"

#include "archive/output.h"
#include "decode/bit_reader.h"

namespace kel {
namespace {

struct Method4State {
  uint16_t bit_word = 0;   // up to 16 of the next bits, the next in bit 15
  int16_t bit_count = 0;   // valid bits in bit_word
};
Method4State g_m4;

void refill() {
  g_m4.bit_word = static_cast<uint16_t>(g_m4.bit_word | (g_bits.lookahead >> g_m4.bit_count));
  skip_bits(16 - g_m4.bit_count);
  g_m4.bit_count = 16;
}

int take_bit() {
  if (g_m4.bit_count <= 0) refill();
  int bit = g_m4.bit_word >> 15;
  g_m4.bit_word = static_cast<uint16_t>(g_m4.bit_word << 1);
  --g_m4.bit_count;
  return bit;
}

uint16_t take_number(int n) {
  if (n == 0) return 0;
  if (g_m4.bit_count < n) refill();
  uint16_t value = static_cast<uint16_t>(g_m4.bit_word >> (16 - n));
  g_m4.bit_word = static_cast<uint16_t>(g_m4.bit_word << n);
  g_m4.bit_count = static_cast<int16_t>(g_m4.bit_count - n);
  return value;
}

// 0 for a literal, else the match length minus 2: 2^width - 1 plus a width-bit
// number, the width given by up to seven 1 bits (seven need no closing 0).
uint16_t decode_length() {
  int width = 0, base = 0, step = 1;
  while (width < 7) {
    if (take_bit() == 0) break;
    base += step;
    step <<= 1;
    ++width;
  }
  return width != 0 ? static_cast<uint16_t>(base + take_number(width)) : 0;
}

// The match distance minus one: widths 9 to 13, so at most 15871.
uint16_t decode_position() {
  int width = 9, base = 0, step = 512;
  while (width < 13) {
    if (take_bit() == 0) break;
    base += step;
    step <<= 1;
    ++width;
  }
  return static_cast<uint16_t>(base + take_number(width));
}

}  // namespace

void decode_method4(int32_t original_size) {
  start_bits();
  g_m4 = Method4State{};
  int32_t done = 0;
  int r = 0;
  while (done < original_size) {
    uint16_t c = decode_length();
    if (c == 0) {
      ring_put(r, static_cast<uint8_t>(take_number(8)));
      ++done;
      continue;
    }
    int length = c + 2;
    int i = r - decode_position() - 1;
    if (i < 0) i += kRingSize;
    // The output never grows past the member's original size.
    if (length > original_size - done) length = original_size - done;
    done += length;
    ring_copy(r, i, length);
  }
  if (r != 0) write_output(g_ring, static_cast<uint16_t>(r));
}

}  // namespace kel
