#include "decode/huffman_fast.h"

#include <cstring>

#include "decode/fast_input.h"
#include "decode/huffman.h"
#include "decode/output_window.h"
#include "shell/recovery.h"

namespace kel {
namespace {

// Table entries: bits 0-4 the code length, bit 15 "look in the subtable", bits
// 16-31 the symbol or the subtable's first entry. Codes up to primary_bits long
// take one look; longer ones a second in a subtable of 2^(16 - primary_bits).
constexpr uint32_t kSubtable = 0x8000;
constexpr int kCharPrimary = 11;
constexpr int kSmallPrimary = 8;
constexpr int kMaxEntries = (1 << 16) + (1 << kCharPrimary);
constexpr int kMaxMatch = 256;

struct FastTable {
  int primary = 0;
  uint32_t entries[kMaxEntries];
};

struct FastState {
  FastInput in;
  uint32_t block_left = 0;
  uint8_t char_lengths[kCharSymbols];
  uint8_t small_lengths[kLengthCodeSymbols];
  FastTable chars;
  FastTable small;  // the code-length code, then the position code
};
FastState g_fast;

[[noreturn]] void bad_code() {
  g_fast.in.check_truncation();  // a read past a truncated archive comes first
  fatal_message(101);
}

// Builds a table for a complete canonical code, or gives message 101 as the
// byte-at-a-time decoder does: lengths above 16, or a code that is not complete.
void build(FastTable& t, int symbols, const uint8_t* lengths, int primary) {
  uint32_t count[17];
  uint32_t start[18];
  if (!canonical_starts(symbols, lengths, count, start)) bad_code();

  t.primary = primary;
  const int sub_bits = 16 - primary;
  uint32_t next_sub = 1u << primary;
  // Canonical codes longer than the primary bits come after all shorter ones, in
  // increasing order, so their prefixes rise and every primary entry is written
  // exactly once: no clearing is needed.
  int32_t last_prefix = -1;
  uint32_t sub_base = 0;
  // The symbols by length, each length's in increasing order (a counting sort).
  uint16_t sorted[kCharSymbols];
  uint32_t offset[18];
  offset[1] = 0;
  for (int len = 1; len <= 16; ++len) offset[len + 1] = offset[len] + count[len];
  for (int s = 0; s < symbols; ++s)
    if (lengths[s] != 0) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);
  uint32_t used = offset[17];
  for (uint32_t k = 0; k < used; ++k) {
    {
      int s = sorted[k];
      int len = lengths[s];
      uint32_t code = start[len] >> (16 - len);  // the code, len bits
      start[len] += 1u << (16 - len);
      uint32_t entry = (static_cast<uint32_t>(s) << 16) | static_cast<uint32_t>(len);
      if (len <= primary) {
        uint32_t* first = t.entries + (code << (primary - len));
        uint32_t n = 1u << (primary - len);
        for (uint32_t i = 0; i < n; ++i) first[i] = entry;
      } else {
        int32_t prefix = static_cast<int32_t>(code >> (len - primary));
        if (prefix != last_prefix) {
          last_prefix = prefix;
          sub_base = next_sub;
          t.entries[prefix] = (sub_base << 16) | kSubtable;
          next_sub += 1u << sub_bits;
        }
        uint32_t suffix = code & ((1u << (len - primary)) - 1);
        uint32_t* first = t.entries + sub_base + (suffix << (16 - len));
        uint32_t n = 1u << (16 - len);
        for (uint32_t i = 0; i < n; ++i) first[i] = entry;
      }
    }
  }
}

// One table with a single symbol that takes no bits.
void build_constant(FastTable& t, uint32_t symbol, int primary) {
  t.primary = primary;
  uint32_t entry = symbol << 16;
  for (uint32_t i = 0; i < (1u << primary); ++i) t.entries[i] = entry;
}

// The entry for the bits at hand (at least 16 valid, or zeros past the end).
template <int kPrimary>
inline uint32_t lookup(const FastTable& t, uint64_t bits) {
  uint32_t e = t.entries[bits >> (64 - kPrimary)];
  if (e & kSubtable) e = t.entries[(e >> 16) + ((bits << kPrimary) >> (48 + kPrimary))];
  return e;
}

inline uint32_t lookup(const FastTable& t, uint64_t bits) {
  return t.primary == kCharPrimary ? lookup<kCharPrimary>(t, bits) : lookup<kSmallPrimary>(t, bits);
}

inline uint32_t decode(const FastTable& t) {
  FastInput& in = g_fast.in;
  if (in.count() < 16) in.refill();
  uint32_t e = lookup(t, in.word());
  in.drop(static_cast<int>(e & 31));
  return e >> 16;
}

void read_small_lengths(int symbols, int count_bits, int special_index) {
  FastInput& in = g_fast.in;
  int n = static_cast<int>(in.take(count_bits));
  if (n == 0) {
    uint32_t s = in.take(count_bits);
    if (static_cast<int>(s) >= symbols) bad_code();
    std::memset(g_fast.small_lengths, 0, static_cast<size_t>(symbols));
    build_constant(g_fast.small, s, kSmallPrimary);
    return;
  }
  if (n > symbols) bad_code();
  int i = 0;
  while (i < n) {
    if (in.count() < 32) in.refill();
    int c = static_cast<int>(in.peek(3));
    if (c == 7) {
      // The ones after the three, at most 13 of them looked at.
      uint64_t inverted = ~(in.word() << 3);
      int ones = inverted == 0 ? 64 : __builtin_clzll(inverted);
      c += ones > 13 ? 13 : ones;
    }
    in.drop(c < 7 ? 3 : c - 3);
    if (c > 16) bad_code();
    g_fast.small_lengths[i++] = static_cast<uint8_t>(c);
    if (i == special_index) {
      int zeros = static_cast<int>(in.take(2));
      while (--zeros >= 0 && i < symbols) g_fast.small_lengths[i++] = 0;
    }
  }
  while (i < symbols) g_fast.small_lengths[i++] = 0;
  build(g_fast.small, symbols, g_fast.small_lengths, kSmallPrimary);
}

void read_char_lengths() {
  FastInput& in = g_fast.in;
  int n = static_cast<int>(in.take(kCharBits));
  if (n == 0) {
    uint32_t s = in.take(kCharBits);
    if (s >= static_cast<uint32_t>(kCharSymbols)) bad_code();
    std::memset(g_fast.char_lengths, 0, sizeof g_fast.char_lengths);
    build_constant(g_fast.chars, s, kCharPrimary);
    return;
  }
  if (n > kCharSymbols) bad_code();
  int i = 0;
  while (i < n) {
    int c = static_cast<int>(decode(g_fast.small));
    if (c <= 2) {
      int zeros = c == 0 ? 1 : c == 1 ? static_cast<int>(in.take(4)) + 3 : static_cast<int>(in.take(9)) + 20;
      if (i + zeros > kCharSymbols) bad_code();
      std::memset(g_fast.char_lengths + i, 0, static_cast<size_t>(zeros));
      i += zeros;
    } else {
      g_fast.char_lengths[i++] = static_cast<uint8_t>(c - 2);
    }
  }
  std::memset(g_fast.char_lengths + i, 0, static_cast<size_t>(kCharSymbols - i));
  build(g_fast.chars, kCharSymbols, g_fast.char_lengths, kCharPrimary);
}

void read_block_header() {
  g_fast.block_left = g_fast.in.take(16);
  if (g_fast.block_left == 0) g_fast.block_left = 65536;
  read_small_lengths(kLengthCodeSymbols, kSmallCountBits, kSpecialIndex);
  read_char_lengths();
  read_small_lengths(kPositionSymbols, kSmallCountBits, -1);
}

// Copies a match front to back, so that an overlapping source repeats.
inline void copy_match(uint8_t* dst, const uint8_t* src, int length) {
  if (dst - src >= 16) {
    // Sixteen bytes at a time; the window's slack takes the bytes past the end.
    for (int k = 0; k < length; k += 16) std::memcpy(dst + k, src + k, 16);
  } else if (dst - src >= 8) {
    // Eight bytes at a time; the window's slack takes the few bytes past the end.
    for (int k = 0; k < length; k += 8) std::memcpy(dst + k, src + k, 8);
  } else if (dst - src == 1) {
    std::memset(dst, src[0], static_cast<size_t>(length));
  } else {
    for (int k = 0; k < length; ++k) dst[k] = src[k];
  }
}

}  // namespace

