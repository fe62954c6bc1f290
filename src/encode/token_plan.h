// What a compressor decided before any bit is written: the tokens and, for
// methods 1 to 3, the blocks with their codes. Written whole, or as the longest
// beginning that fits a number of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/bit_writer.h"
#include "encode/huffman_encoder.h"
#include "encode/match_finder.h"

namespace kel::pack {

struct PlannedBlock {
  size_t first = 0, count = 0;  // tokens[first, first + count)
  BlockCounts counts;
  BlockCode code;
};

struct TokenPlan {
  std::vector<Token> tokens;
  std::vector<PlannedBlock> blocks;  // empty for method 4

  // Closes a block over tokens[first, end): at most kMaxBlockSymbols each, so a
  // longer stretch becomes several blocks.
  void add_blocks(size_t first, size_t end);
};

// Writes the plan, stopping before the first token that would take the output
// past budget_bits; gives the number of data bytes written.
size_t write_plan(const TokenPlan& plan, bool method4, uint64_t budget_bits, BitWriter& out);

}  // namespace kel::pack
