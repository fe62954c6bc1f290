// Key sequences of any bytes decode to some key or none, never a hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/linux/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kel::platform::KeyDecoder decoder;
  std::vector<int> keys;
  for (size_t i = 0; i < size; ++i) {
    decoder.feed(data[i], keys);
    if (data[i] == 0xFF) decoder.timeout(keys);
  }
  decoder.timeout(keys);
  if (decoder.pending()) __builtin_trap();
  for (int k : keys)
    if (k <= 0 || k > 511) __builtin_trap();
  return 0;
}
