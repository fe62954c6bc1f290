// Where a match may start and how far it runs: the hash and the comparison both
// match finders (the quick hash chains and the best parse's tree) are built on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kel::pack {

// The hash of the three bytes at p, in bits bits: where both finders file a position.
inline uint32_t hash3(const uint8_t* p, int bits) {
  uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
  return (v * 2654435761u) >> (32 - bits);
}

// How many bytes at a and b agree, counting on from n (already known to agree),
// up to limit; eight at a time where it can.
inline size_t match_length(const uint8_t* a, const uint8_t* b, size_t n, size_t limit) {
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (uint64_t diff = x ^ y) return n + static_cast<size_t>(__builtin_ctzll(diff) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace kel::pack
