// The tables and block state of the fast decoder of methods 1 to 3.
#pragma once

#include <cstdint>

#include "decode/huffman.h"

namespace kel {

// Table entries: bits 0-4 the code length, bit 15 "look in the subtable", bits
// 16-31 the symbol or the subtable's first entry. Codes up to primary_bits long
// take one look; longer ones a second in a subtable of 2^(16 - primary_bits).
constexpr uint32_t kSubtable = 0x8000;
constexpr int kCharPrimary = 11;
constexpr int kSmallPrimary = 8;
constexpr int kMaxEntries = (1 << 16) + (1 << kCharPrimary);
constexpr int kMaxMatch = 256;

struct FastTable {
  int primary = 0;
  uint32_t entries[kMaxEntries];
};

struct HuffmanFastState {
  uint32_t block_left = 0;
  uint8_t char_lengths[kCharSymbols];
  uint8_t small_lengths[kLengthCodeSymbols];
  FastTable chars;
  FastTable small;  // the code-length code, then the position code
};

}  // namespace kel
