/*
 * Builds, prices and writes the Huffman blocks of ARJ methods 1 to 3. put_header writes a block's
 * header onto any sink with put(value, bits). block_code runs it on a BitCounter to learn
 * header_bits, and write_block runs it on the real BitWriter. block_bits then prices a whole block
 * from counts alone: header, each symbol's count times its length, and the extra bits.
 * encode_huffman_blocks cuts tokens into fixed-size blocks, each with its own code.
 */
#include "encode/huffman_encoder.h"

#include <algorithm>

#include "encode/huffman_lengths.h"

namespace kel::pack {
namespace {

// After the third length of a code-length code, a 2-bit field gives how many following lengths (0
// to 3) are zero and skipped; the position code passes -1 and has no such field.
constexpr int kSpecialIndex = 3;

// Counts bits instead of writing them, so a header can be priced by the same
// code that writes it.
struct BitCounter {
  uint64_t bits = 0;
  void put(uint32_t, int n) { bits += static_cast<uint64_t>(n); }
};

// A code length sent as 3 bits, or 7 and more as "111", (len - 7) ones and a zero.
template <typename Out>
void put_small_length(Out& out, int len) {
  // Example: length 9 goes out as 111, two ones and a closing zero, 6 bits; length 7 takes 4.
  if (len < 7) {
    out.put(static_cast<uint32_t>(len), 3);
  } else {
    out.put(7, 3);
    for (int i = 7; i < len; ++i) out.put(1, 1);
    out.put(0, 1);
  }
}

int used_symbols(const std::vector<uint8_t>& lengths) {
  int n = static_cast<int>(lengths.size());
  while (n > 0 && lengths[static_cast<size_t>(n - 1)] == 0) --n;
  return n;
}

template <typename Counts>
int only_symbol(const Counts& freq) {
  for (size_t s = 0; s < freq.size(); ++s)
    if (freq[s] != 0) return static_cast<int>(s);
  return 0;
}

// The code-length code's symbols for the literal/length lengths: 0 a zero, 1 a
// run of 3 to 18 zeros (4 extra bits), 2 a run of 20 to 531 (9 extra bits), and
// 3 to 18 the lengths 1 to 16.
struct LengthSymbol {
  uint8_t symbol;
  uint16_t extra;
};

std::vector<LengthSymbol> length_symbols(const std::vector<uint8_t>& lengths, int n) {
  std::vector<LengthSymbol> out;
  for (int i = 0; i < n;) {
    if (lengths[static_cast<size_t>(i)] != 0) {
      // Lengths shift by two past the three zero symbols: length 1 becomes symbol 3, 16 becomes
      // 18.
      out.push_back({static_cast<uint8_t>(lengths[static_cast<size_t>(i)] + 2), 0});
      ++i;
      continue;
    }
    int run = 0;
    while (i + run < n && lengths[static_cast<size_t>(i + run)] == 0) ++run;
    i += run;
    // One or two zeros go as single zero symbols, as a run symbol starts at 3.
    if (run <= 2) {
      for (int k = 0; k < run; ++k) out.push_back({0, 0});
    } else if (run <= 18) {
      out.push_back({1, static_cast<uint16_t>(run - 3)});
    } else if (run == 19) {
      out.push_back({0, 0});
      out.push_back({1, 15});
    } else {
      // Example: 25 zeros are symbol 2 with extra 5.
      out.push_back({2, static_cast<uint16_t>(run - 20)});
    }
  }
  return out;
}

template <typename Out, typename Counts>
void put_small_code(Out& out, const std::vector<uint8_t>& lengths, const Counts& freq, int special_index) {
  int n = used_symbols(lengths);
  if (n == 0) {
    // One symbol or none: count 0, then the symbol, which then takes no bits.
    out.put(0, 5);
    out.put(static_cast<uint32_t>(only_symbol(freq)), 5);
    return;
  }
  out.put(static_cast<uint32_t>(n), 5);
  for (int i = 0; i < n;) {
    put_small_length(out, lengths[static_cast<size_t>(i)]);
    ++i;
    if (i == special_index) {
      int zeros = 0;
      while (zeros < 3 && i + zeros < n && lengths[static_cast<size_t>(i + zeros)] == 0) ++zeros;
      out.put(static_cast<uint32_t>(zeros), 2);
      i += zeros;
    }
  }
}

// Everything before the block's symbols: count, code-length code, literal/length
// lengths, position code.
template <typename Out>
void put_header(Out& out, uint32_t count, const BlockCode& code, const BlockCounts& counts) {
  int char_n = used_symbols(code.char_lengths);
  out.put(count, 16);
  // Fewer than two literal/length symbols are used, so huffman_lengths left every length 0.
  if (char_n == 0) {
    // One literal/length symbol for the whole block: its code takes no bits.
    std::array<uint32_t, kLengthSymbols> none{};
    // The code-length code is sent empty (count 0, symbol 0), as no lengths follow it.
    put_small_code(out, std::vector<uint8_t>(kLengthSymbols, 0), none, kSpecialIndex);
    out.put(0, 9);
    out.put(static_cast<uint32_t>(only_symbol(counts.chars)), 9);
  } else {
    std::vector<LengthSymbol> lsyms = length_symbols(code.char_lengths, char_n);
    std::vector<uint32_t> len_freq(kLengthSymbols, 0);
    for (const LengthSymbol& l : lsyms) ++len_freq[l.symbol];
    std::vector<uint8_t> len_len = huffman_lengths(len_freq, kMaxCodeLength);
    put_small_code(out, len_len, len_freq, kSpecialIndex);
    std::vector<uint16_t> len_codes = canonical_codes(len_len);
    out.put(static_cast<uint32_t>(char_n), 9);
    for (const LengthSymbol& l : lsyms) {
      out.put(len_codes[l.symbol], len_len[l.symbol]);
      if (l.symbol == 1) out.put(l.extra, 4);
      if (l.symbol == 2) out.put(l.extra, 9);
    }
  }
  put_small_code(out, code.position_lengths, counts.positions, -1);
}

}  // namespace

BlockCode block_code(const BlockCounts& counts) {
  BlockCode code;
  code.char_lengths =
      huffman_lengths(std::vector<uint32_t>(counts.chars.begin(), counts.chars.end()), kMaxCodeLength);
  code.position_lengths =
      huffman_lengths(std::vector<uint32_t>(counts.positions.begin(), counts.positions.end()), kMaxCodeLength);
  BitCounter header;
  // The count field is a fixed 16 bits, so the price does not depend on its value.
  put_header(header, counts.symbols, code, counts);
  code.header_bits = header.bits;
  return code;
}

uint64_t block_bits(const BlockCounts& counts, const BlockCode& code) {
  uint64_t bits = code.header_bits + counts.extra_bits;
  for (size_t s = 0; s < counts.chars.size(); ++s) bits += uint64_t{counts.chars[s]} * code.char_lengths[s];
  for (size_t s = 0; s < counts.positions.size(); ++s)
    bits += uint64_t{counts.positions[s]} * code.position_lengths[s];
  return bits;
}

void write_block(const Token* tokens, size_t count, const BlockCode& code, const BlockCounts& counts,
                 BitWriter& out) {
  put_header(out, static_cast<uint32_t>(count), code, counts);
  std::vector<uint16_t> char_codes = canonical_codes(code.char_lengths);
  std::vector<uint16_t> pos_codes = canonical_codes(code.position_lengths);
  for (size_t i = 0; i < count; ++i) {
    const Token& t = tokens[i];
    int c = char_symbol(t);
    out.put(char_codes[static_cast<size_t>(c)], code.char_lengths[static_cast<size_t>(c)]);
    if (t.length != 0) {
      int slot = position_slot(t.value);
      out.put(pos_codes[static_cast<size_t>(slot)], code.position_lengths[static_cast<size_t>(slot)]);
      // The slot's top bit is implied: value 100 is slot 7 and sends 36 in 6 bits.
      if (slot > 1) out.put(t.value - (1u << (slot - 1)), slot - 1);
    }
  }
}

void encode_huffman_blocks(const std::vector<Token>& tokens, size_t block_symbols, BitWriter& out) {
  // Capped so the 16-bit count written by put_header never wraps.
  block_symbols = std::min(block_symbols, kMaxBlockSymbols);
  for (size_t i = 0; i < tokens.size(); i += block_symbols) {
    size_t n = std::min(block_symbols, tokens.size() - i);
    BlockCounts counts;
    for (size_t k = 0; k < n; ++k) counts.add(tokens[i + k]);
    // Each block's code comes from its own counts, so every symbol it writes has a length.
    write_block(tokens.data() + i, n, block_code(counts), counts, out);
  }
}

}  // namespace kel::pack
