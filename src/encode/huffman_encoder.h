// The block format of ARJ methods 1 to 3: per block the code-length code, the
// literal/length code and the position code, then the symbols.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "encode/bit_writer.h"
#include "encode/match_finder.h"

namespace kel::pack {

constexpr int kCharSymbols = 510;
constexpr int kPositionSymbols = 17;
constexpr int kLengthSymbols = 19;
constexpr int kMaxCodeLength = 16;
// A block's symbol count is a 16-bit field; the decoders read 0 differently, so
// no block is left with a count that wraps.
constexpr size_t kMaxBlockSymbols = 0xFFFF;

// The position symbol of a distance-minus-one value: 0 for 0, else its bit length;
// a symbol above 1 is followed by its value's lower (symbol - 1) bits.
inline int position_slot(uint32_t p) { return p == 0 ? 0 : 32 - __builtin_clz(p); }
inline int char_symbol(const Token& t) { return t.length == 0 ? t.value : t.length - kMinMatch + 256; }

// How often each symbol occurs in a block, and the extra position bits it needs.
struct BlockCounts {
  std::array<uint32_t, kCharSymbols> chars{};
  std::array<uint32_t, kPositionSymbols> positions{};
  uint64_t extra_bits = 0;
  uint32_t symbols = 0;
  void add(const Token& t) {
    ++chars[static_cast<size_t>(char_symbol(t))];
    ++symbols;
    if (t.length != 0) {
      int slot = position_slot(t.value);
      ++positions[static_cast<size_t>(slot)];
      if (slot > 1) extra_bits += static_cast<uint64_t>(slot - 1);
    }
  }
  void add(const BlockCounts& o) {
    for (size_t i = 0; i < chars.size(); ++i) chars[i] += o.chars[i];
    for (size_t i = 0; i < positions.size(); ++i) positions[i] += o.positions[i];
    extra_bits += o.extra_bits;
    symbols += o.symbols;
  }
};

// The codes of one block: lengths 0 to 16 (0 unused, or the one symbol of a code
// that takes no bits), and what the block header costs.
struct BlockCode {
  std::vector<uint8_t> char_lengths;
  std::vector<uint8_t> position_lengths;
  uint64_t header_bits = 0;
};

BlockCode block_code(const BlockCounts& counts);
// The whole block in bits: header, symbols and extra bits.
uint64_t block_bits(const BlockCounts& counts, const BlockCode& code);
// Writes tokens[0, count) as one block (count at most kMaxBlockSymbols) with the
// code, which must give every symbol used there a length (or be a one-symbol code).
void write_block(const Token* tokens, size_t count, const BlockCode& code, const BlockCounts& counts,
                 BitWriter& out);

// Writes the tokens as blocks of at most block_symbols symbols each.
void encode_huffman_blocks(const std::vector<Token>& tokens, size_t block_symbols, BitWriter& out);

}  // namespace kel::pack
