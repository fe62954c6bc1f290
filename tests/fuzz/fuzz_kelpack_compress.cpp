// The encoders on data of any bytes: whatever they pack, quick or best, whole or
// as the beginning that fits a budget, both decoders give back exactly the bytes
// it claims to hold. Input: a byte for the method and the parse, two for the
// budget (0: no budget), then the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/compressor.h"
#include "differential.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > (1u << 18)) return 0;
  int method = 1 + data[0] % 4;
  bool best = (data[0] & 0x80) != 0;
  size_t budget = static_cast<size_t>(data[1] | (data[2] << 8));
  const uint8_t* bytes = data + 3;
  size_t n = size - 3;
  kel::pack::PackedPrefix packed = kel::pack::compress_prefix(bytes, n, method, best, budget == 0 ? SIZE_MAX : budget);
  if (budget != 0 && packed.bytes.size() > budget) __builtin_trap();
  if (budget == 0 && packed.consumed != n) __builtin_trap();
  std::vector<uint8_t> expected(bytes, bytes + packed.consumed);
  uint16_t decoder = method == 4 ? 4 : 1;
  uint32_t csize = static_cast<uint32_t>(packed.bytes.size());
  for (bool fast : {false, true}) {
    auto r = kel::differential::run(fast, decoder, packed.bytes, 0, csize, static_cast<uint32_t>(packed.consumed));
    if (r.message != 0 || r.output != expected || r.compressed_left != 0) __builtin_trap();
  }
  return 0;
}
