// The decoder of ARJ methods 1 to 3: LZ77 matches and literals coded with static
// Huffman codes sent at the head of each block.
#pragma once

#include <cstdint>

#include "decode/clear_stream.h"

namespace kel {

constexpr int kCharSymbols = 510;      // 0-255 literals, 256-509 match lengths 3-256
constexpr int kPositionSymbols = 17;
constexpr int kLengthCodeSymbols = 19;
constexpr int kCharTableBits = 12;
constexpr int kSmallTableBits = 8;
constexpr int kTreeNodes = 2 * kCharSymbols - 1;  // 1019
constexpr int kCharBits = 9;
constexpr int kSmallCountBits = 5;
constexpr int kSpecialIndex = 3;

// The code tables of the block being decoded.
struct HuffmanState {
  uint16_t block_left = 0;                    // symbols left in the block
  uint8_t char_lengths[kCharSymbols];
  uint16_t char_table[1 << kCharTableBits];
  uint8_t small_lengths[kLengthCodeSymbols];  // code-length code, then position code
  uint16_t small_table[1 << kSmallTableBits];
  uint16_t left[kTreeNodes];                  // inner nodes of codes longer than a table
  uint16_t right[kTreeNodes];
};

// Decodes one member of original_size bytes from the stream begun for it. Stops
// at the first failure, which the stream then holds.
void decode_huffman(ClearStream& s, HuffmanState& h, int32_t original_size);

// Counts the code lengths and the first code of each length (left-aligned in 16
// bits). False for a length above 16 or a code that is not complete.
bool canonical_starts(int symbol_count, const uint8_t* lengths, uint32_t count[17], uint32_t start[18]);

// The canonical Huffman table construction, with the tree of h for codes longer
// than table_bits (exposed for tests). False for a code that cannot be built.
bool build_decode_table(HuffmanState& h, int symbol_count, const uint8_t* lengths, int table_bits, uint16_t* table);

}  // namespace kel
