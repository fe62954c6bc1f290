#include "decode/clear_stream.h"

#include <cstring>

#include "decode/ring_moves.h"

namespace kel {

uint8_t fetch_byte_slow(ClearStream& s) {
  if (failed(s)) return 0;
  if (s.next == s.end) {
    if (s.left == 0) {
      // Past the member: the look-ahead may fetch a couple of bytes that no symbol
      // uses; a member that needs more is damaged, and decoding stops here.
      if (++s.beyond > kReadAheadBytes) fail(s, DecodeError::overrun);
      return 0;
    }
    if (!s.source->next(s.next, s.end, s.left)) {
      s.next = s.end = s.view_end = nullptr;
      fail(s, DecodeError::truncated);
      return 0;
    }
    s.view_end = s.end;
    s.left -= static_cast<uint32_t>(s.end - s.next);
  }
  return *s.next++;
}

static inline uint8_t fetch_byte(ClearStream& s) { return s.next != s.end ? *s.next++ : fetch_byte_slow(s); }

void skip_bits(ClearStream& s, int n) {
  s.bits <<= n;
  s.count -= n;
  while (s.count < 16) {
    s.bits |= static_cast<uint32_t>(fetch_byte(s)) << (24 - s.count);
    s.count += 8;
  }
}

bool StreamRegisters::fetch_slow(ClearStream& s) {
  if (failed(s)) return false;  // the stream is no longer this one's to write
  put_back(s);
  uint32_t byte = fetch_byte_slow(s);
  if (failed(s)) return false;
  next = s.next;
  end = s.end;
  bits |= byte << (24 - count);
  count += 8;
  return true;
}

void stream_begin(ClearStream& s, ByteSource& source, uint32_t packed_size, RingByte* ring, OutputSink& sink) {
  s = ClearStream{};
  s.source = &source;
  s.left = packed_size;
  s.ring = ring;
  s.sink = &sink;
  skip_bits(s, 0);  // the look-ahead word: two bytes
}

// Sends the first n bytes of the ring to the sink.
static void ring_out(ClearStream& s, int n) {
#if KEL_HOST_DOS
  // The sink takes bytes of the data segment: the ring goes out through a
  // buffer there.
  uint8_t piece[512];
  for (int at = 0; at < n; at += static_cast<int>(sizeof piece)) {
    int count = n - at < static_cast<int>(sizeof piece) ? n - at : static_cast<int>(sizeof piece);
    ring_to_data(piece, s.ring + at, static_cast<uint32_t>(count));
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
  uint32_t unread = static_cast<uint32_t>(s.view_end - s.next);
  if (unread != 0) s.source->move(-static_cast<int32_t>(unread));
  s.next = s.end = s.view_end = nullptr;
  return s.left + unread;
}

void ring_wrap(ClearStream& s) {
  s.position = 0;
  if (!failed(s)) ring_out(s, kRingSize);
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
