// The fast decoder of ARJ methods 1 to 3: the same output, messages and final
// input position as decode_huffman, several times quicker.
#pragma once

#include <cstdint>

namespace kel {

void decode_huffman_fast(int32_t original_size);

}  // namespace kel
