// The stream under the clear decoders: bits in, most significant bit of each byte
// first, and the ring out. Past the member's packed size the stream reads as zero
// bits and the source is not touched; a member whose bits run on beyond the few
// that its look-ahead may fetch fails as overrun. The first failure sticks: later reads give
// zero bits, and nothing more leaves the ring, so a decoder's loop may stop at
// its next check with the same output as if it had stopped at once.
#pragma once

#include <cstdint>

#include "decode/decoder_io.h"

namespace kel {

constexpr int kRingSize = 26624;

struct ClearStream {
  // Input: the view the source handed out last, and what is left of the member.
  ByteSource* source = nullptr;
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
  uint32_t left = 0;         // packed bytes of the member not yet taken into the bits
  uint32_t beyond = 0;       // zero bytes fetched past the member's packed bytes
  // Bits.
  uint16_t lookahead = 0;    // the next 16 bits of the stream, the next bit in bit 15
  uint8_t pending_byte = 0;  // the byte fetched last
  int16_t pending_bits = 0;  // low bits of pending_byte not yet in the look-ahead word
  // Output: the ring (the history of earlier members too) and where it goes.
  RingByte* ring = nullptr;
  int position = 0;          // next ring position to write
  OutputSink* sink = nullptr;
  DecodeError error = DecodeError::none;
};

// Starts a member of packed_size bytes: the look-ahead word is filled, and the
// member's output starts at ring position 0.
void stream_begin(ClearStream& s, ByteSource& source, uint32_t packed_size, RingByte* ring, OutputSink& sink);
// Ends a member: without a failure the ring's rest goes out. The source is left
// behind the bytes taken; returns how many packed bytes were not taken.
uint32_t stream_end(ClearStream& s);

void skip_bits(ClearStream& s, int n);
uint16_t take_bits(ClearStream& s, int n);
inline void fail(ClearStream& s, DecodeError error) {
  if (s.error == DecodeError::none) s.error = error;
}
inline bool failed(const ClearStream& s) { return s.error != DecodeError::none; }

// Puts one byte into the ring; a full ring goes out and the position starts again.
void ring_put(ClearStream& s, uint8_t byte);
// Copies length bytes from ring position i on, one at a time front to back (an
// overlapping source repeats), wrapping both and sending out a full ring.
void ring_copy(ClearStream& s, int i, int length);

// Puts n bytes that a member produced from its offset at on into the ring, where
// the byte-at-a-time decoder would have put them (each member starts at 0).
void ring_absorb(RingByte* ring, uint32_t at, const uint8_t* data, uint32_t n);

}  // namespace kel
