/*
 * Writes a token stream as a sequence of Huffman-coded blocks. Each block holds a 16-bit token
 * count, then the code-length code, the literal/length code lengths sent through that code, the
 * position code lengths, and finally every token. Literals and match lengths share one alphabet; a
 * match is followed by its position slot and that slot's extra bits. Code lengths come from
 * huffman_lengths with a 16-bit limit and codes from canonical_codes, so the lengths alone rebuild
 * every code.
 */
#include "huffman_encoder.h"

#include <algorithm>

#include "huffman_lengths.h"

namespace kel::pack {
namespace {

constexpr int kMaxCodeLength = 16;
// After the code-length code's third length, a 2-bit count of 0 to 3 zero lengths follows.
constexpr int kSpecialIndex = 3;

// The position symbol of a distance-minus-one value: 0 for 0, else its bit length.
inline int position_slot(uint32_t p) { return p == 0 ? 0 : 32 - __builtin_clz(p); }

// Literals take symbols 0 to 255, and a match of length L takes 256 + L - kMinMatch.
inline int char_symbol(const Token& t) { return t.length == 0 ? t.value : t.length - kMinMatch + 256; }

// A code length sent as 3 bits, or 7 and more as "111", (len - 7) ones and a zero.
void put_small_length(BitWriter& out, int len) {
  // For example, length 9 is sent as 111, 1, 1, 0, which is six bits.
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

int only_symbol(const std::vector<uint32_t>& freq) {
  for (size_t s = 0; s < freq.size(); ++s)
    if (freq[s] != 0) return static_cast<int>(s);
  // With no used symbol at all, symbol 0 is sent.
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
      // Lengths 1 to 16 become symbols 3 to 18.
      out.push_back({static_cast<uint8_t>(lengths[static_cast<size_t>(i)] + 2), 0});
      ++i;
      continue;
    }
    int run = 0;
    while (i + run < n && lengths[static_cast<size_t>(i + run)] == 0) ++run;
    i += run;
    // Runs of one or two zeros are cheaper as single zeros, and the run symbols start at 3.
    if (run <= 2) {
      for (int k = 0; k < run; ++k) out.push_back({0, 0});
    } else if (run <= 18) {
      out.push_back({1, static_cast<uint16_t>(run - 3)});
    } else if (run == 19) {
      out.push_back({0, 0});
      out.push_back({1, 15});
    } else {
      out.push_back({2, static_cast<uint16_t>(run - 20)});
    }
  }
  return out;
}

void put_small_code(BitWriter& out, const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& freq,
                    int special_index) {
  int n = used_symbols(lengths);
  // n is 0 when no length is nonzero, meaning the alphabet has one used symbol or none.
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
    // i reaches kSpecialIndex right after the length of index 2 is written, so the zero count
    // covers indexes 3 to 5.
    if (i == special_index) {
      int zeros = 0;
      while (zeros < 3 && i + zeros < n && lengths[static_cast<size_t>(i + zeros)] == 0) ++zeros;
      out.put(static_cast<uint32_t>(zeros), 2);
      i += zeros;
    }
  }
}

void encode_block(const Token* tokens, size_t count, BitWriter& out) {
  std::vector<uint32_t> char_freq(kCharSymbols, 0), pos_freq(kPositionSymbols, 0);
  for (size_t i = 0; i < count; ++i) {
    ++char_freq[static_cast<size_t>(char_symbol(tokens[i]))];
    if (tokens[i].length != 0) ++pos_freq[static_cast<size_t>(position_slot(tokens[i].value))];
  }
  std::vector<uint8_t> char_len = huffman_lengths(char_freq, kMaxCodeLength);
  std::vector<uint8_t> pos_len = huffman_lengths(pos_freq, kMaxCodeLength);
  int char_n = used_symbols(char_len);

  std::vector<LengthSymbol> lsyms = length_symbols(char_len, char_n);
  std::vector<uint32_t> len_freq(kLengthSymbols, 0);
  for (const LengthSymbol& l : lsyms) ++len_freq[l.symbol];
  std::vector<uint8_t> len_len = huffman_lengths(len_freq, kMaxCodeLength);

  // The count fits 16 bits because encode_huffman_blocks caps blocks at 0xFFFF tokens.
  out.put(static_cast<uint32_t>(count), 16);
  // char_n is 0 when the block uses a single literal/length symbol, so no length table is needed.
  if (char_n == 0) {
    // One literal/length symbol for the whole block: its code takes no bits.
    put_small_code(out, std::vector<uint8_t>(kLengthSymbols, 0), std::vector<uint32_t>(kLengthSymbols, 0),
                   kSpecialIndex);
    // A 9-bit count of 0, then that symbol in 9 bits.
    out.put(0, 9);
    out.put(static_cast<uint32_t>(only_symbol(char_freq)), 9);
  } else {
    put_small_code(out, len_len, len_freq, kSpecialIndex);
    std::vector<uint16_t> len_codes = canonical_codes(len_len);
    out.put(static_cast<uint32_t>(char_n), 9);
    for (const LengthSymbol& l : lsyms) {
      out.put(len_codes[l.symbol], len_len[l.symbol]);
      // Run symbols carry their extra bits right after their code: 4 bits for symbol 1, 9 bits for
      // symbol 2.
      if (l.symbol == 1) out.put(l.extra, 4);
      if (l.symbol == 2) out.put(l.extra, 9);
    }
  }
  // An index of -1 never equals i, so the position lengths carry no 2-bit zero count.
  put_small_code(out, pos_len, pos_freq, -1);

  std::vector<uint16_t> char_codes = canonical_codes(char_len);
  std::vector<uint16_t> pos_codes = canonical_codes(pos_len);
  for (size_t i = 0; i < count; ++i) {
    const Token& t = tokens[i];
    int c = char_symbol(t);
    // A symbol with length 0, the single-symbol case, writes no bits.
    out.put(char_codes[static_cast<size_t>(c)], char_len[static_cast<size_t>(c)]);
    if (t.length != 0) {
      int slot = position_slot(t.value);
      out.put(pos_codes[static_cast<size_t>(slot)], pos_len[static_cast<size_t>(slot)]);
      // For example, value 5 (binary 101) has slot 3 and sends 5 - 4 = 1 in 2 bits. Slots 0 and 1
      // are exact and send nothing.
      if (slot > 1) out.put(t.value - (1u << (slot - 1)), slot - 1);
    }
  }
}

}  // namespace

void encode_huffman_blocks(const std::vector<Token>& tokens, size_t block_symbols, BitWriter& out) {
  // The cap keeps each block's count within 16 bits. An empty token list writes no block.
  block_symbols = std::min<size_t>(block_symbols, 0xFFFF);
  for (size_t i = 0; i < tokens.size(); i += block_symbols)
    encode_block(tokens.data() + i, std::min(block_symbols, tokens.size() - i), out);
}

}  // namespace kel::pack
