// Paths of any bytes and length: never a write past the 80-byte buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fs/compose_path.h"
#include "platform/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    kel::platform::drives_reset();
    kel::platform::drives_map('C', "/tmp");
    kel::platform::drives_map('D', "/tmp");
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  // First byte picks the options; the rest splits into base and path at the first NUL.
  uint8_t options = data[0];
  const char* extensions[] = {nullptr, ".ARJ", ".CRN", ".BAT"};
  char base[kel::kPathSize] = {};
  char path[kel::kPathSize] = {};
  size_t i = 1, b = 0, p = 0;
  for (; i < size && data[i] != 0 && b < sizeof base - 1; ++i) base[b++] = static_cast<char>(data[i]);
  if (i < size && data[i] == 0) ++i;
  for (; i < size && p < sizeof path - 1; ++i) path[p++] = static_cast<char>(data[i]);
  const char* base_arg = (options & 4) ? base : nullptr;
  kel::compose_path(base_arg, path, extensions[options & 3], (options >> 3) & 1);
  return 0;
}
