// Which decoders extract members: the fast ones (the default) or the clear ones
// they are checked against.
#pragma once

#include <cstdint>

namespace kel {

extern bool g_fast_decoders;

// Decodes the current member of the method (1 to 4) with the chosen decoders.
void decode_member(uint16_t method, int32_t original_size);

}  // namespace kel
