// The bit reader and the ring buffer shared by both ARJ decoders. Bits are taken
// from each byte most significant bit first; past the member's compressed size
// the stream reads as zero bits and the input is not touched.
#pragma once

#include <cstdint>

namespace kel {

constexpr int kRingSize = 26624;

struct BitReader {
  uint16_t lookahead = 0;   // the next 16 bits of the stream, the next bit in bit 15
  uint8_t pending_byte = 0; // the byte fetched last
  int16_t pending_bits = 0; // low bits of pending_byte not yet in the look-ahead word
};
extern BitReader g_bits;
extern uint8_t g_ring[kRingSize];

// Puts one byte into the ring at r; a full ring is written out and r starts again.
void ring_put(int& r, uint8_t byte);
// Copies length bytes from ring position i to r, one at a time front to back (an
// overlapping source repeats), wrapping both and writing out a full ring.
void ring_copy(int& r, int i, int length);

// Puts n bytes that a member produced from its offset at on into the ring, where
// the byte-at-a-time decoder would have put them (each member starts at 0).
void ring_absorb(uint32_t at, const uint8_t* data, uint32_t n);

void start_bits();
void skip_bits(int n);
uint16_t take_bits(int n);

}  // namespace kel
