#include "decode/clear_stream.h"

#include <cstring>

namespace kel {
namespace {

uint8_t fetch_byte(ClearStream& s) {
  if (failed(s)) return 0;
  if (s.left == 0) {
    // Past the member: the look-ahead may fetch a couple of bytes that no symbol
    // uses; a member that needs more is damaged, and decoding stops here.
    if (++s.beyond > kReadAheadBytes) fail(s, DecodeError::overrun);
    return 0;
  }
  if (s.next == s.end && !s.source->next(s.next, s.end, s.left)) {
    s.next = s.end = nullptr;
    fail(s, DecodeError::truncated);
    return 0;
  }
  --s.left;
  return *s.next++;
}

}  // namespace

void stream_begin(ClearStream& s, ByteSource& source, uint32_t packed_size, RingByte* ring, OutputSink& sink) {
  s = ClearStream{};
  s.source = &source;
  s.left = packed_size;
  s.ring = ring;
  s.sink = &sink;
  skip_bits(s, 16);
}

// Sends the first n bytes of the ring to the sink.
static void ring_out(ClearStream& s, int n) {
#if KEL_HOST_DOS
  // The sink takes bytes of the data segment: the ring goes out through a small
  // buffer there.
  uint8_t piece[512];
  for (int at = 0; at < n; at += static_cast<int>(sizeof piece)) {
    int count = n - at < static_cast<int>(sizeof piece) ? n - at : static_cast<int>(sizeof piece);
    for (int i = 0; i < count; ++i) piece[i] = s.ring[at + i];
    s.sink->take(piece, static_cast<uint32_t>(count));
  }
#else
  s.sink->take(s.ring, static_cast<uint32_t>(n));
#endif
}

uint32_t stream_end(ClearStream& s) {
  if (!failed(s) && s.position != 0) ring_out(s, s.position);
  // Bytes handed out but not taken go back, so the input stands where a reader
  // of one byte at a time would have left it.
  if (s.next != s.end) s.source->move(-static_cast<int32_t>(s.end - s.next));
  s.next = s.end = nullptr;
  return s.left;
}

void skip_bits(ClearStream& s, int n) {
  s.lookahead = static_cast<uint16_t>(n >= 16 ? 0 : s.lookahead << n);
  while (n > s.pending_bits) {
    n -= s.pending_bits;
    s.lookahead |= static_cast<uint16_t>(s.pending_byte << n);
    s.pending_byte = fetch_byte(s);
    s.pending_bits = 8;
  }
  s.pending_bits = static_cast<int16_t>(s.pending_bits - n);
  s.lookahead |= static_cast<uint16_t>(s.pending_byte >> s.pending_bits);
}

uint16_t take_bits(ClearStream& s, int n) {
  uint16_t value = n == 0 ? 0 : static_cast<uint16_t>(s.lookahead >> (16 - n));
  skip_bits(s, n);
  return value;
}

void ring_put(ClearStream& s, uint8_t byte) {
  s.ring[s.position] = byte;
  if (++s.position == kRingSize) {
    s.position = 0;
    if (!failed(s)) ring_out(s, kRingSize);
  }
}

void ring_copy(ClearStream& s, int i, int length) {
  while (--length >= 0) {
    ring_put(s, s.ring[i]);
    if (++i == kRingSize) i = 0;
  }
}

void ring_absorb(RingByte* ring, uint32_t at, const uint8_t* data, uint32_t n) {
  if (n > static_cast<uint32_t>(kRingSize)) {
    data += n - kRingSize;
    at += n - kRingSize;
    n = kRingSize;
  }
  uint32_t r = at % kRingSize;
  uint32_t first = n < kRingSize - r ? n : kRingSize - r;
#if KEL_HOST_DOS
  for (uint32_t i = 0; i < first; ++i) ring[r + i] = data[i];
  for (uint32_t i = first; i < n; ++i) ring[i - first] = data[i];
#else
  std::memcpy(ring + r, data, first);
  std::memcpy(ring, data + first, n - first);
#endif
}

}  // namespace kel
