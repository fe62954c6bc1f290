#include "method4_encoder.h"

namespace kel::pack {
namespace {

// A value coded as width ones (a closing zero below the largest width), then the
// value minus its width's base in width bits.
void put_prefixed(BitWriter& out, uint32_t value, int first_width, int last_width) {
  int width = first_width;
  uint32_t base = 0, step = 1u << first_width;
  while (width < last_width && value >= base + step) {
    base += step;
    step <<= 1;
    ++width;
  }
  int ones = width - first_width;
  if (ones > 0) out.put((1u << ones) - 1, ones);
  if (width < last_width) out.put(0, 1);
  out.put(value - base, width);
}

}  // namespace

void encode_method4(const std::vector<Token>& tokens, BitWriter& out) {
  for (const Token& t : tokens) {
    if (t.length == 0) {
      out.put(t.value, 9);  // a 0 bit and the byte
      continue;
    }
    put_prefixed(out, t.length - 2u, 0, 7);
    put_prefixed(out, t.value, 9, 13);
  }
}

}  // namespace kel::pack
