#include "decode/huffman.h"

#include <cstring>

#include "decode/ring_moves.h"

namespace kel {
namespace {

constexpr int kMatchWithoutWrap = kRingSize - 256 - 1;  // 26367

// The rest of a code longer than its table: one bit per step through the tree
// below the table entry. A path that leaves the tree is a damaged code (symbol 0).
__attribute__((noinline)) uint16_t walk_tree(ClearStream& s, const HuffmanState& h, uint16_t entry, int table_bits,
                                             int symbol_count) {
  uint16_t mask = static_cast<uint16_t>(1u << (15 - table_bits));
  int steps = 0;
  while (entry >= symbol_count) {
    if (entry >= kTreeNodes || ++steps > 16) {
      fail(s, DecodeError::bad_code);
      return 0;
    }
    entry = (lookahead(s) & mask) ? h.right[entry] : h.left[entry];
    mask = static_cast<uint16_t>(mask >> 1);
  }
  return entry;
}

// Looks a symbol up without consuming its code: the table holds every code up to
// table_bits long, the tree the longer ones.
inline uint16_t lookup(ClearStream& s, const HuffmanState& h, const uint16_t* table, int table_bits,
                       int symbol_count) {
  uint16_t entry = table[lookahead(s) >> (16 - table_bits)];
  if (entry < symbol_count) return entry;
  return walk_tree(s, h, entry, table_bits, symbol_count);
}

// Reads the lengths of the code-length code (19 symbols, a zero run after index 3)
// or of the position code (17 symbols).
void read_small_lengths(ClearStream& s, HuffmanState& h, int symbol_count, int count_bits, int special_index) {
  int n = take_bits(s, count_bits);
  if (n == 0) {
    int only = take_bits(s, count_bits);
    if (only >= symbol_count) return fail(s, DecodeError::bad_code);
    std::memset(h.small_lengths, 0, static_cast<size_t>(symbol_count));
    for (uint16_t& e : h.small_table) e = static_cast<uint16_t>(only);
    return;
  }
  if (n > symbol_count) return fail(s, DecodeError::bad_code);
  int i = 0;
  while (i < n) {
    int c = lookahead(s) >> 13;
    if (c == 7) {
      // Lengths of 7 and more: a run of 1 bits behind the three, closed by a 0.
      uint16_t mask = 1u << 12;
      while (mask & lookahead(s)) {
        mask = static_cast<uint16_t>(mask >> 1);
        ++c;
      }
    }
    skip_bits(s, c < 7 ? 3 : c - 3);
    if (c > 16) return fail(s, DecodeError::bad_code);
    h.small_lengths[i++] = static_cast<uint8_t>(c);
    if (i == special_index) {
      int zeros = take_bits(s, 2);
      while (--zeros >= 0 && i < symbol_count) h.small_lengths[i++] = 0;
    }
  }
  while (i < symbol_count) h.small_lengths[i++] = 0;
  if (!build_decode_table(h, symbol_count, h.small_lengths, kSmallTableBits, h.small_table))
    fail(s, DecodeError::bad_code);
}

// Reads the literal/length code's lengths, themselves coded with the code-length code.
void read_char_lengths(ClearStream& s, HuffmanState& h) {
  int n = take_bits(s, kCharBits);
  if (n == 0) {
    int only = take_bits(s, kCharBits);
    if (only >= kCharSymbols) return fail(s, DecodeError::bad_code);
    std::memset(h.char_lengths, 0, sizeof h.char_lengths);
    for (uint16_t& e : h.char_table) e = static_cast<uint16_t>(only);
    return;
  }
  if (n > kCharSymbols) return fail(s, DecodeError::bad_code);
  int i = 0;
  while (i < n) {
    int c = lookup(s, h, h.small_table, kSmallTableBits, kLengthCodeSymbols);
    if (failed(s)) return;
    skip_bits(s, h.small_lengths[c]);
    if (c <= 2) {
      int zeros = c == 0 ? 1 : c == 1 ? take_bits(s, 4) + 3 : take_bits(s, 9) + 20;
      if (i + zeros > kCharSymbols) return fail(s, DecodeError::bad_code);
      while (--zeros >= 0) h.char_lengths[i++] = 0;
    } else {
      h.char_lengths[i++] = static_cast<uint8_t>(c - 2);
    }
  }
  while (i < kCharSymbols) h.char_lengths[i++] = 0;
  if (!build_decode_table(h, kCharSymbols, h.char_lengths, kCharTableBits, h.char_table))
    fail(s, DecodeError::bad_code);
}

// Reads a block's size and code tables.
__attribute__((noinline)) void read_block_head(ClearStream& s, HuffmanState& h) {
  h.block_left = take_bits(s, 16);
  read_small_lengths(s, h, kLengthCodeSymbols, kSmallCountBits, kSpecialIndex);
  if (!failed(s)) read_char_lengths(s, h);
  if (!failed(s)) read_small_lengths(s, h, kPositionSymbols, kSmallCountBits, -1);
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

bool build_decode_table(HuffmanState& h, int symbol_count, const uint8_t* lengths, int table_bits, uint16_t* table) {
  uint32_t count[17];
  uint32_t start[18];
  if (!canonical_starts(symbol_count, lengths, count, start)) return false;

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
          if (avail >= kTreeNodes) return false;
          h.left[avail] = h.right[avail] = 0;
          *slot = static_cast<uint16_t>(avail++);
        }
        if (*slot < symbol_count || *slot >= kTreeNodes) return false;
        slot = (k & mask) ? &h.right[*slot] : &h.left[*slot];
        k = (k << 1) & 0xFFFF;
      }
      *slot = static_cast<uint16_t>(s);
    }
    start[len] = next;
  }
  return true;
}

