// Where one Huffman block should end and the next begin: a new block pays for its
// header, and wins where the data's statistics change enough to pay for it.
#pragma once

#include <cstddef>
#include <vector>

#include "encode/match_finder.h"

namespace kel::pack {

// The first token of each block for tokens (0 first); no block holds more than
// max_symbols tokens.
std::vector<size_t> split_blocks(const std::vector<Token>& tokens, size_t max_symbols);

}  // namespace kel::pack
