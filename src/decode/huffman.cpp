#include "decode/huffman.h"

#include <cstring>

#include "archive/output.h"
#include "console/messages.h"
#include "decode/bit_reader.h"

namespace kel {
namespace {

constexpr int kMessageBadCode = 101;
constexpr int kMatchWithoutWrap = kRingSize - 256 - 1;  // 26367

struct HuffmanState {
  uint16_t block_left = 0;                    // symbols left in the block
  uint8_t char_lengths[kCharSymbols];
  uint16_t char_table[1 << kCharTableBits];
  uint8_t small_lengths[kLengthCodeSymbols];  // code-length code, then position code
  uint16_t small_table[1 << kSmallTableBits];
  uint16_t left[kTreeNodes];                  // inner nodes of codes longer than a table
  uint16_t right[kTreeNodes];
};
HuffmanState g_huff;

[[noreturn]] void bad_code() { fatal_message(kMessageBadCode); }

// Looks a symbol up without consuming its code: table first, then the tree,
// one bit per step.
uint16_t lookup(const uint16_t* table, int table_bits, int symbol_count) {
  uint16_t entry = table[g_bits.lookahead >> (16 - table_bits)];
  uint16_t mask = static_cast<uint16_t>(1u << (15 - table_bits));
  int steps = 0;
  while (entry >= symbol_count) {
    if (entry >= kTreeNodes || ++steps > 16) bad_code();
    entry = (g_bits.lookahead & mask) ? g_huff.right[entry] : g_huff.left[entry];
    mask = static_cast<uint16_t>(mask >> 1);
  }
  return entry;
}

// Reads the lengths of the code-length code (19 symbols, a zero run after index 3)
// or of the position code (17 symbols).
void read_small_lengths(int symbol_count, int count_bits, int special_index) {
  int n = take_bits(count_bits);
  if (n == 0) {
    int s = take_bits(count_bits);
    if (s >= symbol_count) bad_code();
    std::memset(g_huff.small_lengths, 0, static_cast<size_t>(symbol_count));
    for (uint16_t& e : g_huff.small_table) e = static_cast<uint16_t>(s);
    return;
  }
  if (n > symbol_count) bad_code();
  int i = 0;
  while (i < n) {
    int c = g_bits.lookahead >> 13;
    if (c == 7) {
      // Lengths of 7 and more: a run of 1 bits behind the three, closed by a 0.
      uint16_t mask = 1u << 12;
      while (mask & g_bits.lookahead) {
        mask = static_cast<uint16_t>(mask >> 1);
        ++c;
      }
    }
    skip_bits(c < 7 ? 3 : c - 3);
    if (c > 16) bad_code();
    g_huff.small_lengths[i++] = static_cast<uint8_t>(c);
    if (i == special_index) {
      int zeros = take_bits(2);
      while (--zeros >= 0 && i < symbol_count) g_huff.small_lengths[i++] = 0;
    }
  }
  while (i < symbol_count) g_huff.small_lengths[i++] = 0;
  build_decode_table(symbol_count, g_huff.small_lengths, kSmallTableBits, g_huff.small_table);
}

// Reads the literal/length code's lengths, themselves coded with the code-length code.
void read_char_lengths() {
  int n = take_bits(kCharBits);
  if (n == 0) {
    int s = take_bits(kCharBits);
    if (s >= kCharSymbols) bad_code();
    std::memset(g_huff.char_lengths, 0, sizeof g_huff.char_lengths);
    for (uint16_t& e : g_huff.char_table) e = static_cast<uint16_t>(s);
    return;
  }
  if (n > kCharSymbols) bad_code();
  int i = 0;
  while (i < n) {
    int c = lookup(g_huff.small_table, kSmallTableBits, kLengthCodeSymbols);
    skip_bits(g_huff.small_lengths[c]);
    if (c <= 2) {
      int zeros = c == 0 ? 1 : c == 1 ? take_bits(4) + 3 : take_bits(9) + 20;
      if (i + zeros > kCharSymbols) bad_code();
      while (--zeros >= 0) g_huff.char_lengths[i++] = 0;
    } else {
      g_huff.char_lengths[i++] = static_cast<uint8_t>(c - 2);
    }
  }
  while (i < kCharSymbols) g_huff.char_lengths[i++] = 0;
  build_decode_table(kCharSymbols, g_huff.char_lengths, kCharTableBits, g_huff.char_table);
}

uint16_t decode_char() {
  if (g_huff.block_left == 0) {
    // A block size field of 0 stands for 65536 symbols: the count wraps.
    g_huff.block_left = take_bits(16);
    read_small_lengths(kLengthCodeSymbols, kSmallCountBits, kSpecialIndex);
    read_char_lengths();
    read_small_lengths(kPositionSymbols, kSmallCountBits, -1);
  }
  --g_huff.block_left;
  uint16_t c = lookup(g_huff.char_table, kCharTableBits, kCharSymbols);
  skip_bits(g_huff.char_lengths[c]);
  return c;
}

uint16_t decode_position() {
  uint16_t j = lookup(g_huff.small_table, kSmallTableBits, kPositionSymbols);
  skip_bits(g_huff.small_lengths[j]);
  if (j == 0) return 0;
  return static_cast<uint16_t>((1u << (j - 1)) + take_bits(j - 1));
}

}  // namespace

// Format notes: the code is canonical. start[len] is the first code of each
// length, left-aligned in 16 bits; a complete code fills exactly 2^16. Codes up to
// table_bits long fill a range of table entries; longer ones hang a path of tree
// nodes below the entry of their first table_bits bits.
bool canonical_starts(int symbol_count, const uint8_t* lengths, uint32_t count[17], uint32_t start[18]) {
  for (int len = 0; len <= 16; ++len) count[len] = 0;
  for (int s = 0; s < symbol_count; ++s) {
    if (lengths[s] > 16) return false;
    ++count[lengths[s]];
  }
  start[1] = 0;
  for (int len = 1; len <= 16; ++len) start[len + 1] = start[len] + (count[len] << (16 - len));
  // Only a complete code is accepted: no unused and no doubly used code words.
  return start[17] == 0x10000u;
}

void build_decode_table(int symbol_count, const uint8_t* lengths, int table_bits, uint16_t* table) {
  uint32_t count[17];
  uint32_t start[18];
  if (!canonical_starts(symbol_count, lengths, count, start)) bad_code();

  int shift = 16 - table_bits;
  uint32_t weight[17];
  for (int len = 1; len <= table_bits; ++len) {
    start[len] >>= shift;
    weight[len] = 1u << (table_bits - len);
  }
  for (int len = table_bits + 1; len <= 16; ++len) weight[len] = 1u << (16 - len);

  uint32_t i = start[table_bits + 1] >> shift;
  uint32_t table_size = 1u << table_bits;
  if (i != 0)
    for (uint32_t k = i; k < table_size; ++k) table[k] = 0;

  int avail = symbol_count;
  uint32_t mask = 1u << (15 - table_bits);
  for (int s = 0; s < symbol_count; ++s) {
    int len = lengths[s];
    if (len == 0) continue;
    uint32_t k = start[len];
    uint32_t next = k + weight[len];
    if (len <= table_bits) {
      for (uint32_t e = k; e < next; ++e) table[e] = static_cast<uint16_t>(s);
    } else {
      uint16_t* slot = &table[k >> shift];
      for (int steps = len - table_bits; steps > 0; --steps) {
        if (*slot == 0) {
          if (avail >= kTreeNodes) bad_code();
          g_huff.left[avail] = g_huff.right[avail] = 0;
          *slot = static_cast<uint16_t>(avail++);
        }
        if (*slot < symbol_count || *slot >= kTreeNodes) bad_code();
        slot = (k & mask) ? &g_huff.right[*slot] : &g_huff.left[*slot];
        k = (k << 1) & 0xFFFF;
      }
      *slot = static_cast<uint16_t>(s);
    }
    start[len] = next;
  }
}

void decode_huffman(int32_t original_size) {
  g_huff.block_left = 0;
  start_bits();
  int32_t count = 0;
  int r = 0;
  while (count < original_size) {
    uint16_t c = decode_char();
    if (c <= 255) {
      ring_put(r, static_cast<uint8_t>(c));
      ++count;
      continue;
    }
    int length = c - 253;
    int position = decode_position();
    if (position >= kRingSize) bad_code();
    // The output never grows past the member's original size.
    if (length > original_size - count) length = original_size - count;
    count += length;
    int i = r - position - 1;
    if (i < 0) i += kRingSize;
    if (r > i && r < kMatchWithoutWrap) {
      while (--length >= 0) g_ring[r++] = g_ring[i++];
    } else {
      ring_copy(r, i, length);
    }
  }
  if (r != 0) write_output(g_ring, static_cast<uint16_t>(r));
}

}  // namespace kel
