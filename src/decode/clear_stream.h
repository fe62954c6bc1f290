// The stream under the clear decoders: bits in, most significant bit of each byte
// first, and the ring out. Past the member's packed size the stream reads as zero
// bits and the source is not touched; a member whose bits run on beyond the few
// that its look-ahead may fetch fails as overrun. The first failure sticks: later reads give
// zero bits, and nothing more leaves the ring, so a decoder's loop may stop at
// its next check with the same output as if it had stopped at once.
//
// The stream holds exactly the bits a reader of a 16-bit look-ahead word and one
// pending byte holds: a byte is fetched when fewer than 16 bits are left, so the
// bytes taken from the source, where a truncated archive fails, and where the
// input stands after the member follow from the bits consumed alone.
#pragma once

#include <cstdint>

#include "decode/decoder_io.h"

namespace kel {

constexpr int kRingSize = 26624;

struct ClearStream {
  // Input: the view the source handed out last, and what is left of the member.
  ByteSource* source = nullptr;
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;       // where reads of the view stop (at next once failed)
  const uint8_t* view_end = nullptr;  // the view's end
  uint32_t left = 0;         // packed bytes of the member the source has not handed out
  uint32_t beyond = 0;       // zero bytes fetched past the member's packed bytes
  // Bits: the next bits of the stream from bit 31 down, count of them valid (16
  // to 23 between reads: the look-ahead word and the rest of the byte fetched last).
  uint32_t bits = 0;
  int count = 0;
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

inline void fail(ClearStream& s, DecodeError error) {
  if (s.error == DecodeError::none) s.error = error;
  s.end = s.next;  // later reads give zero bits
}
inline bool failed(const ClearStream& s) { return s.error != DecodeError::none; }

// The next byte once the view is used up, the member has ended or the stream
// has failed (zero then).
uint8_t fetch_byte_slow(ClearStream& s);

// The next 16 bits of the stream, the next bit in bit 15.
inline uint16_t lookahead(const ClearStream& s) { return static_cast<uint16_t>(s.bits >> 16); }

// n from 0 to 16.
void skip_bits(ClearStream& s, int n);

inline uint16_t take_bits(ClearStream& s, int n) {
  uint16_t value = static_cast<uint16_t>(lookahead(s) >> (16 - n));
  skip_bits(s, n);
  return value;
}

// The stream's input in locals, for a decoder's inner loop: taken from the stream
// and put back before anything else reads it.
struct StreamRegisters {
  uint32_t bits;
  int count;
  const uint8_t* next;
  const uint8_t* end;

  explicit StreamRegisters(const ClearStream& s) : bits(s.bits), count(s.count), next(s.next), end(s.end) {}
  void put_back(ClearStream& s) const {
    s.bits = bits;
    s.count = count;
    s.next = next;
  }
  // As skip_bits; false when the stream has failed (the bits are then undefined).
  inline bool skip(ClearStream& s, int n) {
    bits <<= n;
    count -= n;
    while (count < 16) {
      if (next == end) {
        if (!fetch_slow(s)) return false;
      } else {
        bits |= static_cast<uint32_t>(*next++) << (24 - count);
        count += 8;
      }
    }
    return true;
  }
  // One byte from a new view or past the member's end: false when the stream
  // has failed.
  bool fetch_slow(ClearStream& s);
};

// Sends the whole ring out (it is full) and starts it again.
void ring_wrap(ClearStream& s);

// Puts one byte into the ring; a full ring goes out and the position starts again.
inline void ring_put(ClearStream& s, uint8_t byte) {
  s.ring[s.position] = byte;
  if (++s.position == kRingSize) ring_wrap(s);
}

// Copies length bytes from ring position i on, one at a time front to back (an
// overlapping source repeats), wrapping both and sending out a full ring.
void ring_copy(ClearStream& s, int i, int length);

// Puts n bytes that a member produced from its offset at on into the ring, where
// the byte-at-a-time decoder would have put them (each member starts at 0).
void ring_absorb(RingByte* ring, uint32_t at, const uint8_t* data, uint32_t n);

}  // namespace kel