namespace {

// Symbols of the block with every read in locals: literals for at most room
// bytes (the ring's room, within the member's left bytes), matches cut to left.
// A match near the ring's end or the member's size goes through the ring copy
// and ends the run. Returns the bytes put into the ring; none more once the
// stream has failed. Called inside a block (block_left 0: 65536 symbols).
int symbol_run(ClearStream& s, HuffmanState& h, int room, int32_t left) {
  int32_t stop = kMatchWithoutWrap;  // no match wraps, fills the ring or is cut short before this
  if (left - 256 < stop - s.position) stop = s.position + (left - 256);
  StreamRegisters in(s);
  RingByte* const ring = s.ring;
  RingByte* at = ring + s.position;
  RingByte* const first = at;
  RingByte* const end = ring + (stop > 0 ? stop : 0);
  RingByte* const fill = at + room;
  uint16_t block_left = h.block_left;
  do {
    uint16_t c = h.char_table[in.bits >> (32 - kCharTableBits)];
    if (c >= kCharSymbols) {
      in.put_back(s);
      c = walk_tree(s, h, c, kCharTableBits, kCharSymbols);
      if (failed(s)) break;
    }
    if (!in.skip(s, h.char_lengths[c])) break;
    if (c <= 255) {
      *at++ = static_cast<uint8_t>(c);
      continue;
    }
    uint16_t j = h.small_table[in.bits >> (32 - kSmallTableBits)];
    if (j >= kPositionSymbols) {
      in.put_back(s);
      j = walk_tree(s, h, j, kSmallTableBits, kPositionSymbols);
      if (failed(s)) break;
    }
    if (!in.skip(s, h.small_lengths[j])) break;
    uint32_t position = j;
    if (j > 1) {
      position = (1u << (j - 1)) + (in.bits >> (33 - j));
      if (!in.skip(s, j - 1)) break;
    }
    if (position >= static_cast<uint32_t>(kRingSize)) {
      in.put_back(s);
      fail(s, DecodeError::bad_code);
      break;
    }
    int length = c - 253;
    int to = static_cast<int>(at - ring);
    int from = to - static_cast<int>(position) - 1;
    if (at >= end) {
      // Near an end: the careful copy, which wraps and sends a full ring out.
      int32_t most = left - static_cast<int32_t>(at - first);
      if (length > most) length = static_cast<int>(most);
      in.put_back(s);
      h.block_left = static_cast<uint16_t>(block_left - 1);
      s.position = to;
      ring_copy(s, from < 0 ? from + kRingSize : from, length);
      return static_cast<int>(at - first) + length;
    }
    if (from >= 0) {
      ring_forward(ring, to, from, length);
    } else {
      from += kRingSize;  // the source wraps; the destination neither wraps nor fills
      for (int k = 0; k < length; ++k) {
        at[k] = ring[from];
        if (++from == kRingSize) from = 0;
      }
    }
    at += length;
  } while (--block_left != 0 && at < fill);
  if (!failed(s)) in.put_back(s);
  h.block_left = block_left;
  int n = static_cast<int>(at - first);
  s.position += n;
  return n;
}

}  // namespace

void decode_huffman(ClearStream& s, HuffmanState& h, int32_t original_size) {
  h.block_left = 0;
  bool in_block = false;
  int32_t count = 0;
  while (count < original_size) {
    if (!in_block) {
      // A block's code tables come before its first symbol; a size field of 0
      // stands for 65536 symbols.
      read_block_head(s, h);
      if (failed(s)) return;
      in_block = true;
    }
    int32_t left = original_size - count;
    int room = kRingSize - s.position;
    if (room > left) room = static_cast<int>(left);
    count += symbol_run(s, h, room, left);
    if (failed(s)) return;
    if (s.position == kRingSize) ring_wrap(s);
    in_block = h.block_left != 0;
  }
}

}  // namespace kel
