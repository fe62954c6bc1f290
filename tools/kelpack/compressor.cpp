#include "compressor.h"

namespace kel::pack {

std::vector<uint8_t> compress(const uint8_t*, size_t, int) { return {}; }

}  // namespace kel::pack
