// The block format of ARJ methods 1 to 3: per block the code-length code, the
// literal/length code and the position code, then the symbols.
#pragma once

#include <vector>

#include "bit_writer.h"
#include "match_finder.h"

namespace kel::pack {

constexpr int kCharSymbols = 510;
constexpr int kPositionSymbols = 17;
constexpr int kLengthSymbols = 19;

// Writes the tokens as blocks of at most block_symbols symbols each.
void encode_huffman_blocks(const std::vector<Token>& tokens, size_t block_symbols, BitWriter& out);

}  // namespace kel::pack
