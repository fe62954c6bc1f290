// The decoder of ARJ methods 1 to 3: LZ77 matches and literals coded with static
// Huffman codes sent at the head of each block.
#pragma once

#include <cstdint>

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

// Decodes one member of original_size bytes through write_output.
void decode_huffman(int32_t original_size);

// Counts the code lengths and the first code of each length (left-aligned in 16
// bits). False for a length above 16 or a code that is not complete.
bool canonical_starts(int symbol_count, const uint8_t* lengths, uint32_t count[17], uint32_t start[18]);

// The canonical Huffman table construction (exposed for tests and the fast decoder).
void build_decode_table(int symbol_count, const uint8_t* lengths, int table_bits, uint16_t* table);

}  // namespace kel
