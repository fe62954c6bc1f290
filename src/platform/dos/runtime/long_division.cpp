// 64-bit division for the compiler (it calls these for 64-bit '/' and '%';
// the real-mode build cannot use the library that normally brings them).
#include <cstdint>

namespace {

uint64_t divide(uint64_t n, uint64_t d, uint64_t* remainder) {
  uint64_t q = 0, r = 0;
  if (d == 0) {
    if (remainder) *remainder = 0;
    return 0;
  }
  for (int bit = 63; bit >= 0; --bit) {
    r = (r << 1) | ((n >> bit) & 1);
    if (r >= d) {
      r -= d;
      q |= uint64_t{1} << bit;
    }
  }
  if (remainder) *remainder = r;
  return q;
}

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t n, uint64_t d) { return divide(n, d, nullptr); }

uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t r;
  divide(n, d, &r);
  return r;
}

int64_t __divdi3(int64_t n, int64_t d) {
  bool negative = (n < 0) != (d < 0);
  uint64_t q = divide(n < 0 ? -static_cast<uint64_t>(n) : n, d < 0 ? -static_cast<uint64_t>(d) : d, nullptr);
  return negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

int64_t __moddi3(int64_t n, int64_t d) {
  uint64_t r;
  divide(n < 0 ? -static_cast<uint64_t>(n) : n, d < 0 ? -static_cast<uint64_t>(d) : d, &r);
  return n < 0 ? -static_cast<int64_t>(r) : static_cast<int64_t>(r);
}

}  // extern "C"
