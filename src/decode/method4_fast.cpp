#include <cstring>

#include "decode/fast_decoder.h"

namespace kel {
namespace {

constexpr int kMaxMatch = 256;

// The byte-at-a-time decoder takes its bits through a 16-bit word that it tops up
// to 16 whenever a take needs more than it holds; what that word holds unused is
// read ahead, and decides where the input stands after the member. This follows
// its count.
inline int after_single_bits(int word, int n) { return n <= word ? word - n : 16 - (n - word); }
inline int after_number(int word, int n) { return (word < n ? 16 : word) - n; }

// Leading ones of the bits at hand, at most limit.
inline int leading_ones(uint64_t bits, int limit) {
  uint64_t inverted = ~bits;
  int ones = inverted == 0 ? 64 : __builtin_clzll(inverted);
  return ones < limit ? ones : limit;
}

struct Code {
  uint32_t value;
  int bits;        // bits the code takes in all
  int prefix;      // of them the unary prefix (its ones and the closing zero)
  int width;       // and the number behind it
};

// Value = 2^width - 2^first + a width-bit number; width = first + the ones.
inline Code read_code(uint64_t bits, int first, int last) {
  int ones = leading_ones(bits, last - first);
  int width = first + ones;
  int prefix = ones + (width < last ? 1 : 0);
  uint32_t number = width == 0 ? 0 : static_cast<uint32_t>((bits << prefix) >> (64 - width));
  uint32_t base = (1u << width) - (1u << first);
  return Code{base + number, prefix + width, prefix, width};
}

// Format notes: a literal is a 0 bit and 8 bits; a match a length code of up to
// 14 bits and a position code of up to 17. One refill of at least 56 bits thus
// covers a whole match or several literals. Watching, match sources are compared
// with the member's first byte as in the other fast decoder.
template <bool kWatch>
uint32_t decode_method4_fast_as(FastDecoder& d, int32_t original_size) {
  FastInput& in = d.in;
  OutputWindow& w = d.window;
  const uint8_t* first = w.out;
  bool used_history = false;
  int word = 0;  // bits held by the byte-at-a-time decoder's bit word
  int64_t left = original_size > 0 ? original_size : 0;
  uint32_t produced = 0;

  while (left > 0) {
    if (left >= kMaxMatch + 8 && in.roomy() && w.out < w.flush_at) {
      // Fast loop, on locals.
      HotBits hb = in.hot();
      uint8_t* out = w.out;
      uint8_t* const flush_at = w.flush_at;
      while (left >= kMaxMatch + 8 && hb.roomy() && out < flush_at) {
        hb.refill();
        Code length = read_code(hb.bits, 0, 7);
        hb.drop(length.bits);
        word = after_single_bits(word, length.prefix);
        if (length.value == 0) {
          word = after_number(word, 8);
          *out++ = static_cast<uint8_t>(hb.bits >> 56);
          hb.drop(8);
          --left;
          continue;
        }
        word = after_number(word, length.width);
        int n = static_cast<int>(length.value) + 2;
        Code position = read_code(hb.bits, 9, 13);
        hb.drop(position.bits);
        word = after_single_bits(word, position.prefix);
        word = after_number(word, position.width);
        const uint8_t* src = out - position.value - 1;
        if constexpr (kWatch) used_history |= src < first;
        if (out - src >= 16) {
          for (int k = 0; k < n; k += 16) std::memcpy(out + k, src + k, 16);
        } else if (out - src >= 8) {
          for (int k = 0; k < n; k += 8) std::memcpy(out + k, src + k, 8);
        } else {
          for (int k = 0; k < n; ++k) out[k] = src[k];
        }
        out += n;
        left -= n;
      }
      in.set_hot(hb);
      w.out = out;
    }
    if (w.out >= w.flush_at) {
      produced += static_cast<uint32_t>(w.out - (w.data() + OutputWindow::kHistory));
      d.used_history = used_history;  // final by now: told with the first piece
      w.flush();
      first = w.data();
      continue;
    }
    if (left <= 0) break;
    // Careful step near the ends.
    if (in.count() < 31) in.refill();
    Code length = read_code(in.word(), 0, 7);
    in.drop(length.bits);
    word = after_single_bits(word, length.prefix);
    if (length.value == 0) {
      word = after_number(word, 8);
      *w.out++ = static_cast<uint8_t>(in.peek(8));
      in.drop(8);
      --left;
      continue;
    }
    word = after_number(word, length.width);
    int n = static_cast<int>(length.value) + 2;
    Code position = read_code(in.word(), 9, 13);
    in.drop(position.bits);
    word = after_single_bits(word, position.prefix);
    word = after_number(word, position.width);
    // The output never grows past the member's original size.
    if (n > left) n = static_cast<int>(left);
    const uint8_t* src = w.out - position.value - 1;
    if constexpr (kWatch) used_history |= src < first;
    for (int k = 0; k < n; ++k) w.out[k] = src[k];
    w.out += n;
    left -= n;
  }
  produced += static_cast<uint32_t>(w.out - (w.data() + OutputWindow::kHistory));
  d.used_history = used_history;
  uint32_t fetched = in.end(static_cast<uint32_t>(word));
  w.end(produced);
  return fetched;
}

}  // namespace

uint32_t decode_method4_fast(FastDecoder& d, int32_t original_size) {
  return d.watch_history ? decode_method4_fast_as<true>(d, original_size)
                         : decode_method4_fast_as<false>(d, original_size);
}

}  // namespace kel
