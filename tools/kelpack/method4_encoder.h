// The codes of ARJ method 4: a unary width prefix and a number, for lengths and
// positions; literals as a 0 bit and 8 bits.
#pragma once

#include <vector>

#include "bit_writer.h"
#include "match_finder.h"

namespace kel::pack {

constexpr int kMethod4MaxDistance = 15872;

void encode_method4(const std::vector<Token>& tokens, BitWriter& out);

}  // namespace kel::pack
