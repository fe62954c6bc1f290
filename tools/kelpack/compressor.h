// The compressors of ARJ methods 1 to 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel::pack {

// Packs data with the method (1 to 4). Empty when the method cannot be produced.
std::vector<uint8_t> compress(const uint8_t* data, size_t size, int method);

}  // namespace kel::pack
