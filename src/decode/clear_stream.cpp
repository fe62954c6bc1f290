#include "decode/clear_stream.h"

#include <cstring>

namespace kel {
namespace {

uint8_t fetch_byte(ClearStream& s) {
  if (s.left == 0 || failed(s)) return 0;
  if (s.next == s.end && !s.source->next(s.next, s.end, s.left)) {
    s.next = s.end = nullptr;
    fail(s, DecodeError::truncated);
    return 0;
  }
  --s.left;
  return *s.next++;
}

}  // namespace

void stream_begin(ClearStream& s, ByteSource& source, uint32_t packed_size, uint8_t* ring, OutputSink& sink) {
  s = ClearStream{};
  s.source = &source;
  s.left = packed_size;
  s.ring = ring;
  s.sink = &sink;
  skip_bits(s, 16);
}

uint32_t stream_end(ClearStream& s) {
  if (!failed(s) && s.position != 0) s.sink->take(s.ring, static_cast<uint32_t>(s.position));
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
    if (!failed(s)) s.sink->take(s.ring, kRingSize);
  }
}

void ring_copy(ClearStream& s, int i, int length) {
  while (--length >= 0) {
    ring_put(s, s.ring[i]);
    if (++i == kRingSize) i = 0;
  }
}

void ring_absorb(uint8_t* ring, uint32_t at, const uint8_t* data, uint32_t n) {
  if (n > static_cast<uint32_t>(kRingSize)) {
    data += n - kRingSize;
    at += n - kRingSize;
    n = kRingSize;
  }
  uint32_t r = at % kRingSize;
  uint32_t first = n < kRingSize - r ? n : kRingSize - r;
  std::memcpy(ring + r, data, first);
  std::memcpy(ring, data + first, n - first);
}

}  // namespace kel
