// The decoder of ARJ method 4: literals and matches in fixed variable-width codes
// (a unary prefix selects the width of the number behind it).
#pragma once

#include <cstdint>

namespace kel {

// Decodes one member of original_size bytes through write_output.
void decode_method4(int32_t original_size);

}  // namespace kel
