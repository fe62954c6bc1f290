/*
 * Bit input and ring output for a byte-at-a-time decoder, kept in globals. start_bits resets
 * g_bits and fills the 16-bit look-ahead word. take_bits reads the word's top bits, and skip_bits
 * refills the word from pending_byte, fetching member bytes as they run out. Decoded bytes go into
 * g_ring, and each full ring goes to write_output.
 */
#include "decode/bit_reader.h"

#include <cstring>

#include "archive/headers.h"
#include "archive/input.h"
#include "archive/output.h"
#include "console/messages.h"

namespace kel {

BitReader g_bits;
uint8_t g_ring[kRingSize];

namespace {

uint8_t fetch_byte() {
  if (g_member.compressed_left == 0) return 0;
  --g_member.compressed_left;
  if (ensure_input(1) < 0) fatal_message(103);
  return take_input_byte();
}

}  // namespace

void ring_absorb(uint32_t at, const uint8_t* data, uint32_t n) {
  if (n > static_cast<uint32_t>(kRingSize)) {
    // Only the last kRingSize bytes can survive in the ring, so the earlier ones are skipped.
    data += n - kRingSize;
    at += n - kRingSize;
    n = kRingSize;
  }
  uint32_t r = at % kRingSize;
  uint32_t first = n < kRingSize - r ? n : kRingSize - r;
  std::memcpy(g_ring + r, data, first);
  std::memcpy(g_ring, data + first, n - first);
}

void skip_bits(int n) {
  // A shift of 16 empties the look-ahead. From a fresh state, skip_bits(16) fetches bytes A and B
  // and leaves the word A B with no bits pending.
  g_bits.lookahead = static_cast<uint16_t>(n >= 16 ? 0 : g_bits.lookahead << n);
  while (n > g_bits.pending_bits) {
    n -= g_bits.pending_bits;
    g_bits.lookahead |= static_cast<uint16_t>(g_bits.pending_byte << n);
    g_bits.pending_byte = fetch_byte();
    g_bits.pending_bits = 8;
  }
  g_bits.pending_bits = static_cast<int16_t>(g_bits.pending_bits - n);
  g_bits.lookahead |= static_cast<uint16_t>(g_bits.pending_byte >> g_bits.pending_bits);
}

uint16_t take_bits(int n) {
  uint16_t value = n == 0 ? 0 : static_cast<uint16_t>(g_bits.lookahead >> (16 - n));
  skip_bits(n);
  return value;
}

void ring_put(int& r, uint8_t byte) {
  g_ring[r] = byte;
  if (++r == kRingSize) {
    r = 0;
    write_output(g_ring, kRingSize);
  }
}

void ring_copy(int& r, int i, int length) {
  while (--length >= 0) {
    ring_put(r, g_ring[i]);
    if (++i == kRingSize) i = 0;
  }
}

void start_bits() {
  g_bits = BitReader{};
  skip_bits(16);
}

}  // namespace kel
