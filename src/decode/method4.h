// The decoder of ARJ method 4: literals and matches in fixed variable-width codes
// (a unary prefix selects the width of the number behind it).
#pragma once

#include <cstdint>

#include "decode/clear_stream.h"

namespace kel {

// Decodes one member of original_size bytes from the stream begun for it. Stops
// when the archive ends inside the member, which the stream then holds.
void decode_method4(ClearStream& s, int32_t original_size);

}  // namespace kel