// Format notes: the window keeps the ring's 26624 bytes of history in front of the
// new output, so a position (distance minus one, below 26624) always points into
// the buffer. The fast loop runs while one refill covers a whole symbol (16 bits
// of literal/length code, 16 of position code, 15 extra) and a whole match fits
// both before the member's end and in the window's slack; the loop below it
// handles the edges one symbol at a time with every check.
void decode_huffman_fast(int32_t original_size) {
  FastInput& in = g_fast.in;
  OutputWindow& w = g_window;
  in.begin();
  w.begin();
  g_fast.block_left = 0;
  int64_t left = original_size > 0 ? original_size : 0;  // bytes still to produce
  uint32_t produced = 0;

  while (left > 0) {
    if (g_fast.block_left == 0) read_block_header();
    // Fast loop, on locals: stores into the window may alias nothing here.
    if (left >= kMaxMatch + 8 && in.roomy() && w.out < w.flush_at && g_fast.block_left > 0) {
      HotBits hb = in.hot();
      uint8_t* out = w.out;
      uint8_t* const flush_at = w.flush_at;
      uint32_t block_left = g_fast.block_left;
      const FastTable& chars = g_fast.chars;
      const FastTable& positions = g_fast.small;
      bool bad_position = false;
      while (left >= kMaxMatch + 8 && hb.roomy() && out < flush_at && block_left > 0) {
        hb.refill();
        uint32_t e = lookup<kCharPrimary>(chars, hb.bits);
        hb.drop(static_cast<int>(e & 31));
        uint32_t c = e >> 16;
        --block_left;
        if (c < 256) {
          *out++ = static_cast<uint8_t>(c);
          --left;
          // More literals while the bits last.
          while (hb.count >= 16 && block_left > 0) {
            e = lookup<kCharPrimary>(chars, hb.bits);
            if ((e >> 16) >= 256) break;
            hb.drop(static_cast<int>(e & 31));
            *out++ = static_cast<uint8_t>(e >> 16);
            --left;
            --block_left;
          }
          continue;
        }
        int length = static_cast<int>(c) - 253;
        uint32_t pe = lookup<kSmallPrimary>(positions, hb.bits);
        hb.drop(static_cast<int>(pe & 31));
        uint32_t j = pe >> 16;
        uint32_t position = 0;
        if (j > 1) {
          position = (1u << (j - 1)) + static_cast<uint32_t>(hb.bits >> (65 - j));
          hb.drop(static_cast<int>(j - 1));
        } else {
          position = j;
        }
        if (position >= static_cast<uint32_t>(kRingSize)) {
          bad_position = true;
          break;
        }
        copy_match(out, out - position - 1, length);
        out += length;
        left -= length;
      }
      in.set_hot(hb);
      w.out = out;
      g_fast.block_left = block_left;
      if (bad_position) bad_code();
    }
    if (w.out >= w.flush_at) {
      produced += static_cast<uint32_t>(w.out - (w.data() + OutputWindow::kHistory));
      w.flush();
    }
    if (left <= 0) break;
    if (g_fast.block_left == 0) continue;
    // Careful step: one symbol with every check.
    uint32_t c = decode(g_fast.chars);
    --g_fast.block_left;
    if (c < 256) {
      *w.out++ = static_cast<uint8_t>(c);
      --left;
      continue;
    }
    int length = static_cast<int>(c) - 253;
    uint32_t j = decode(g_fast.small);
    uint32_t position = j == 0 ? 0 : (1u << (j - 1)) + in.take(static_cast<int>(j - 1));
    if (position >= static_cast<uint32_t>(kRingSize)) bad_code();
    // The output never grows past the member's original size.
    if (length > left) length = static_cast<int>(left);
    const uint8_t* src = w.out - position - 1;
    for (int k = 0; k < length; ++k) w.out[k] = src[k];
    w.out += length;
    left -= length;
  }
  produced += static_cast<uint32_t>(w.out - (w.data() + OutputWindow::kHistory));
  in.end();
  w.end(produced);
}

}  // namespace kel
