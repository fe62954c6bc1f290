// The codes of ARJ method 4: a unary width prefix and a number, for lengths and
// positions; literals as a 0 bit and 8 bits.
#pragma once

#include <cstddef>
#include <vector>

#include "encode/bit_writer.h"
#include "encode/match_finder.h"

namespace kel::pack {

constexpr int kMethod4MaxDistance = 15872;
constexpr int kMethod4LiteralBits = 9;

// What a match length (3 to 256) and a distance-minus-one value (0 to 15871) cost.
int method4_length_bits(int length);
int method4_position_bits(uint32_t value);
int method4_token_bits(const Token& t);

// Writes tokens[0, count).
void encode_method4(const Token* tokens, size_t count, BitWriter& out);
inline void encode_method4(const std::vector<Token>& tokens, BitWriter& out) {
  encode_method4(tokens.data(), tokens.size(), out);
}

}  // namespace kel::pack
