// The fast decoder of ARJ method 4: the same output and final input position as
// decode_method4.
#pragma once

#include <cstdint>

namespace kel {

void decode_method4_fast(int32_t original_size);

}  // namespace kel
