#include "encode/method4_encoder.h"

namespace kel::pack {
namespace {

// The width that codes value: each width w from first_width on holds 2^w values
// after the ones before it.
int prefixed_width(uint32_t value, int first_width, int last_width, uint32_t& base) {
  int width = first_width;
  uint32_t step = 1u << first_width;
  base = 0;
  while (width < last_width && value >= base + step) {
    base += step;
    step <<= 1;
    ++width;
  }
  return width;
}

int prefixed_bits(uint32_t value, int first_width, int last_width) {
  uint32_t base;
  int width = prefixed_width(value, first_width, last_width, base);
  return (width - first_width) + (width < last_width ? 1 : 0) + width;
}

// A value coded as width ones (a closing zero below the largest width), then the
// value minus its width's base in width bits.
void put_prefixed(BitWriter& out, uint32_t value, int first_width, int last_width) {
  uint32_t base;
  int width = prefixed_width(value, first_width, last_width, base);
  int ones = width - first_width;
  if (ones > 0) out.put((1u << ones) - 1, ones);
  if (width < last_width) out.put(0, 1);
  out.put(value - base, width);
}

}  // namespace

int method4_length_bits(int length) { return prefixed_bits(static_cast<uint32_t>(length - 2), 0, 7); }
int method4_position_bits(uint32_t value) { return prefixed_bits(value, 9, 13); }
int method4_token_bits(const Token& t) {
  return t.length == 0 ? kMethod4LiteralBits : method4_length_bits(t.length) + method4_position_bits(t.value);
}

void encode_method4(const Token* tokens, size_t count, BitWriter& out) {
  for (size_t i = 0; i < count; ++i) {
    const Token& t = tokens[i];
    if (t.length == 0) {
      out.put(t.value, kMethod4LiteralBits);  // a 0 bit and the byte
      continue;
    }
    put_prefixed(out, t.length - 2u, 0, 7);
    put_prefixed(out, t.value, 9, 13);
  }
}

}  // namespace kel::pack
