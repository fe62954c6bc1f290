#include <cstring>

#include "decode/fast_decoder.h"
#include "decode/huffman.h"
#include "decode/huffman_fast_state.h"

namespace kel {
namespace {

[[noreturn]] void bad_code(FastInput& in) {
  in.check_truncation();  // a read past a truncated archive comes first
  throw DecodeFailure{DecodeError::bad_code};
}

// Builds a table for a complete canonical code, or fails on a damaged code as the
// clear decoder does: lengths above 16, or a code that is not complete.
void build(FastInput& in, FastTable& t, int symbols, const uint8_t* lengths, int primary) {
  uint32_t count[17];
  uint32_t start[18];
  if (!canonical_starts(symbols, lengths, count, start)) bad_code(in);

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

inline uint32_t decode(FastInput& in, const FastTable& t) {
  if (in.count() < 16) in.refill();
  uint32_t e = lookup(t, in.word());
  in.drop(static_cast<int>(e & 31));
  return e >> 16;
}

void read_small_lengths(FastInput& in, HuffmanFastState& st, int symbols, int count_bits, int special_index) {
  int n = static_cast<int>(in.take(count_bits));
  if (n == 0) {
    uint32_t s = in.take(count_bits);
    if (static_cast<int>(s) >= symbols) bad_code(in);
    std::memset(st.small_lengths, 0, static_cast<size_t>(symbols));
    build_constant(st.small, s, kSmallPrimary);
    return;
  }
  if (n > symbols) bad_code(in);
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
    if (c > 16) bad_code(in);
    st.small_lengths[i++] = static_cast<uint8_t>(c);
    if (i == special_index) {
      int zeros = static_cast<int>(in.take(2));
      while (--zeros >= 0 && i < symbols) st.small_lengths[i++] = 0;
    }
  }
  while (i < symbols) st.small_lengths[i++] = 0;
  build(in, st.small, symbols, st.small_lengths, kSmallPrimary);
}

void read_char_lengths(FastInput& in, HuffmanFastState& st) {
  int n = static_cast<int>(in.take(kCharBits));
  if (n == 0) {
    uint32_t s = in.take(kCharBits);
    if (s >= static_cast<uint32_t>(kCharSymbols)) bad_code(in);
    std::memset(st.char_lengths, 0, sizeof st.char_lengths);
    build_constant(st.chars, s, kCharPrimary);
    return;
  }
  if (n > kCharSymbols) bad_code(in);
  int i = 0;
  while (i < n) {
    int c = static_cast<int>(decode(in, st.small));
    if (c <= 2) {
      int zeros = c == 0 ? 1 : c == 1 ? static_cast<int>(in.take(4)) + 3 : static_cast<int>(in.take(9)) + 20;
      if (i + zeros > kCharSymbols) bad_code(in);
      std::memset(st.char_lengths + i, 0, static_cast<size_t>(zeros));
      i += zeros;
    } else {
      st.char_lengths[i++] = static_cast<uint8_t>(c - 2);
    }
  }
  std::memset(st.char_lengths + i, 0, static_cast<size_t>(kCharSymbols - i));
  build(in, st.chars, kCharSymbols, st.char_lengths, kCharPrimary);
}

void read_block_header(FastInput& in, HuffmanFastState& st) {
  st.block_left = in.take(16);
  if (st.block_left == 0) st.block_left = 65536;
  read_small_lengths(in, st, kLengthCodeSymbols, kSmallCountBits, kSpecialIndex);
  read_char_lengths(in, st);
  read_small_lengths(in, st, kPositionSymbols, kSmallCountBits, -1);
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

// Format notes: the window keeps the ring's 26624 bytes of history in front of the
// new output, so a position (distance minus one, below 26624) always points into
// the buffer. The fast loop runs while one refill covers a whole symbol (16 bits
// of literal/length code, 16 of position code, 15 extra) and a whole match fits
// both before the member's end and in the window's slack; the loop below it
// handles the edges one symbol at a time with every check. Watching, every match
// source is compared with the member's first byte (none lies before it once the
// first flush has passed, the member being longer than the ring by then).
template <bool kWatch>
uint32_t decode_huffman_fast_as(FastDecoder& d, int32_t original_size) {
  FastInput& in = d.in;
  OutputWindow& w = d.window;
  HuffmanFastState& st = *d.huffman;
  st.block_left = 0;
  int64_t left = original_size > 0 ? original_size : 0;  // bytes still to produce
  uint32_t produced = 0;
  const uint8_t* first = w.out;  // the member's first byte, while it is in the window
  bool used_history = false;

  while (left > 0) {
    if (st.block_left == 0) read_block_header(in, st);
    // Fast loop, on locals: stores into the window may alias nothing here.
    if (left >= kMaxMatch + 8 && in.roomy() && w.out < w.flush_at && st.block_left > 0) {
      HotBits hb = in.hot();
      uint8_t* out = w.out;
      uint8_t* const flush_at = w.flush_at;
      uint32_t block_left = st.block_left;
      const FastTable& chars = st.chars;
      const FastTable& positions = st.small;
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
        const uint8_t* src = out - position - 1;
        if constexpr (kWatch) used_history |= src < first;
        copy_match(out, src, length);
        out += length;
        left -= length;
      }
      in.set_hot(hb);
      w.out = out;
      st.block_left = block_left;
      if (bad_position) bad_code(in);
    }
    if (w.out >= w.flush_at) {
      produced += static_cast<uint32_t>(w.out - (w.data() + OutputWindow::kHistory));
      d.used_history = used_history;  // final by now: told with the first piece
      w.flush();
      first = w.data();
    }
    if (left <= 0) break;
    if (st.block_left == 0) continue;
    // Careful step: one symbol with every check.
    uint32_t c = decode(in, st.chars);
    --st.block_left;
    if (c < 256) {
      *w.out++ = static_cast<uint8_t>(c);
      --left;
      continue;
    }
    int length = static_cast<int>(c) - 253;
    uint32_t j = decode(in, st.small);
    uint32_t position = j == 0 ? 0 : (1u << (j - 1)) + in.take(static_cast<int>(j - 1));
    if (position >= static_cast<uint32_t>(kRingSize)) bad_code(in);
    // The output never grows past the member's original size.
    if (length > left) length = static_cast<int>(left);
    const uint8_t* src = w.out - position - 1;
    if constexpr (kWatch) used_history |= src < first;
    for (int k = 0; k < length; ++k) w.out[k] = src[k];
    w.out += length;
    left -= length;
  }
  produced += static_cast<uint32_t>(w.out - (w.data() + OutputWindow::kHistory));
  d.used_history = used_history;
  uint32_t fetched = in.end();
  w.end(produced);
  return fetched;
}

}  // namespace

uint32_t decode_huffman_fast(FastDecoder& d, int32_t original_size) {
  return d.watch_history ? decode_huffman_fast_as<true>(d, original_size)
                         : decode_huffman_fast_as<false>(d, original_size);
}

}  // namespace kel
