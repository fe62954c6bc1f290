// The smallest output this encoder can make: matches chosen by price over all
// candidates, for methods 1 to 3 with each block's own code lengths, passed over
// more than once, and block boundaries chosen by cost; for method 4 with its
// fixed codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encode/token_plan.h"

namespace kel::pack {

// Plans data[start, size); the bytes before start are the window that matches
// may reach back into (the end of the stretch packed before).
TokenPlan best_huffman_plan(const uint8_t* data, size_t size, size_t start = 0);
TokenPlan best_method4_plan(const uint8_t* data, size_t size, size_t start = 0);

}  // namespace kel::pack
