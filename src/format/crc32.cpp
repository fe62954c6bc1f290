#include "format/crc32.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kel {

namespace {

struct CrcTable {
  uint32_t entry[256];
};

constexpr CrcTable make_table() {
  CrcTable t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    t.entry[i] = r;
  }
  return t;
}

constexpr CrcTable kTable = make_table();
static_assert(kTable.entry[1] == 0x77073096u && kTable.entry[255] == 0x2D02EF8Du);

// The table update, one byte at a time: the definition every faster path matches.
uint32_t crc_bytes(uint32_t crc, const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = kTable.entry[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// The same, four bytes a step: the register takes a whole little-endian word,
// then four table steps shift it out. Where no faster path exists (the DOS
// engine) this is the path of every buffer.
uint32_t crc_words(uint32_t crc, const uint8_t* data, size_t n) {
  while (n >= 4) {
    crc ^= data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    crc = kTable.entry[crc & 0xFF] ^ (crc >> 8);
    crc = kTable.entry[crc & 0xFF] ^ (crc >> 8);
    crc = kTable.entry[crc & 0xFF] ^ (crc >> 8);
    crc = kTable.entry[crc & 0xFF] ^ (crc >> 8);
    data += 4;
    n -= 4;
  }
  return crc_bytes(crc, data, n);
}

#if defined(__x86_64__)
// Format notes: carry-less multiplication folds 64 bytes at a time into four
// 128-bit lanes, then into one, then reduces it to 32 bits (Barrett). The
// constants are powers of x modulo the reflected polynomial 0x104C11DB7.
#define KEL_CLMUL __attribute__((target("pclmul,sse4.1")))

KEL_CLMUL inline __m128i load(const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); }

KEL_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

KEL_CLMUL uint32_t crc_folded(uint32_t crc, const uint8_t* p, size_t n) {
  const __m128i r2r1 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
  const __m128i r4r3 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
  const __m128i r5 = _mm_set_epi64x(0, 0x163cd6124LL);
  const __m128i poly_mu = _mm_set_epi64x(0x1F7011641LL, 0x1DB710641LL);
  const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
  p += 64;
  n -= 64;
  while (n >= 64) {
    x1 = fold(x1, r2r1, load(p));
    x2 = fold(x2, r2r1, load(p + 16));
    x3 = fold(x3, r2r1, load(p + 32));
    x4 = fold(x4, r2r1, load(p + 48));
    p += 64;
    n -= 64;
  }
  x1 = fold(x1, r4r3, x2);
  x1 = fold(x1, r4r3, x3);
  x1 = fold(x1, r4r3, x4);
  while (n >= 16) {
    x1 = fold(x1, r4r3, load(p));
    p += 16;
    n -= 16;
  }
  // 128 bits to 64, then to 32 with the Barrett reduction.
  __m128i t = _mm_clmulepi64_si128(x1, r4r3, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), r5, 0x00);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), t);
  t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly_mu, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly_mu, 0x00);
  x1 = _mm_xor_si128(x1, t);
  uint32_t folded = static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
  return crc_bytes(folded, p, n);
}

bool have_clmul() {
  static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return yes;
}
#endif

}  // namespace

uint32_t crc_extend(uint32_t crc, const uint8_t* data, size_t n) {
#if defined(__x86_64__)
  if (n >= 64 && have_clmul()) return crc_folded(crc, data, n);
#endif
  return crc_words(crc, data, n);
}

uint32_t crc_update_bytewise(uint32_t crc, const uint8_t* data, size_t n) { return crc_bytes(crc, data, n); }

}  // namespace kel
