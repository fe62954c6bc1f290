// The fast decoders against the clear ones on streams of any bytes: the same
// output, messages and final input position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "differential.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  // Header bytes: the method, the original size (16 bits), how much of the rest
  // is the member (the remainder follows it in the file, as a next header would).
  uint16_t method = (data[0] & 1) ? 4 : 1;
  uint32_t original = static_cast<uint32_t>(data[1] | (data[2] << 8));
  std::vector<uint8_t> file(data + 4, data + size);
  uint32_t csize = static_cast<uint32_t>(file.size());
  if (data[3] < 128) csize = csize * data[3] / 128;  // the member ends before the file
  else if (data[3] > 240) csize += data[3] - 240;   // the file ends inside the member
  auto clear = kel::differential::run(false, method, file, 0, csize, original);
  auto fast = kel::differential::run(true, method, file, 0, csize, original);
  if (!kel::differential::agree(clear, fast)) __builtin_trap();
  return 0;
}
